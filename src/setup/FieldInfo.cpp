#include "setup/FieldInfo.h"

#include "platform/core/Money.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/Record.h"

#include <QLocale>

namespace {

QString qtDatePattern(const QString &pattern)
{
    // Day-month-year patterns of the screens use lower-case 'm' for months.
    QString p = pattern;
    p.replace(QLatin1Char('m'), QLatin1Char('M'));
    return p;
}

} // namespace

QString formatPattern(const QString &pattern, double value)
{
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    const bool grouped = (point < 0 ? pattern : pattern.left(point)).contains(QLatin1Char(','));

    // Up to four places go through Money so that halves round away from zero
    // on the decimal value, not on its binary neighbour.
    QString plain = decimals <= 4 ? Money::fromDouble(value).toPlainText(decimals)
                                  : QString::number(value, 'f', decimals);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? plain : plain.left(dot);
    const QString fraction = dot < 0 ? QString() : plain.mid(dot + 1);

    const bool zero = QString(whole + fraction).count(QLatin1Char('0')) == whole.size() + fraction.size();

    const RegionalSettings &rs = RegionalSettings::current();
    if (grouped) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, rs.groupSeparator);
    }
    QString text = whole;
    if (!fraction.isEmpty())
        text += rs.decimalSeparator + fraction;
    return negative && !zero ? QLatin1Char('-') + text : text;
}

QString FieldInfo::displayText(const QVariant &stored) const
{
    if (!stored.isValid() || stored.isNull())
        return QString();
    Record r;
    r.setValue(name, stored);
    if (secret)
        return QString(r.text(name).size(), QLatin1Char('*'));
    switch (type) {
    case db::ColType::Boolean: {
        const QStringList words = displayValues.split(QLatin1Char(';'));
        if (words.size() == 2)
            return r.flag(name) ? words.at(0) : words.at(1);
        return r.flag(name) ? QStringLiteral("True") : QStringLiteral("False");
    }
    case db::ColType::Money:
        return formatPattern(format.isEmpty() ? QStringLiteral("###,###,##0.00") : format, r.money(name).toDouble());
    case db::ColType::Float:
        return format.isEmpty() ? QString::number(r.real(name)) : formatPattern(format, r.real(name));
    case db::ColType::Date: {
        const QDate d = r.date(name);
        if (!d.isValid())
            return QString();
        return QLocale::c().toString(d, qtDatePattern(format.isEmpty() ? QStringLiteral("dd-mmm-yyyy") : format));
    }
    default:
        return r.text(name);
    }
}
