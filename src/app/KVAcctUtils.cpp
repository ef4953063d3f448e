/*
 * Turns typed text into column values and hour counts, rounds minute counts by a rounding code,
 * and builds the shared WHERE clause. Every AddWhere function appends through appendCriterion to
 * the global WhereClause, and AddWhereParam also appends to WhereParams. ClearWhereClause must
 * therefore run before each new statement is built.
 */
#include "app/KVAcctUtils.h"

#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/core/NumberMask.h"
#include "platform/core/NumberText.h"
#include "platform/core/RegionalSettings.h"

#include <cmath>

QString SqlText;
QString WhereClause;
QVariantList WhereParams;

namespace {

// Leaves *value untouched when the trimmed text is not a base-10 int.
bool integerFromText(const QString &input, int *value)
{
    bool ok = false;
    const int v = input.trimmed().toInt(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

// Codes 2 to 6 give steps of 5 to 60 minutes; every other code gives 1, which leaves a whole
// minute count unchanged.
int roundingStep(int code)
{
    switch (code) {
    case 2: return 5;
    case 3: return 10;
    case 4: return 15;
    case 5: return 30;
    case 6: return 60;
    default: return 1;
    }
}

void appendCriterion(const QString &criterion)
{
    // The first criterion opens the clause and later ones are joined with AND; each ends in a
    // space, so AddWhereInteger("EmpId", "=", 5) then AddWhereParam("CltId", "=", x) give " WHERE
    // EmpId = 5  AND CltId = ? ".
    WhereClause += WhereClause.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    WhereClause += criterion + QLatin1Char(' ');
}
} // namespace

QVariant TypedValue(db::ColType type, const QString &typed, int shownDecimals)
{
    const bool number = type == db::ColType::Float || type == db::ColType::Money || type == db::ColType::Integer;
    if (!number)
        return typed;
    if (typed.trimmed().isEmpty())
        return QVariant();
    switch (type) {
    case db::ColType::Float:
        return TypedNumber(typed, shownDecimals);
    case db::ColType::Money:
        return QVariant::fromValue(TypedAmount(typed));
    default: {
        QString plain;
        // The text must pass PlainDecimalFromText and its plain form may hold no decimal point, so
        // a fraction is refused rather than truncated; a value too large for toLongLong also fails
        // and throws.
        bool ok = PlainDecimalFromText(typed, &plain) && !plain.contains(QLatin1Char('.'));
        const qint64 n = ok ? plain.toLongLong(&ok) : 0;
        if (!ok)
            throw AppError(InvalidNumberMessage(typed));
        return n;
    }
    }
}

int RoundMinutes(int minutes, int roundingCode)
{
    // Rounding the magnitude keeps it symmetric: -7 with code 2 gives -10.
    if (minutes < 0)
        return -RoundMinutes(-minutes, roundingCode);
    const int step = roundingStep(roundingCode);
    // Ceiling to a multiple of step: 7 minutes with code 2 gives (7 + 4) / 5 * 5 = 10, and with
    // code 6 gives 60.
    return (minutes + step - 1) / step * step;
}

bool ParseHours(const QString &text, int roundingCode, double *hours)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        double value = 0;
        if (!NumberFromText(text, &value))
            return false;
        *hours = value;
        return true;
    }
    const QString hourText = text.left(colon).trimmed();
    const QString minuteText = text.mid(colon + 1).trimmed();
    int h = 0;
    int m = 0;
    // An empty part counts 0, so ":30" is half an hour and "2:" two hours.
    if (!hourText.isEmpty() && !integerFromText(hourText, &h))
        return false;
    if (!minuteText.isEmpty() && !integerFromText(minuteText, &m))
        return false;
    if (m < 0 || m > 59)
        return false;
    // The sign belongs to the whole entry: "-1:30" is minus one and a half
    // hours, and "-0:30" minus a half (its hour part alone would lose it).
    const bool negative = hourText.startsWith(QLatin1Char('-'));
    // The absolute hour lets the sign be applied once: "-1:07" with code 2 gives -(1 + 10/60).
    // Rounded minutes can reach 60, so "1:59" with code 3 gives 2 hours.
    const double value = std::abs(double(h)) + RoundMinutes(m, roundingCode) / 60.0;
    *hours = negative ? -value : value;
    return true;
}

QString HtmlBold(const QString &text)
{
    return QStringLiteral("<b>") + text + QStringLiteral("</b>");
}

QString HtmlRightBold(const QString &text)
{
    return QStringLiteral("<p align=\"right\"><b>") + text + QStringLiteral("</b></p>");
}

void ClearWhereClause()
{
    WhereClause.clear();
    WhereParams.clear();
}

void AddWhereCondition(const QString &column, const QString &op, const QString &value)
{
    appendCriterion(column + QLatin1Char(' ') + op + QLatin1Char(' ') + value);
}

void AddWhereDate(const QString &column, const QString &op, QDate date)
{
    // Each date is written as a quoted yyyy-MM-dd literal.
    const QDate d = date.isValid() ? date : QDate(1899, 12, 30);
    AddWhereCondition(column, op, QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\''));
}

void AddWhereInteger(const QString &column, const QString &op, qint64 value)
{
    AddWhereCondition(column, op, QString::number(value));
}

void AddWhereParam(const QString &column, const QString &op, const QVariant &value)
{
    // The placeholder and its value are appended together, so WhereParams stays in the same order
    // as the "?" marks in WhereClause.
    AddWhereCondition(column, op, QStringLiteral("?"));
    WhereParams.append(value);
}

QString SpacesToZeros(const QString &text)
{
    QString out = text;
    // Every space becomes '0', so " 7" gives "07".
    return out.replace(QLatin1Char(' '), QLatin1Char('0'));
}

QString RoundingName(int roundingCode)
{
    static const char *const names[] = {"No Rounding",    "Next Minute",     "Next 5 Minutes",
                                        "Next 10 Minutes", "Next 1/4 Hour",   "Next 1/2 Hour",
                                        "Next Hour",      "Next 2 Hours",    "Next 4 Hours",
                                        "Next 8 Hours"};
    // Codes 0 to 9 index the table; any other code gives "Unknown".
    if (roundingCode < 0 || roundingCode > 9)
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[roundingCode]);
}

