#pragma once

#include "platform/db/Schema.h"

#include <QDate>
#include <QString>
#include <QVariantList>

// The SQL criteria the views and reports build at run time, and the
// company's own readings of typed text (hour rounding, column values).
// Money, hours and dates as text: platform/core/Formats.h.

// The statement a view or report builds at run time: base SELECT, then
// WhereClause, then its ORDER BY. Built and handed to its query before any
// other builder starts (everything runs on the GUI thread).
extern QString SqlText;
// Empty, or " WHERE " followed by criteria joined by " AND ".
extern QString WhereClause;
// Values for the "?" placeholders that AddWhereParam put into WhereClause,
// in order; bind them when running SqlText.
extern QVariantList WhereParams;

// Typed text as a value of a column of `type`: Float, Money and Integer read
// as TypedNumber and TypedAmount read them (a whole number for Integer, a Float kept to `shownDecimals`), an
// empty text NULL; any other type keeps the text.
QVariant TypedValue(db::ColType type, const QString &typed, int shownDecimals = -1);
// Decimal hours (read as TypedNumber reads numbers) are taken as typed;
// "h:mm" (minutes 0 to 59, an empty part counts 0) has its minutes rounded
// up by the rounding code. Sets *hours only when the text is valid.
bool ParseHours(const QString &text, int roundingCode, double *hours);
// Whole minutes rounded up by an hour-rounding code (codes 2 to 6 change a
// value, 6 to the next whole hour). Negative counts round away from zero.
int RoundMinutes(int minutes, int roundingCode);
QString HtmlBold(const QString &text);
QString HtmlRightBold(const QString &text);

void ClearWhereClause();
// For values fixed in the program's own code only ("true", a literal status):
// the value goes into the SQL text as given, quoted by the caller.
void AddWhereCondition(const QString &column, const QString &op, const QString &value);
// Typed values whose text cannot carry anything but digits, so they may be
// written into the SQL. An invalid date is the zero date 1899-12-30.
void AddWhereDate(const QString &column, const QString &op, QDate date);
void AddWhereInteger(const QString &column, const QString &op, qint64 value);
// Anything typed by a user or read from a record: written as a "?"
// placeholder and its value kept in WhereParams, so that no outside text
// ever becomes SQL.
void AddWhereParam(const QString &column, const QString &op, const QVariant &value);

QString SpacesToZeros(const QString &text);
QString RoundingName(int roundingCode);
