#pragma once

#include "platform/report/ReportBand.h"

// Expressions for the usual data fields. A NULL prints as an empty text.
TReportExpr FieldText(const QString &field);
TReportExpr FieldMoney(const QString &field, const QString &mask = QStringLiteral("##,###,##0.00"));
TReportExpr FieldReal(const QString &field, const QString &mask = QStringLiteral("##,##0.00"));
// Hours and rates as every screen shows them (FormatHours, FormatRate): the
// decimals they are used with, two and up to four.
TReportExpr FieldHours(const QString &field, bool grouped = false);
TReportExpr FieldRate(const QString &field, bool grouped = false);
// Hours (or units) beside their rate and amount on one line, as every line
// shows them (FormatHoursAt): with the decimals at which they multiply out.
TReportExpr FieldHoursAt(const QString &hours, const QString &rate, const QString &amount, bool grouped = false);
TReportExpr FieldInteger(const QString &field);
// "dd-MMM-yyyy" unless told otherwise; month names in English.
TReportExpr FieldDate(const QString &field, const QString &format = QStringLiteral("dd-MMM-yyyy"));
// A date as FieldDate prints it by default.
QString ReportDate(QDate date);
// A Boolean shown through a "Yes;No" pair.
TReportExpr FieldBoolean(const QString &field, const QString &pair = QStringLiteral("Yes;No"));
// Values to sum.
TMoneyExpr MoneyOf(const QString &field);
TRealExpr RealOf(const QString &field);
