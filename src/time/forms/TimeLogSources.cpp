/*
 * Turns the time log and the data module's edit buffer into display text, and typed text back into
 * field values. Formats are chosen by field name, compared without case (the edit buffer's by
 * prefix). Typed text equal to what is already shown counts as no edit and stores nothing. Text
 * that cannot be read throws AppError or MoneyRangeError before anything is stored. Each store
 * then emits changed with an empty field name, so every bound control redraws.
 */
#include "time/forms/TimeLogSources.h"

#include "app/KVAcctUtils.h"
#include "platform/core/DateEntry.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "time/TimeDM.h"

namespace {

// True when the field equals any listed name, ignoring case; for example "nohours" matches
// "NoHours".
bool isOneOf(const QString &field, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (field.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isMoneyField(const QString &f) { return isOneOf(f, {"BillingAmt", "BillingTaxAmt", "EmpAmt"}); }
bool isHoursField(const QString &f) { return isOneOf(f, {"NoHours", "EmpNoHours"}); }
bool isRateField(const QString &f) { return isOneOf(f, {"BillingRate", "EmpRate", "BillingTaxRate"}); }

bool isPairTime(const QString &f)
{
    const QString l = f.toLower();
    return l.startsWith(QLatin1String("starttime")) || l.startsWith(QLatin1String("endtime"));
}

bool isDuration(const QString &f) { return f.toLower().startsWith(QLatin1String("duration")); }
bool isDtlHours(const QString &f)
{
    const QString l = f.toLower();
    // Any field starting with "nohours" counts except "nohoursstr", plus "totalhours". For example
    // "NoHours2" counts and "NoHoursStr" does not.
    return (l.startsWith(QLatin1String("nohours")) && l != QLatin1String("nohoursstr")) || l == QLatin1String("totalhours");
}

} // namespace

// ---- the time log ----

QVariant TimeLogSource::value(const QString &field) const
{
    return m_dm.value(field);
}

QString TimeLogSource::displayText(const QString &field) const
{
    const Record &r = m_dm.timeLog();
    if (isMoneyField(field))
        return FormatAmount(QString(), r.money(field));
    if (isHoursField(field)) {
        // Beside the rate and amount they are worked out with.
        const bool pay = field.compare(QLatin1String("EmpNoHours"), Qt::CaseInsensitive) == 0;
        return FormatHoursAt(r.real(field), r.real(pay ? QStringLiteral("EmpRate") : QStringLiteral("BillingRate")),
                             r.money(pay ? QStringLiteral("EmpAmt") : QStringLiteral("BillingAmt")));
    }
    if (isRateField(field))
        return FormatRate(r.real(field));
    if (field.compare(QLatin1String("LogDate"), Qt::CaseInsensitive) == 0)
        return dateentry::toText(r.date(field));
    return r.text(field);
}

void TimeLogSource::setValue(const QString &field, const QVariant &value)
{
    QVariant v = value;
    // Only string values are parsed; a value of any other type goes to the data module as given.
    const bool typed = value.typeId() == QMetaType::QString;
    if (typed && (isMoneyField(field) || isHoursField(field) || isRateField(field))) {
        const QString text = value.toString();
        if (text == displayText(field))
            return; // left as shown: nothing was typed
        if (text.trimmed().isEmpty()) {
            // Blank text clears the field: a zero Money for amounts, 0.0 for hours and rates.
            v = isMoneyField(field) ? QVariant::fromValue(Money()) : QVariant(0.0);
        } else if (isHoursField(field)) {
            // Hours as decimals or "h:mm", the minutes rounded by the
            // client's code as in every other hours field.
            double hours = 0;
            if (!ParseHours(text, int(m_dm.timeLog().integer(QStringLiteral("RoundingFlag"))), &hours))
                throw AppError(TTimeDM::invalidHoursMessage());
            // Hours that parse but exceed the largest amount are refused before the data module
            // sees them.
            if (!WithinLargestAmount(hours))
                throw MoneyRangeError();
            v = hours;
        } else if (isMoneyField(field)) {
            v = QVariant::fromValue(TypedAmount(text));
        } else {
            v = TypedRate(text);
        }
    }
    // Fields with no typed-text rule, and non-string values, are stored unchanged.
    m_dm.setValue(field, v);
    emit changed(QString());
}

// ---- the edit buffer ----

QVariant TimeDtlSource::value(const QString &field) const
{
    return m_dm.dtlValue(field);
}

QString TimeDtlSource::displayText(const QString &field) const
{
    const Record &r = m_dm.timeDtl();
    // A null field shows blank, so a cleared time is not displayed as 00:00.
    if (r.isNull(field))
        return QString();
    // Start, end and duration fields show 24-hour HH:mm, so 9:05 pm shows as 21:05.
    if (isPairTime(field) || isDuration(field))
        return r.time(field).toString(QStringLiteral("HH:mm"));
    if (isDtlHours(field))
        return FormatHours(r.real(field));
    return r.text(field);
}

void TimeDtlSource::setValue(const QString &field, const QVariant &value)
{
    QVariant v = value;
    if (isPairTime(field) && value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        // Unchanged text, or blank text on a field that is already null, stores nothing and emits
        // no change.
        if (t == displayText(field) || (t.isEmpty() && m_dm.timeDtl().isNull(field)))
            return;
        if (t.isEmpty()) {
            // Blank text makes the time null rather than midnight.
            v = QVariant();
        } else {
            QTime time;
            if (!TimeFromText(t, &time))
                throw AppError(InvalidTimeMessage(t));
            v = time;
        }
    }
    m_dm.setDtlValue(field, v);
    emit changed(QString());
}
