#pragma once

#include <QDate>
#include <QString>

// How a date is typed. Two ways, chosen by the date-mask preference:
// - under an edit mask (the platform notation "!99/99/0000;1;_" that
//   DateEditMask gives), only the digits are typed; the separators stand in
//   the field already and every day, month and year has its full width
//   ("11/02/2026" in a month-first region);
// - without one, the date is typed in the regional short format ("11/2/2026").
// Either way the date shown when a field is not being edited ("02-Nov-2026")
// is read back as well, so a date can be retyped the way it is shown.
namespace dateentry {

// The date format every date field shows when it is not being edited.
QString displayFormat();
// The regional date separator: the first character of the short date
// format that is not a letter ("/" when there is none).
QChar separator();
// The format the text of a field being edited follows.
QString editFormat(const QString &editMask);
// The input mask a line edit takes for an edit mask: "!" dropped, each "/"
// the regional separator, the blank character kept ("99/99/0000;_").
// Empty for an empty mask.
QString inputMask(const QString &editMask);
// The text of a field being edited for `date`; empty for no date.
QString editText(QDate date, const QString &editMask);
// True when nothing but separators and blanks was typed.
bool isBlank(const QString &text);
// The typed date, or an invalid date when the text is none. A two-digit
// year where the format has four is taken as 1950 to 2049. With `complete`,
// the year must have all its digits, which is what tells a finished date
// from one still being typed.
QDate parse(const QString &text, const QString &editMask, bool complete = false);

} // namespace dateentry
