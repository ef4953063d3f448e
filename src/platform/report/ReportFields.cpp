/*
 * Makes report expressions for common field types, each a lambda holding the field names and masks
 * by value and reading the context's row when it is evaluated. Most of them print an empty text
 * for a NULL field and otherwise hand the value to a formatting helper with a mask.
 */
#include "platform/report/ReportFields.h"

#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"
#include "platform/core/NumberMask.h"

#include <QLocale>

TReportExpr FieldText(const QString &field)
{
    // No NULL test here: the text is whatever the row's text gives.
    return [field](const TReportContext &c) { return c.row.text(field); };
}

TReportExpr FieldMoney(const QString &field, const QString &mask)
{
    return [field, mask](const TReportContext &c) {
        return c.row.isNull(field) ? QString() : FormatMoneyMask(c.row.money(field), mask);
    };
}

TReportExpr FieldReal(const QString &field, const QString &mask)
{
    return [field, mask](const TReportContext &c) {
        return c.row.isNull(field) ? QString() : FormatRealMask(c.row.real(field), mask);
    };
}

TReportExpr FieldHours(const QString &field, bool grouped)
{
    // Hours and rates are real fields printed with the mask HoursMask or RateMask returns.
    return FieldReal(field, HoursMask(grouped));
}

TReportExpr FieldHoursAt(const QString &hours, const QString &rate, const QString &amount, bool grouped)
{
    return [=](const TReportContext &c) {
        // Only the hours field is tested for NULL; rate and amount are read as they are.
        return c.row.isNull(hours) ? QString()
                                   : FormatHoursAt(c.row.real(hours), c.row.real(rate), c.row.money(amount), grouped);
    };
}

TReportExpr FieldRate(const QString &field, bool grouped)
{
    return FieldReal(field, RateMask(grouped));
}

TReportExpr FieldInteger(const QString &field)
{
    return [field](const TReportContext &c) {
        return c.row.isNull(field) ? QString() : QString::number(c.row.integer(field));
    };
}

QString ReportDate(QDate date)
{
    return dateentry::toText(date, QStringLiteral("dd-MMM-yyyy"));
}

TReportExpr FieldDate(const QString &field, const QString &format)
{
    return [field, format](const TReportContext &c) {
        const QDate d = c.row.date(field);
        // The test is on the date's validity, not on isNull.
        return d.isValid() ? dateentry::toText(d, format) : QString();
    };
}

TReportExpr FieldBoolean(const QString &field, const QString &pair)
{
    // "Yes;No" gives yes "Yes" and no "No"; value returns an empty text for a missing part, so a
    // pair without ';' prints nothing when false, and parts after the second are ignored.
    const QStringList parts = pair.split(QLatin1Char(';'));
    const QString yes = parts.value(0), no = parts.value(1);
    return [field, yes, no](const TReportContext &c) { return c.row.flag(field) ? yes : no; };
}

TMoneyExpr MoneyOf(const QString &field)
{
    // The sum expressions have no NULL test.
    return [field](const TReportContext &c) { return c.row.money(field); };
}

TRealExpr RealOf(const QString &field)
{
    return [field](const TReportContext &c) { return c.row.real(field); };
}
