#pragma once

#include <QString>

class TKVAcctDM;

// The lines of the time log taller than a page, each starting with its
// mark ("L001" ...).
constexpr int TallLogLines = 150;
QString TallLogLineMark(int line);

// How the long texts are written: ordinary words, words of the widest
// capitals (W and M), or one unbroken word of them as long as the field.
enum class LongText { Words, WideCapitals, UnbrokenWords };

// The invoices LengthenSampleCompany posts, by layout.
struct LongNamesInvoices
{
    int standard = 0;      // type 1, lines with tax
    int multiProject = 0;  // type 20
    int byTaskDate = 0;    // type 22
    int byTask = 0;        // type 23
    int otherCurrency = 0; // type 1 in the second currency
};

// The open sample company made as long and as full as a company gets, for
// the layouts of printed reports: every name, address line, phone and code
// text at its full width (in ordinary words each keeping its own words
// first; in capitals each row's text told apart by its first letters),
// descriptions of several lines, an unbilled time log of client 2 taller
// than a page, one of client 1 of 99,999,999 hours at 80.00
// (7,999,999,920.00), the company's name, address and invoice title at
// full width, a second currency ("% €", 1.5) billed by clients 3, 5 and 6, each
// sample time log and expense copied `copies` more times (unbilled) over
// the following weeks, and one posted invoice of each layout. The
// multi-currency switch is left off. Without `largestAmount` the log of
// 99,999,999 hours keeps its own hours and amount.
LongNamesInvoices LengthenSampleCompany(TKVAcctDM &kv, int copies, LongText style = LongText::Words,
                                        bool largestAmount = true);
