#pragma once

class TKVAcctDM;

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
// the layouts of printed reports: every name, address line and code text
// at its full width (each keeping its own words first), descriptions of
// several lines, the company's name, address and invoice title at full
// width, a second currency ("% €", 1.5) billed by clients 3, 5 and 6, each
// sample time log and expense copied `copies` more times (unbilled) over
// the following weeks, and one posted invoice of each layout. The
// multi-currency switch is left off.
LongNamesInvoices LengthenSampleCompany(TKVAcctDM &kv, int copies);
