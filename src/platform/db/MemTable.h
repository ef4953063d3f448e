#pragma once

#include "platform/db/Record.h"

#include <QSharedDataPointer>
#include <functional>
#include <iterator>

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
// Ascending keys of the stored values, on the fields in turn.
SortKeys ascending(const QStringList &fields);

// <0, 0 or >0. NULL sorts before every value.
int compareValues(const QVariant &a, const QVariant &b, ValueType type = ValueType::Auto);
// Compares on each key in turn (a key's direction applies); 0 means the two
// records fall in the same group.
int compareRecords(const Record &a, const Record &b, const SortKeys &keys);

class MemTable;

// One row of a MemTable, read where it lies: Record's accessors, by name or
// by position, without copying the row. A view: it reads the table as it is
// when asked, and is valid while the table keeps that row at that position
// (no sort, insert or removal meanwhile). Converts to a Record, a copy of
// the values that stays as it is.
class Row
{
public:
    Row() = default;
    Row(const MemTable *table, int row) : m_table(table), m_row(row) {}

    const MemTable &table() const { return *m_table; }
    int row() const { return m_row; }

    int count() const;
    const QStringList &fieldNames() const;
    QString fieldName(int i) const { return fieldNames().at(i); }
    int indexOf(const QString &name) const;
    bool contains(const QString &name) const { return indexOf(name) >= 0; }

    // As Record's: the stored value, QVariant() for NULL or an unknown name.
    QVariant value(const QString &name) const;
    QVariant value(int i) const;
    bool isNull(const QString &name) const;
    bool isNull(int i) const;

    Money money(const QString &name) const;
    QDate date(const QString &name) const;
    QTime time(const QString &name) const;
    QDateTime timestamp(const QString &name) const;
    bool flag(const QString &name) const;
    QString text(const QString &name) const;
    double real(const QString &name) const;
    qint64 integer(const QString &name) const;
    int id(const QString &name) const { return int(integer(name)); }

    // The same by position, read without a QVariant where the column allows.
    Money money(int i) const;
    QDate date(int i) const;
    bool flag(int i) const;
    QString text(int i) const;
    double real(int i) const;
    qint64 integer(int i) const;
    int id(int i) const { return int(integer(i)); }

    Record toRecord() const;
    explicit operator Record() const { return toRecord(); }

private:
    const MemTable *m_table = nullptr;
    int m_row = -1;
};

// An in-memory table: rows with one field list, appended, changed and
// removed by position, sorted stably on several keys and searched.
//
// The values are kept by column, each in the narrowest form that holds
// every value it was given exactly: whole numbers, reals, or texts (each
// distinct text kept once while most repeat), with NULLs marked apart; a
// column given values of several kinds keeps them as they came. A value
// reads back as it was stored (a Record's stored form: money as
// ten-thousandths, dates as ISO text), of the same type. Copies share the
// data until one of them changes. A row inserted into or removed from among
// many is stored at the end, or left where it lies, with the rows' order
// kept apart, so that a row put in its place among a million does not move
// every column.
class MemTable
{
public:
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Row;
        using difference_type = int;
        using pointer = void;
        using reference = Row;

        const_iterator() = default;
        const_iterator(const MemTable *table, int row) : m_table(table), m_row(row) {}
        Row operator*() const { return Row(m_table, m_row); }
        Row operator[](int n) const { return Row(m_table, m_row + n); }
        const_iterator &operator++() { ++m_row; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; ++m_row; return old; }
        const_iterator &operator--() { --m_row; return *this; }
        const_iterator operator--(int) { const_iterator old = *this; --m_row; return old; }
        const_iterator &operator+=(int n) { m_row += n; return *this; }
        const_iterator &operator-=(int n) { m_row -= n; return *this; }
        const_iterator operator+(int n) const { return const_iterator(m_table, m_row + n); }
        const_iterator operator-(int n) const { return const_iterator(m_table, m_row - n); }
        int operator-(const const_iterator &o) const { return m_row - o.m_row; }
        bool operator==(const const_iterator &o) const { return m_row == o.m_row; }
        bool operator!=(const const_iterator &o) const { return m_row != o.m_row; }
        bool operator<(const const_iterator &o) const { return m_row < o.m_row; }

    private:
        const MemTable *m_table = nullptr;
        int m_row = 0;
    };

    MemTable();
    explicit MemTable(const QStringList &fields);
    MemTable(const MemTable &);
    MemTable(MemTable &&) noexcept;
    MemTable &operator=(const MemTable &);
    MemTable &operator=(MemTable &&) noexcept;
    ~MemTable();
    // A table over query results; the fields are those of the first record
    // unless given.
    static MemTable fromRecords(const RecordSet &rows, const QStringList &fields = QStringList());

    const QStringList &fields() const;
    bool hasField(const QString &field) const;
    // The field's position in fields() (case-insensitive), -1 when absent.
    int fieldIndex(const QString &field) const;
    int count() const;
    bool isEmpty() const { return count() == 0; }
    Row at(int row) const { return Row(this, row); }
    // Every row as a Record (a copy).
    RecordSet records() const;
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, count()); }

    // A record with this table's fields, all NULL.
    Record newRecord() const;
    // The record's values are taken by field name; a field the table lacks
    // is a DbError, a field the record lacks is NULL.
    int append(const Record &record);
    // A row of NULLs at the end; its position.
    int appendRow();
    void insert(int row, const Record &record);
    void update(int row, const Record &record);
    void setValue(int row, const QString &field, const QVariant &value);
    // The field by its position in fields().
    void setValue(int row, int fieldIndex, const QVariant &value);
    // Typed, for tables filled row by row: the same as setValue with a
    // qint64, a double or a QString.
    void setInteger(int row, int fieldIndex, qint64 value);
    void setReal(int row, int fieldIndex, double value);
    void setText(int row, int fieldIndex, const QString &value);
    // The same as setText with the text these UTF-8 bytes hold: a text the
    // field was given before is found by its bytes, unconverted (rows read
    // straight from the database, where names and dates repeat).
    void setUtf8(int row, int fieldIndex, const char *utf8, qsizetype size);
    void remove(int row);
    void clear();
    // Room for this many rows without growing again.
    void reserve(int rows);
    // A table of many rows that is to take rows in their places (a view's
    // rows as logs are saved): the order kept apart from where the rows are
    // stored is made now, rather than at the first row inserted or removed.
    void keepOrderApart();

    // Stable: records equal on every key keep their order. `breathe`, when
    // given, is called every few ten thousand rows sorted, so that a table
    // of a million rows is sorted in steps between which the windows paint.
    void sort(const SortKeys &keys, const std::function<void()> &breathe = {});

    // First row at or after `from` whose key fields equal `values`, else -1.
    int find(const SortKeys &keys, const QVariantList &values, int from = 0) const;
    // On a table sorted by `keys`: the first row not before `values` (may be
    // count()); binary search.
    int lowerBound(const SortKeys &keys, const QVariantList &values) const;
    // First row whose fields match `values`: text fields optionally without
    // regard to case, or by their beginning; -1 when none.
    int locate(const QStringList &fields, const QVariantList &values, LocateOptions options = {}) const;
    // The first row from `from` on whose field holds the whole number
    // `value` (a row found by its id among a great many), -1 when none.
    int findInteger(int fieldIndex, qint64 value, int from = 0) const;

    MemTable filtered(const std::function<bool(const Row &)> &keep) const;
    int removeIf(const std::function<bool(const Row &)> &drop);

    // What reading a row by position needs, for Row.
    QVariant valueAt(int row, int fieldIndex) const;
    bool isNullAt(int row, int fieldIndex) const;
    qint64 integerAt(int row, int fieldIndex) const;
    double realAt(int row, int fieldIndex) const;
    bool flagAt(int row, int fieldIndex) const;
    Money moneyAt(int row, int fieldIndex) const;
    QString textAt(int row, int fieldIndex) const;
    const Record &blank() const;

private:
    struct Data;
    void conformInto(int row, const Record &record);
    // Where row `row` is stored (see Data::order).
    int stored(int row) const;
    QSharedDataPointer<Data> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MemTable::LocateOptions)

} // namespace db
