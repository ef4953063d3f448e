#include "platform/db/ServerArray.h"

#include <QLocale>

#include <cmath>
#include <utility>

namespace db {

namespace {

bool isReal(const QMetaType &t)
{
    return t.id() == QMetaType::Double || t.id() == QMetaType::Float;
}

// A real as the server reads it back to the same double: the shortest
// text that round-trips, and the server's words for what is no number.
QString realText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

void appendQuoted(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
}

bool isIntegerColumn(ColType type)
{
    switch (type) {
    case ColType::AutoInc:
    case ColType::Integer:
    case ColType::Money:
    case ColType::Boolean: return true;
    default: return false;
    }
}

} // namespace

QLatin1String ServerArray::arrayType(ColType type)
{
    if (isIntegerColumn(type))
        return QLatin1String("BIGINT[]");
    if (type == ColType::Float)
        return QLatin1String("DOUBLE PRECISION[]");
    return QLatin1String("TEXT[]");
}

void ServerArray::next()
{
    m_text += m_count++ == 0 ? QLatin1Char('{') : QLatin1Char(',');
}

void ServerArray::append(qint64 value)
{
    next();
    m_text += QString::number(value);
}

void ServerArray::append(const QVariant &value)
{
    const QVariant v = toStorage(value);
    next();
    if (v.isNull()) {
        m_text += QLatin1String("NULL");
        return;
    }
    const QMetaType t = v.metaType();
    if (m_type == ColType::Float || isIntegerColumn(m_type)) {
        if (isWholeNumber(v)) {
            m_text += t.id() == QMetaType::ULongLong || t.id() == QMetaType::ULong
                ? QString::number(v.toULongLong())
                : QString::number(v.toLongLong());
            return;
        }
        if (isReal(t)) {
            const double d = v.toDouble();
            // A fraction given for a whole-number column is rounded half
            // away from zero, as the server casts a number literal.
            m_text += isIntegerColumn(m_type) && std::isfinite(d) ? QString::number(std::llround(d)) : realText(d);
            return;
        }
        // Anything else (a number as text) is read by the server as the
        // column's type, as a cast of its text would be.
    }
    appendQuoted(m_text, v.toString());
}

QString ServerArray::take()
{
    QString out = m_count == 0 ? QStringLiteral("{}") : std::exchange(m_text, {}) + QLatin1Char('}');
    m_text.clear();
    m_count = 0;
    return out;
}

QString serverKeyArray(const QList<qint64> &keys)
{
    QString out;
    out.reserve(keys.size() * 8 + 2);
    out += QLatin1Char('{');
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += QString::number(keys.at(i));
    }
    out += QLatin1Char('}');
    return out;
}

} // namespace db
