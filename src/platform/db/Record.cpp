/*
 * Keeps one row's values in column order, with two name lookups: a hash of exact spellings tried
 * first and a lower-cased hash as fallback. setValue grows the names, both hashes and the values
 * together, so one position is valid in all four. Every write goes through db::toStorage, so the
 * row holds stored forms, and the typed readers turn them back through the db helpers. Equality
 * compares names case-insensitively, in order, and values with sameValue.
 */
#include "platform/db/Record.h"

// Each name starts as NULL; a name repeated, even in another case, reuses the first position, so
// count() can be below fieldNames.size().
Record::Record(const QStringList &fieldNames)
{
    for (const QString &n : fieldNames)
        setValue(n, QVariant());
}

int Record::indexOf(const QString &name) const
{
    // Trying the spelling as given first spares building a lower-cased copy when the caller uses
    // the stored spelling.
    const auto exact = m_exact.constFind(name);
    if (exact != m_exact.cend())
        return *exact;
    return m_index.value(name.toLower(), -1);
}

QVariant Record::value(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? QVariant() : m_values.at(i);
}

bool Record::isNull(const QString &name) const
{
    const QVariant v = value(name);
    return !v.isValid() || v.isNull();
}

void Record::setValue(const QString &name, const QVariant &v)
{
    int i = indexOf(name);
    // indexOf failed, so no case variant exists yet and the lower-cased insert below overwrites
    // nothing.
    if (i < 0) {
        i = int(m_names.size());
        m_names << name;
        m_index.insert(name.toLower(), i);
        m_exact.insert(name, i);
        m_values.append(QVariant());
    }
    m_values[i] = db::toStorage(v);
}

void Record::setValue(int i, const QVariant &v)
{
    // No bounds check: i must lie in [0, count()).
    m_values[i] = db::toStorage(v);
}

Money Record::money(const QString &name) const
{
    return db::moneyOf(value(name));
}

QDate Record::date(const QString &name) const
{
    return db::dateOf(value(name));
}

QTime Record::time(const QString &name) const
{
    return db::timeOf(value(name));
}

QDateTime Record::timestamp(const QString &name) const
{
    return db::timestampOf(value(name));
}

bool Record::flag(const QString &name) const
{
    return db::flagOf(value(name));
}

QString Record::text(const QString &name) const
{
    return value(name).toString();
}

double Record::real(const QString &name) const
{
    return value(name).toDouble();
}

qint64 Record::integer(const QString &name) const
{
    return value(name).toLongLong();
}

bool Record::operator==(const Record &o) const
{
    // Order matters: the same names in another order make the records unequal.
    if (m_names.size() != o.m_names.size())
        return false;
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(o.m_names[i], Qt::CaseInsensitive) != 0)
            return false;
        if (!sameValue(m_values[i], o.m_values[i]))
            return false;
    }
    return true;
}

bool Record::sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    // NULL equals only NULL: NULL against 0 or an empty text is unequal.
    if (an || bn)
        return an == bn;
    // The kinds a stored row holds most, compared in place: a writer checks
    // every column of many rows.
    const int at = a.metaType().id();
    if (at == b.metaType().id()) {
        if (at == QMetaType::QString)
            return *static_cast<const QString *>(a.constData()) == *static_cast<const QString *>(b.constData());
        if (at == QMetaType::LongLong)
            return *static_cast<const qlonglong *>(a.constData()) == *static_cast<const qlonglong *>(b.constData());
        // Doubles that differ fall through to the general comparison below rather than returning
        // false.
        if (at == QMetaType::Double
            && *static_cast<const double *>(a.constData()) == *static_cast<const double *>(b.constData()))
            return true;
    }
    // Mixed kinds fall back to text, so qint64 5 and the text "5" count as the same.
    return a == b || a.toString() == b.toString();
}

namespace db {

Money moneyOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return Money();
    // A double is taken as an amount; any other kind is read as the raw stored integer.
    if (v.metaType().id() == QMetaType::Double)
        return Money::fromDouble(v.toDouble());
    return Money::fromRaw(v.toLongLong());
}

QDate dateOf(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    // Anything else goes through text; NULL gives an empty text and so an invalid date.
    return dateFromText(v.toString());
}

QTime timeOf(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QTime)
        return v.toTime();
    const QString s = v.toString();
    if (s.isEmpty())
        return QTime();
    // The stored form is tried first, then ISO with milliseconds.
    QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(s, Qt::ISODateWithMs);
    return t;
}

QDateTime timestampOf(const QVariant &v)
{
    const QString s = v.toString();
    return s.isEmpty() ? QDateTime() : QDateTime::fromString(s, Qt::ISODateWithMs);
}

bool flagOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.metaType().id() == QMetaType::QString) {
        // Only "1", "true" or "yes" are true, so "on" or "2" as text read false, while a non-text
        // value is true when nonzero.
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes");
    }
    return v.toLongLong() != 0;
}

QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate dateFromText(const QString &s)
{
    if (s.isEmpty())
        return QDate();
    // The stored form is read by hand: lists read a date on every row.
    if (s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
        int v[8];
        bool digits = true;
        for (int i = 0, k = 0; i < 10 && digits; ++i) {
            if (i == 4 || i == 7)
                continue;
            const char16_t c = s[i].unicode();
            digits = c >= u'0' && c <= u'9';
            v[k++] = c - u'0';
        }
        const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
        // A non-digit or year 0 falls to the slow parse; a month or day out of range makes the
        // constructor give an invalid date.
        if (digits && year > 0)
            return QDate(year, v[4] * 10 + v[5], v[6] * 10 + v[7]);
    }
    // Only the first ten characters are parsed, so a trailing time part is ignored.
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

bool isWholeNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QVariant toStorage(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        // A bool is stored as the integer 1 or 0.
        return v.toBool() ? 1 : 0;
    // No date or time is NULL on either engine (an empty text would be a
    // value on a server).
    case QMetaType::QDate:
        // An invalid date or time is stored as NULL rather than empty text.
        return v.toDate().isValid() ? QVariant(dateText(v.toDate())) : QVariant();
    case QMetaType::QTime:
        return v.toTime().isValid() ? QVariant(v.toTime().toString(QStringLiteral("HH:mm:ss"))) : QVariant();
    case QMetaType::QDateTime:
        // A date-time becomes ISO text with milliseconds, with no validity check.
        return v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        break;
    }
    // Money's type id is not a constant the switch can name, so it is checked here and stored as
    // its raw integer.
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().raw();
    return v;
}

} // namespace db
