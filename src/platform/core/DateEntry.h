#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// How a date is typed. Two ways, chosen by the date-mask preference:
// - under an edit mask (the platform notation "!99/99/0000;1;_" that
//   DateEditMask gives), only the digits are typed; the separators stand in
//   the field already and every day, month and year has its full width
//   ("11/02/2026" in a month-first region). The year has four digits there
//   whatever the regional short format's year: a mask would keep the first
//   two of four typed and drop the rest without a word;
// - without one, the date is typed in the regional short format ("11/2/2026"),
//   where a two-digit year reads as 1950 to 2049.
// Either way the date shown when a field is not being edited ("02-Nov-2026",
// "02-Dez-2026" in a German region) is read back as well, so a date can be
// retyped the way it is shown.
namespace dateentry {

// The date format every date field shows when it is not being edited.
QString displayFormat();
// `date` in a QLocale date format ("dd-MMM-yyyy"), with the regional short
// month and day names for "MMM" and "ddd" and digits otherwise; empty for
// no date. Every date the program shows as text, on screen, on paper or in
// an export, is written by this.
QString toText(QDate date, const QString &format = displayFormat());
QString toText(const QDateTime &when, const QString &format);
// A date in digits as a column of dates is written: the region's order
// and separator, two digits for the day and the month and four for the
// year ("12/01/2026" in the United States, "01.12.2026" in Germany,
// "01/12/2026" in France), so that it reads as the same day where it is
// read; month first with slashes where the region names its months.
QString digitsFormat();
// The regional date separator: the first character of the short date
// format that is not a letter ("/" when there is none).
QChar separator();
// The format the text of a field being edited follows: the mask's shape, or
// the regional short format with a four-digit year.
QString editFormat(const QString &editMask);
// The input mask a line edit takes for an edit mask: "!" dropped, each "/"
// the regional separator, the blank character kept ("99/99/0000;_").
// Empty for an empty mask.
QString inputMask(const QString &editMask);
// The text of a field being edited for `date`; empty for no date.
QString editText(QDate date, const QString &editMask);
// True when nothing but separators and blanks was typed.
bool isBlank(const QString &text);
// The typed date, or an invalid date when the text is none. Under a mask
// the year must have the mask's four digits; without one a two-digit year
// is taken as 1950 to 2049. With `complete`, the year must have four
// digits, which is what tells a finished date from one still being typed.
QDate parse(const QString &text, const QString &editMask, bool complete = false);
// What a date field says of typed text that is no date: what is wrong and
// how to type a date there, in the field's own order, with an example.
QString invalidDateMessage(const QString &typed, const QString &editMask);

} // namespace dateentry
