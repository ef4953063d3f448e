#include "setup/FieldInfo.h"

#include "platform/core/Money.h"
#include "platform/core/NumberMask.h"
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
        return FormatMoneyMask(r.money(name), format.isEmpty() ? QStringLiteral("###,###,##0.00") : format);
    case db::ColType::Float:
        return format.isEmpty() ? QString::number(r.real(name)) : FormatRealMask(r.real(name), format);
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
