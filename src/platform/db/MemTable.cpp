#include "platform/db/MemTable.h"

#include "platform/core/Errors.h"
#include "platform/db/Collation.h"

#include <algorithm>

namespace db {

namespace {
bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool isIntegral(const QVariant &v)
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

bool isNumeric(const QVariant &v)
{
    const int t = v.metaType().id();
    return isIntegral(v) || t == QMetaType::Double || t == QMetaType::Float;
}

template <typename T>
int cmp(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareAuto(const QVariant &a, const QVariant &b)
{
    const bool an = isNumeric(a);
    const bool bn = isNumeric(b);
    if (an != bn)
        return an ? -1 : 1; // numbers before text, as in SQLite
    if (an) {
        if (isIntegral(a) && isIntegral(b))
            return cmp(a.toLongLong(), b.toLongLong());
        return cmp(a.toDouble(), b.toDouble());
    }
    return compareText(a.toString(), b.toString());
}

struct ResolvedKey
{
    int index;
    bool descending;
    ValueType type;
};

QVector<ResolvedKey> resolve(const QStringList &fields, const SortKeys &keys)
{
    QVector<ResolvedKey> out;
    for (const SortKey &k : keys) {
        int index = -1;
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(k.field, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        if (index < 0)
            throw DbError(QStringLiteral("Field '%1' not found.").arg(k.field));
        out.append({index, k.descending, k.type});
    }
    return out;
}

int compareResolved(const Record &a, const Record &b, const QVector<ResolvedKey> &keys)
{
    for (const ResolvedKey &k : keys) {
        const int c = compareValues(a.value(k.index), b.value(k.index), k.type);
        if (c != 0)
            return k.descending ? -c : c;
    }
    return 0;
}

int compareToValues(const Record &r, const QVector<ResolvedKey> &keys, const QVariantList &values)
{
    for (int i = 0; i < keys.size() && i < values.size(); ++i) {
        const int c = compareValues(r.value(keys[i].index), toStorage(values[i]), keys[i].type);
        if (c != 0)
            return keys[i].descending ? -c : c;
    }
    return 0;
}
} // namespace

int compareValues(const QVariant &a, const QVariant &b, ValueType type)
{
    const bool an = isNullValue(a);
    const bool bn = isNullValue(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case ValueType::Auto:
        return compareAuto(a, b);
    case ValueType::Text:
        return compareText(a.toString(), b.toString());
    case ValueType::Integer:
        return cmp(a.toLongLong(), b.toLongLong());
    case ValueType::Real:
        return cmp(a.toDouble(), b.toDouble());
    case ValueType::Money:
        return cmp(moneyOf(a).raw(), moneyOf(b).raw());
    case ValueType::Date:
        return cmp(dateOf(a).toJulianDay(), dateOf(b).toJulianDay());
    case ValueType::Time: {
        const QTime ta = timeOf(a), tb = timeOf(b);
        return cmp(ta.isValid() ? ta.msecsSinceStartOfDay() : -1, tb.isValid() ? tb.msecsSinceStartOfDay() : -1);
    }
    case ValueType::Timestamp:
        return cmp(timestampOf(a), timestampOf(b));
    case ValueType::Boolean:
        return cmp(int(flagOf(a)), int(flagOf(b)));
    }
    return 0;
}

int compareRecords(const Record &a, const Record &b, const SortKeys &keys)
{
    for (const SortKey &k : keys) {
        const int c = compareValues(a.value(k.field), b.value(k.field), k.type);
        if (c != 0)
            return k.descending ? -c : c;
    }
    return 0;
}

MemTable::MemTable(const QStringList &fields) : m_fields(fields), m_blank(fields)
{
}

MemTable MemTable::fromRecords(const RecordSet &rows, const QStringList &fields)
{
    MemTable t(fields.isEmpty() && !rows.isEmpty() ? rows.first().fieldNames() : fields);
    t.m_rows.reserve(rows.size());
    for (const Record &r : rows)
        t.append(r);
    return t;
}

int MemTable::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool MemTable::hasField(const QString &field) const
{
    return fieldIndex(field) >= 0;
}

Record MemTable::conform(const Record &record) const
{
    if (record.fieldNames() == m_fields)
        return record;
    Record out = m_blank;
    for (int i = 0; i < record.count(); ++i) {
        const int at = fieldIndex(record.fieldName(i));
        if (at < 0)
            throw DbError(QStringLiteral("Field '%1' not found.").arg(record.fieldName(i)));
        out.setValue(at, record.value(i));
    }
    return out;
}

int MemTable::append(const Record &record)
{
    m_rows.append(conform(record));
    return count() - 1;
}

void MemTable::insert(int row, const Record &record)
{
    m_rows.insert(row, conform(record));
}

void MemTable::update(int row, const Record &record)
{
    m_rows[row] = conform(record);
}

void MemTable::setValue(int row, const QString &field, const QVariant &value)
{
    const int at = fieldIndex(field);
    if (at < 0)
        throw DbError(QStringLiteral("Field '%1' not found.").arg(field));
    m_rows[row].setValue(at, value);
}

void MemTable::remove(int row)
{
    m_rows.removeAt(row);
}

void MemTable::sort(const SortKeys &keys)
{
    const QVector<ResolvedKey> resolved = resolve(m_fields, keys);
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const Record &a, const Record &b) { return compareResolved(a, b, resolved) < 0; });
}

int MemTable::find(const SortKeys &keys, const QVariantList &values, int from) const
{
    const QVector<ResolvedKey> resolved = resolve(m_fields, keys);
    for (int i = qMax(0, from); i < count(); ++i)
        if (compareToValues(m_rows[i], resolved, values) == 0)
            return i;
    return -1;
}

int MemTable::lowerBound(const SortKeys &keys, const QVariantList &values) const
{
    const QVector<ResolvedKey> resolved = resolve(m_fields, keys);
    const auto it = std::lower_bound(m_rows.cbegin(), m_rows.cend(), values,
                                     [&](const Record &r, const QVariantList &v) {
                                         return compareToValues(r, resolved, v) < 0;
                                     });
    return int(it - m_rows.cbegin());
}

int MemTable::locate(const QStringList &fields, const QVariantList &values, LocateOptions options) const
{
    QVector<int> at;
    for (const QString &f : fields) {
        const int i = fieldIndex(f);
        if (i < 0)
            throw DbError(QStringLiteral("Field '%1' not found.").arg(f));
        at << i;
    }
    const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < count(); ++row) {
        bool match = true;
        for (int k = 0; k < at.size() && k < values.size() && match; ++k) {
            const QVariant have = m_rows[row].value(at[k]);
            const QVariant want = toStorage(values[k]);
            if (want.metaType().id() == QMetaType::QString && !isNullValue(have) && !isNumeric(have)) {
                const QString h = have.toString();
                const QString w = want.toString();
                match = options.testFlag(PartialKey) ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                match = compareValues(have, want) == 0;
            }
        }
        if (match)
            return row;
    }
    return -1;
}

MemTable MemTable::filtered(const std::function<bool(const Record &)> &keep) const
{
    MemTable out(m_fields);
    for (const Record &r : m_rows)
        if (keep(r))
            out.m_rows.append(r);
    return out;
}

int MemTable::removeIf(const std::function<bool(const Record &)> &drop)
{
    return int(m_rows.removeIf(drop));
}

} // namespace db
