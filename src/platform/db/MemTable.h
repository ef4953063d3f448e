#pragma once

#include "platform/db/Record.h"

#include <functional>

namespace db {

// How a key's values compare. Auto goes by the stored value: NULL first,
// then numbers by value (money is stored as an exact integer), then text in
// the program's collation (ISO dates and times sort as text) -- the order
// SQLite gives. The other types read both values as that type first.
enum class ValueType { Auto, Text, Integer, Real, Money, Date, Time, Timestamp, Boolean };

struct SortKey
{
    QString field;
    bool descending = false;
    ValueType type = ValueType::Auto;
};
using SortKeys = QVector<SortKey>;

// <0, 0 or >0. NULL sorts before every value.
int compareValues(const QVariant &a, const QVariant &b, ValueType type = ValueType::Auto);
// Compares on each key in turn (a key's direction applies); 0 means the two
// records fall in the same group.
int compareRecords(const Record &a, const Record &b, const SortKeys &keys);

// An in-memory table: records with one field list, appended, changed and
// removed by position, sorted stably on several keys and searched.
class MemTable
{
public:
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    MemTable() = default;
    explicit MemTable(const QStringList &fields);
    // A table over query results; the fields are those of the first record
    // unless given.
    static MemTable fromRecords(const RecordSet &rows, const QStringList &fields = QStringList());

    const QStringList &fields() const { return m_fields; }
    bool hasField(const QString &field) const;
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Record &at(int row) const { return m_rows.at(row); }
    const RecordSet &records() const { return m_rows; }
    RecordSet::const_iterator begin() const { return m_rows.cbegin(); }
    RecordSet::const_iterator end() const { return m_rows.cend(); }

    // A record with this table's fields, all NULL: a copy of one made with
    // the table, so its field index is shared rather than built per row.
    Record newRecord() const { return m_blank; }
    // The record's values are taken by field name; a field the table lacks
    // is a DbError, a field the record lacks is NULL.
    int append(const Record &record);
    void insert(int row, const Record &record);
    void update(int row, const Record &record);
    void setValue(int row, const QString &field, const QVariant &value);
    void remove(int row);
    void clear() { m_rows.clear(); }

    // Stable: records equal on every key keep their order.
    void sort(const SortKeys &keys);

    // First row at or after `from` whose key fields equal `values`, else -1.
    int find(const SortKeys &keys, const QVariantList &values, int from = 0) const;
    // On a table sorted by `keys`: the first row not before `values` (may be
    // count()); binary search.
    int lowerBound(const SortKeys &keys, const QVariantList &values) const;
    // First row whose fields match `values`: text fields optionally without
    // regard to case, or by their beginning; -1 when none.
    int locate(const QStringList &fields, const QVariantList &values, LocateOptions options = {}) const;

    MemTable filtered(const std::function<bool(const Record &)> &keep) const;
    int removeIf(const std::function<bool(const Record &)> &drop);

private:
    Record conform(const Record &record) const;
    int fieldIndex(const QString &field) const;

    QStringList m_fields;
    Record m_blank;
    RecordSet m_rows;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MemTable::LocateOptions)

} // namespace db
