#include "platform/db/MemTable.h"

#include "platform/core/Errors.h"
#include "platform/db/Collation.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace db {

namespace {
bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool isNumeric(const QVariant &v)
{
    const int t = v.metaType().id();
    return isWholeNumber(v) || t == QMetaType::Double || t == QMetaType::Float;
}

template <typename T>
int cmp(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The integer a variant holds, read in place for the types records hold
// most (a sort compares the same values many times).
qint64 integralOf(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
        return *static_cast<const int *>(v.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(v.constData());
    default:
        return v.toLongLong();
    }
}

int compareAuto(const QVariant &a, const QVariant &b)
{
    const int at = a.metaType().id(), bt = b.metaType().id();
    if (at == QMetaType::QString && bt == QMetaType::QString)
        return compareText(*static_cast<const QString *>(a.constData()), *static_cast<const QString *>(b.constData()));
    const bool an = isNumeric(a);
    const bool bn = isNumeric(b);
    if (an != bn)
        return an ? -1 : 1; // numbers before text, as in SQLite
    if (an) {
        if (isWholeNumber(a) && isWholeNumber(b))
            return cmp(integralOf(a), integralOf(b));
        return cmp(a.toDouble(), b.toDouble());
    }
    return compareText(a.toString(), b.toString());
}

// The code of a NULL in a column of texts.
constexpr quint32 kNullCode = 0xFFFFFFFFu;
// The code of the null QString (kept apart from the empty one).
constexpr quint32 kNullTextCode = 0;
// A column of texts stops looking for repeats once it has this many distinct
// texts and more than half its rows are distinct: descriptions, say.
constexpr int kDistinctTextsChecked = 4096;
} // namespace

// One field's values, by row. The kind is the narrowest that holds every
// value given so far exactly; a value of another kind turns the column into
// plain variants.
struct Column
{
    enum class Kind : quint8 { Empty, Integer, Real, Text, Mixed };

    Kind kind = Kind::Empty; // Empty: every value so far is NULL
    int reserved = 0;        // rows asked room for (taken once the kind is known)
    // Integer: QMetaType::Int or LongLong, or kBothIntegers when the column
    // holds both (asInt then tells which row holds an int).
    int integerType = 0;
    static constexpr int kBothIntegers = -1;
    std::vector<qint64> integers;
    std::vector<bool> asInt;
    std::vector<double> reals;
    std::vector<bool> nulls; // Integer, Real
    std::vector<quint32> codes;
    QVector<QString> texts; // Text: kNullTextCode first, then distinct texts
    QHash<QString, quint32> textCodes;
    bool findRepeats = true;
    // Texts given again as copies of one kept here (a name read once and
    // handed out for every row) are found by where their characters lie,
    // without hashing them: the code by a hash of that address.
    static constexpr int kSharedSlots = 64;
    std::vector<quint32> sharedCodes;
    quint32 lastCode = kNullCode;
    // Texts given as UTF-8 (rows read straight from the database): the code
    // by the bytes, so that a text seen before costs no conversion. The
    // bytes of the last one are kept to compare with the next.
    QHash<QByteArray, quint32> utf8Codes;
    QByteArray lastUtf8;
    quint32 lastUtf8Code = kNullCode;
    QVector<QVariant> mixed;

    static Kind kindOf(const QVariant &v)
    {
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return Kind::Integer;
        case QMetaType::Double:
            return Kind::Real;
        case QMetaType::QString:
            return Kind::Text;
        default:
            return Kind::Mixed;
        }
    }

    bool isNull(int row) const
    {
        switch (kind) {
        case Kind::Empty:
            return true;
        case Kind::Integer:
        case Kind::Real:
            return nulls[size_t(row)];
        case Kind::Text:
            return codes[size_t(row)] == kNullCode;
        case Kind::Mixed:
            return isNullValue(mixed.at(row));
        }
        return true;
    }

    QVariant get(int row) const
    {
        switch (kind) {
        case Kind::Empty:
            return QVariant();
        case Kind::Integer:
            if (nulls[size_t(row)])
                return QVariant();
            if (integerType == QMetaType::Int || (integerType == kBothIntegers && asInt[size_t(row)]))
                return QVariant(int(integers[size_t(row)]));
            return QVariant(qlonglong(integers[size_t(row)]));
        case Kind::Real:
            return nulls[size_t(row)] ? QVariant() : QVariant(reals[size_t(row)]);
        case Kind::Text: {
            const quint32 code = codes[size_t(row)];
            return code == kNullCode ? QVariant() : QVariant(texts.at(qsizetype(code)));
        }
        case Kind::Mixed:
            return mixed.at(row);
        }
        return QVariant();
    }

    static size_t slotOf(const QString &text)
    {
        return (quintptr(text.constData()) >> 4) % kSharedSlots;
    }

    // The kept text `code` is `text` itself, or a copy of it.
    bool sameKept(quint32 code, const QString &text) const
    {
        const QString &kept = texts.at(qsizetype(code));
        return kept.constData() == text.constData() && kept.size() == text.size();
    }

    quint32 codeOf(const QString &text, int rows)
    {
        if (text.isNull())
            return kNullTextCode;
        if (!findRepeats)
            return keep(text, rows);
        // The last text again, or a copy of a text kept.
        if (lastCode != kNullCode && (sameKept(lastCode, text) || texts.at(qsizetype(lastCode)) == text))
            return lastCode;
        if (sharedCodes.empty())
            sharedCodes.assign(kSharedSlots, kNullCode);
        const size_t slot = slotOf(text);
        const quint32 shared = sharedCodes[slot];
        if (shared != kNullCode && sameKept(shared, text))
            return lastCode = shared;
        const auto it = textCodes.constFind(text);
        const quint32 code = it != textCodes.cend() ? *it : keep(text, rows);
        // Only a text kept here is remembered by its address: a copy made
        // elsewhere may go, and its address come back with other text.
        if (findRepeats && sameKept(code, text))
            sharedCodes[slot] = code;
        return lastCode = code;
    }

    quint32 keep(const QString &text, int rows)
    {
        const quint32 code = quint32(texts.size());
        texts.append(text);
        if (findRepeats) {
            textCodes.insert(text, code);
            if (texts.size() > kDistinctTextsChecked && texts.size() * 2 > rows) {
                findRepeats = false;
                // A text a row from now on: room for all of them at once,
                // rather than every text moved each time the list grows (a
                // million descriptions, and again at a log saved later).
                texts.reserve(qsizetype(std::max(reserved, rows)) + 1);
                textCodes = {};
                sharedCodes = {};
                lastCode = kNullCode;
                utf8Codes = {};
                lastUtf8 = {};
                lastUtf8Code = kNullCode;
            }
        }
        return code;
    }

    quint32 codeOfUtf8(const char *utf8, qsizetype size, int rows)
    {
        if (!findRepeats)
            return keep(QString::fromUtf8(utf8, size), rows);
        if (lastUtf8Code != kNullCode && lastUtf8.size() == size && std::memcmp(lastUtf8.constData(), utf8, size_t(size)) == 0)
            return lastUtf8Code;
        const auto it = utf8Codes.constFind(QByteArray::fromRawData(utf8, size));
        if (it != utf8Codes.cend()) {
            lastUtf8 = it.key();
            return lastUtf8Code = *it;
        }
        const QString text = QString::fromUtf8(utf8, size);
        const auto known = textCodes.constFind(text);
        const quint32 code = known != textCodes.cend() ? *known : keep(text, rows);
        if (findRepeats) {
            lastUtf8 = QByteArray(utf8, size);
            utf8Codes.insert(lastUtf8, code);
            lastUtf8Code = code;
        }
        return code;
    }

    void setUtf8(int row, const char *utf8, qsizetype size, int rows)
    {
        if (kind == Kind::Empty)
            become(Kind::Text, QMetaType::QString, rows);
        if (kind == Kind::Text)
            codes[size_t(row)] = codeOfUtf8(utf8, size, rows);
        else
            set(row, QVariant(QString::fromUtf8(utf8, size)), rows);
    }

    // Takes the kind of a first value on `rows` rows of NULLs.
    void become(Kind k, int integerTypeOf, int rows)
    {
        kind = k;
        switch (k) {
        case Kind::Integer:
            integerType = integerTypeOf;
            integers.assign(size_t(rows), 0);
            nulls.assign(size_t(rows), true);
            break;
        case Kind::Real:
            reals.assign(size_t(rows), 0.0);
            nulls.assign(size_t(rows), true);
            break;
        case Kind::Text:
            texts = {QString()};
            codes.assign(size_t(rows), kNullCode);
            break;
        case Kind::Mixed:
            mixed = QVector<QVariant>(rows);
            break;
        case Kind::Empty:
            break;
        }
        // Room asked for before the first value came.
        if (reserved > rows)
            reserve(reserved);
    }

    void toMixed(int rows)
    {
        QVector<QVariant> values(rows);
        for (int r = 0; r < rows; ++r)
            values[r] = get(r);
        *this = Column();
        kind = Kind::Mixed;
        mixed = std::move(values);
    }

    // `v` in its stored form.
    void set(int row, const QVariant &v, int rows)
    {
        if (isNullValue(v)) {
            setNull(row);
            return;
        }
        const Kind k = kindOf(v);
        if (kind == Kind::Empty)
            become(k, v.metaType().id(), rows);
        else if (kind != Kind::Mixed && k != kind)
            toMixed(rows);
        switch (kind) {
        case Kind::Integer: {
            const int type = v.metaType().id();
            if (type != integerType && integerType != kBothIntegers) {
                asInt.assign(size_t(rows), integerType == QMetaType::Int);
                integerType = kBothIntegers;
            }
            if (integerType == kBothIntegers)
                asInt[size_t(row)] = type == QMetaType::Int;
            integers[size_t(row)] = integralOf(v);
            nulls[size_t(row)] = false;
            break;
        }
        case Kind::Real:
            reals[size_t(row)] = *static_cast<const double *>(v.constData());
            nulls[size_t(row)] = false;
            break;
        case Kind::Text:
            codes[size_t(row)] = codeOf(*static_cast<const QString *>(v.constData()), rows);
            break;
        case Kind::Mixed:
            mixed[row] = v;
            break;
        case Kind::Empty:
            break;
        }
    }

    void setInteger(int row, qint64 v, int rows)
    {
        if (kind == Kind::Integer && (integerType == QMetaType::LongLong || integerType == kBothIntegers)) {
            if (integerType == kBothIntegers)
                asInt[size_t(row)] = false;
            integers[size_t(row)] = v;
            nulls[size_t(row)] = false;
        } else {
            set(row, QVariant(qlonglong(v)), rows);
        }
    }

    void setReal(int row, double v, int rows)
    {
        if (kind == Kind::Real) {
            reals[size_t(row)] = v;
            nulls[size_t(row)] = false;
        } else {
            set(row, QVariant(v), rows);
        }
    }

    void setText(int row, const QString &v, int rows)
    {
        if (kind == Kind::Text)
            codes[size_t(row)] = codeOf(v, rows);
        else
            set(row, QVariant(v), rows);
    }

    void setNull(int row)
    {
        switch (kind) {
        case Kind::Empty:
            break;
        case Kind::Integer:
        case Kind::Real:
            nulls[size_t(row)] = true;
            break;
        case Kind::Text:
            codes[size_t(row)] = kNullCode;
            break;
        case Kind::Mixed:
            mixed[row] = QVariant();
            break;
        }
    }

    // A row of NULL at `row` (== the row count to append).
    void insertNull(int row)
    {
        switch (kind) {
        case Kind::Empty:
            break;
        case Kind::Integer:
            integers.insert(integers.begin() + row, 0);
            nulls.insert(nulls.begin() + row, true);
            if (integerType == kBothIntegers)
                asInt.insert(asInt.begin() + row, false);
            break;
        case Kind::Real:
            reals.insert(reals.begin() + row, 0.0);
            nulls.insert(nulls.begin() + row, true);
            break;
        case Kind::Text:
            codes.insert(codes.begin() + row, kNullCode);
            break;
        case Kind::Mixed:
            mixed.insert(row, QVariant());
            break;
        }
    }

    void appendNull()
    {
        switch (kind) {
        case Kind::Empty:
            break;
        case Kind::Integer:
            integers.push_back(0);
            nulls.push_back(true);
            if (integerType == kBothIntegers)
                asInt.push_back(false);
            break;
        case Kind::Real:
            reals.push_back(0.0);
            nulls.push_back(true);
            break;
        case Kind::Text:
            codes.push_back(kNullCode);
            break;
        case Kind::Mixed:
            mixed.append(QVariant());
            break;
        }
    }

    void erase(int row)
    {
        switch (kind) {
        case Kind::Empty:
            break;
        case Kind::Integer:
            integers.erase(integers.begin() + row);
            nulls.erase(nulls.begin() + row);
            if (integerType == kBothIntegers)
                asInt.erase(asInt.begin() + row);
            break;
        case Kind::Real:
            reals.erase(reals.begin() + row);
            nulls.erase(nulls.begin() + row);
            break;
        case Kind::Text:
            codes.erase(codes.begin() + row);
            break;
        case Kind::Mixed:
            mixed.removeAt(row);
            break;
        }
    }

    // Keeps the rows listed, in that order.
    // `keepRoom`: with the room asked for kept, so that a table sorted
    // still takes its further rows without copying every column.
    void select(const std::vector<int> &rows, bool keepRoom = false)
    {
        const size_t room = std::max(rows.size(), keepRoom ? size_t(std::max(reserved, 0)) : size_t(0));
        const auto pick = [&rows, room](const auto &from) {
            std::decay_t<decltype(from)> out;
            out.reserve(room);
            for (int r : rows)
                out.push_back(from[size_t(r)]);
            return out;
        };
        switch (kind) {
        case Kind::Empty:
            break;
        case Kind::Integer:
            integers = pick(integers);
            nulls = pick(nulls);
            if (integerType == kBothIntegers)
                asInt = pick(asInt);
            break;
        case Kind::Real:
            reals = pick(reals);
            nulls = pick(nulls);
            break;
        case Kind::Text:
            codes = pick(codes);
            break;
        case Kind::Mixed: {
            QVector<QVariant> out;
            out.reserve(qsizetype(room));
            for (int r : rows)
                out.append(mixed.at(r));
            mixed = std::move(out);
            break;
        }
        }
    }

    void reserve(int rows)
    {
        reserved = std::max(reserved, rows);
        switch (kind) {
        case Kind::Empty:
            break;
        case Kind::Integer:
            integers.reserve(size_t(rows));
            nulls.reserve(size_t(rows));
            break;
        case Kind::Real:
            reals.reserve(size_t(rows));
            nulls.reserve(size_t(rows));
            break;
        case Kind::Text:
            codes.reserve(size_t(rows));
            break;
        case Kind::Mixed:
            mixed.reserve(rows);
            break;
        }
    }
};

// Tables of fewer rows than this move their columns for a row inserted or
// removed: cheaper than reading every row through the order.
constexpr int kOrderKeptFrom = 16384;

struct MemTable::Data : QSharedData
{
    QStringList fields;
    // A record of NULLs whose names and name index every record of the
    // table shares.
    Record blank;
    int rows = 0;     // rows of the table
    int stored = 0;   // rows the columns hold, those left by a removal too
    int reserved = 0;
    std::vector<Column> columns;
    // Where each row of the table is stored, once a row was inserted among
    // or removed from many; empty while row i is stored at i.
    std::vector<int> order;

    int storedAt(int row) const { return order.empty() ? row : order[size_t(row)]; }

    // A row of NULLs at the end of the columns; where it is stored.
    int storeRow()
    {
        for (Column &c : columns) {
            if (c.kind == Column::Kind::Empty)
                continue;
            c.appendNull();
        }
        return stored++;
    }

    void appendRow()
    {
        const int at = storeRow();
        if (!order.empty())
            order.push_back(at);
        ++rows;
    }

    // Rows are read through the order from now on.
    void keepOrder()
    {
        if (!order.empty())
            return;
        order.reserve(size_t(std::max(reserved, rows + 1)));
        order.resize(size_t(rows));
        std::iota(order.begin(), order.end(), 0);
    }

    // The columns hold the rows listed, in that order, and nothing else.
    void storeOnly(const std::vector<int> &storedRows, const std::function<void()> &breathe = {})
    {
        for (Column &c : columns) {
            c.select(storedRows, true);
            if (breathe)
                breathe();
        }
        rows = stored = int(storedRows.size());
        order = {};
    }

    // Which stored row each row of the table is.
    std::vector<int> storedRows() const
    {
        if (!order.empty())
            return order;
        std::vector<int> all(static_cast<size_t>(rows));
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
};

namespace {

struct ResolvedKey
{
    int index;
    bool descending;
    ValueType type;
};

QVector<ResolvedKey> resolve(const MemTable &t, const SortKeys &keys)
{
    QVector<ResolvedKey> out;
    for (const SortKey &k : keys) {
        const int index = t.fieldIndex(k.field);
        if (index < 0)
            throw DbError(QStringLiteral("Field '%1' not found.").arg(k.field));
        out.append({index, k.descending, k.type});
    }
    return out;
}

int compareToValues(const MemTable &t, int row, const QVector<ResolvedKey> &keys, const QVariantList &values)
{
    for (int i = 0; i < keys.size() && i < values.size(); ++i) {
        const int c = compareValues(t.valueAt(row, keys[i].index), toStorage(values[i]), keys[i].type);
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

SortKeys ascending(const QStringList &fields)
{
    SortKeys k;
    for (const QString &f : fields)
        k << SortKey{f};
    return k;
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

// ---- Row ----

int Row::count() const
{
    return int(m_table->fields().size());
}

const QStringList &Row::fieldNames() const
{
    return m_table->fields();
}

int Row::indexOf(const QString &name) const
{
    return m_table->fieldIndex(name);
}

QVariant Row::value(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? QVariant() : m_table->valueAt(m_row, i);
}

QVariant Row::value(int i) const
{
    return m_table->valueAt(m_row, i);
}

bool Row::isNull(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 || m_table->isNullAt(m_row, i);
}

bool Row::isNull(int i) const
{
    return m_table->isNullAt(m_row, i);
}

Money Row::money(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? Money() : money(i);
}

QDate Row::date(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? QDate() : date(i);
}

QTime Row::time(const QString &name) const
{
    return timeOf(value(name));
}

QDateTime Row::timestamp(const QString &name) const
{
    return timestampOf(value(name));
}

bool Row::flag(const QString &name) const
{
    const int i = indexOf(name);
    return i >= 0 && flag(i);
}

QString Row::text(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? QString() : text(i);
}

double Row::real(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? 0.0 : real(i);
}

qint64 Row::integer(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? 0 : integer(i);
}

Money Row::money(int i) const
{
    return m_table->moneyAt(m_row, i);
}

QDate Row::date(int i) const
{
    return dateOf(value(i));
}

bool Row::flag(int i) const
{
    return m_table->flagAt(m_row, i);
}

QString Row::text(int i) const
{
    return m_table->textAt(m_row, i);
}

double Row::real(int i) const
{
    return m_table->realAt(m_row, i);
}

qint64 Row::integer(int i) const
{
    return m_table->integerAt(m_row, i);
}

Record Row::toRecord() const
{
    Record r = m_table->blank();
    for (int i = 0; i < r.count(); ++i)
        r.setValue(i, m_table->valueAt(m_row, i));
    return r;
}

// ---- MemTable ----

MemTable::MemTable() : d(new Data)
{
}

MemTable::MemTable(const QStringList &fields) : d(new Data)
{
    d->fields = fields;
    d->blank = Record(fields);
    d->columns.resize(size_t(fields.size()));
}

MemTable::MemTable(const MemTable &) = default;
MemTable::MemTable(MemTable &&) noexcept = default;
MemTable &MemTable::operator=(const MemTable &) = default;
MemTable &MemTable::operator=(MemTable &&) noexcept = default;
MemTable::~MemTable() = default;

MemTable MemTable::fromRecords(const RecordSet &rows, const QStringList &fields)
{
    MemTable t(fields.isEmpty() && !rows.isEmpty() ? rows.first().fieldNames() : fields);
    t.reserve(int(rows.size()));
    for (const Record &r : rows)
        t.append(r);
    return t;
}

const QStringList &MemTable::fields() const
{
    return d->fields;
}

const Record &MemTable::blank() const
{
    return d->blank;
}

int MemTable::fieldIndex(const QString &field) const
{
    // The record of NULLs finds a name without lower-casing it first; a
    // name it does not hold by that spelling is looked for case-blind.
    const int at = d->blank.indexOf(field);
    if (at >= 0 || d->blank.count() == d->fields.size())
        return at;
    for (int i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool MemTable::hasField(const QString &field) const
{
    return fieldIndex(field) >= 0;
}

int MemTable::count() const
{
    return d->rows;
}

RecordSet MemTable::records() const
{
    RecordSet out;
    out.reserve(count());
    for (int r = 0; r < count(); ++r)
        out.append(at(r).toRecord());
    return out;
}

Record MemTable::newRecord() const
{
    return d->blank;
}

int MemTable::stored(int row) const
{
    return d->storedAt(row);
}

QVariant MemTable::valueAt(int row, int fieldIndex) const
{
    return d->columns[size_t(fieldIndex)].get(stored(row));
}

bool MemTable::isNullAt(int row, int fieldIndex) const
{
    return d->columns[size_t(fieldIndex)].isNull(stored(row));
}

qint64 MemTable::integerAt(int row, int fieldIndex) const
{
    row = stored(row);
    const Column &c = d->columns[size_t(fieldIndex)];
    if (c.kind == Column::Kind::Integer)
        return c.nulls[size_t(row)] ? 0 : c.integers[size_t(row)];
    return c.get(row).toLongLong();
}

double MemTable::realAt(int row, int fieldIndex) const
{
    row = stored(row);
    const Column &c = d->columns[size_t(fieldIndex)];
    if (c.kind == Column::Kind::Real)
        return c.nulls[size_t(row)] ? 0.0 : c.reals[size_t(row)];
    if (c.kind == Column::Kind::Integer)
        return c.nulls[size_t(row)] ? 0.0 : double(c.integers[size_t(row)]);
    return c.get(row).toDouble();
}

// Flags and amounts are stored as whole numbers (1/0, ten-thousandths):
// read where they lie, as flagOf and moneyOf would read their value.
bool MemTable::flagAt(int row, int fieldIndex) const
{
    row = stored(row);
    const Column &c = d->columns[size_t(fieldIndex)];
    if (c.kind == Column::Kind::Integer)
        return !c.nulls[size_t(row)] && c.integers[size_t(row)] != 0;
    return flagOf(c.get(row));
}

Money MemTable::moneyAt(int row, int fieldIndex) const
{
    row = stored(row);
    const Column &c = d->columns[size_t(fieldIndex)];
    if (c.kind == Column::Kind::Integer)
        return Money::fromRaw(c.nulls[size_t(row)] ? 0 : c.integers[size_t(row)]);
    return moneyOf(c.get(row));
}

QString MemTable::textAt(int row, int fieldIndex) const
{
    row = stored(row);
    const Column &c = d->columns[size_t(fieldIndex)];
    if (c.kind == Column::Kind::Text) {
        const quint32 code = c.codes[size_t(row)];
        return code == kNullCode ? QString() : c.texts.at(qsizetype(code));
    }
    return c.get(row).toString();
}

void MemTable::conformInto(int row, const Record &record)
{
    row = stored(row);
    // Records made by newRecord() share the table's names: no compare.
    if (record.fieldNames() == d->fields) {
        for (int i = 0; i < record.count(); ++i)
            d->columns[size_t(i)].set(row, record.value(i), d->stored);
        return;
    }
    for (int i = 0; i < record.count(); ++i) {
        const int at = fieldIndex(record.fieldName(i));
        if (at < 0)
            throw DbError(QStringLiteral("Field '%1' not found.").arg(record.fieldName(i)));
        d->columns[size_t(at)].set(row, record.value(i), d->stored);
    }
}

namespace {
// The record's fields the table lacks, as conformInto would report them,
// before anything is changed.
void checkFields(const MemTable &t, const Record &record)
{
    if (record.fieldNames() == t.fields())
        return;
    for (int i = 0; i < record.count(); ++i)
        if (t.fieldIndex(record.fieldName(i)) < 0)
            throw DbError(QStringLiteral("Field '%1' not found.").arg(record.fieldName(i)));
}
} // namespace

int MemTable::append(const Record &record)
{
    checkFields(*this, record);
    const int row = appendRow();
    conformInto(row, record);
    return row;
}

int MemTable::appendRow()
{
    d->appendRow();
    return d->rows - 1;
}

void MemTable::insert(int row, const Record &record)
{
    checkFields(*this, record);
    if (row == d->rows) {
        d->appendRow();
    } else if (d->order.empty() && d->rows < kOrderKeptFrom) {
        for (Column &c : d->columns)
            c.insertNull(row);
        ++d->rows;
        ++d->stored;
    } else {
        // Stored at the end, put in its place in the order alone.
        d->keepOrder();
        const int at = d->storeRow();
        d->order.insert(d->order.begin() + row, at);
        ++d->rows;
    }
    conformInto(row, record);
}

void MemTable::update(int row, const Record &record)
{
    checkFields(*this, record);
    const int at = stored(row);
    for (Column &c : d->columns)
        c.setNull(at);
    conformInto(row, record);
}

void MemTable::setValue(int row, const QString &field, const QVariant &value)
{
    const int at = fieldIndex(field);
    if (at < 0)
        throw DbError(QStringLiteral("Field '%1' not found.").arg(field));
    d->columns[size_t(at)].set(stored(row), toStorage(value), d->stored);
}

void MemTable::setValue(int row, int fieldIndex, const QVariant &value)
{
    if (fieldIndex < 0 || fieldIndex >= d->fields.size())
        throw DbError(QStringLiteral("Field %1 not found.").arg(fieldIndex));
    d->columns[size_t(fieldIndex)].set(stored(row), toStorage(value), d->stored);
}

void MemTable::setInteger(int row, int fieldIndex, qint64 value)
{
    d->columns[size_t(fieldIndex)].setInteger(stored(row), value, d->stored);
}

void MemTable::setReal(int row, int fieldIndex, double value)
{
    d->columns[size_t(fieldIndex)].setReal(stored(row), value, d->stored);
}

void MemTable::setText(int row, int fieldIndex, const QString &value)
{
    d->columns[size_t(fieldIndex)].setText(stored(row), value, d->stored);
}

void MemTable::setUtf8(int row, int fieldIndex, const char *utf8, qsizetype size)
{
    d->columns[size_t(fieldIndex)].setUtf8(stored(row), utf8, size, d->stored);
}

void MemTable::remove(int row)
{
    if (d->order.empty() && d->rows < kOrderKeptFrom) {
        for (Column &c : d->columns)
            c.erase(row);
        --d->stored;
    } else {
        // Left where it is stored, out of the order; a sort or filter
        // drops it.
        d->keepOrder();
        d->order.erase(d->order.begin() + row);
    }
    --d->rows;
}

void MemTable::clear()
{
    for (Column &c : d->columns)
        c = Column();
    d->rows = d->stored = 0;
    d->order = {};
}

void MemTable::reserve(int rows)
{
    d->reserved = rows;
    for (Column &c : d->columns)
        c.reserve(rows);
    if (!d->order.empty())
        d->order.reserve(size_t(rows));
}

void MemTable::keepOrderApart()
{
    if (d->rows >= kOrderKeptFrom)
        d->keepOrder();
}

void MemTable::sort(const SortKeys &keys, const std::function<void()> &breathe)
{
    const QVector<ResolvedKey> resolved = resolve(*this, keys);
    const int n = count();
    if (n < 2 && d->order.empty())
        return;
    // Each key compared where its values lie: texts by their rank among the
    // column's distinct texts, numbers as numbers; other keys as values.
    struct Key
    {
        const Column *column;
        bool descending;
        ValueType type;
        std::vector<int> rank; // by text code, for a column of texts
    };
    std::vector<Key> sortKeys;
    // Whether every key is a column of texts (or of NULLs alone), compared
    // by rank: such rows are sorted by counting, key by key.
    bool byRanks = true;
    for (const ResolvedKey &k : resolved) {
        Key key{&d->columns[size_t(k.index)], k.descending, k.type, {}};
        const Column::Kind kind = key.column->kind;
        byRanks = byRanks && k.type == ValueType::Auto && (kind == Column::Kind::Text || kind == Column::Kind::Empty);
        if (k.type == ValueType::Auto && kind == Column::Kind::Text) {
            const QVector<QString> &texts = key.column->texts;
            std::vector<int> byText(size_t(texts.size()));
            std::iota(byText.begin(), byText.end(), 0);
            std::stable_sort(byText.begin(), byText.end(),
                             [&texts](int a, int b) { return compareText(texts.at(a), texts.at(b)) < 0; });
            key.rank.assign(size_t(texts.size()), 0);
            for (size_t i = 0; i < byText.size(); ++i)
                key.rank[size_t(byText[i])] =
                    i > 0 && compareText(texts.at(byText[i - 1]), texts.at(byText[i])) == 0
                        ? key.rank[size_t(byText[i - 1])]
                        : int(i);
        }
        sortKeys.push_back(std::move(key));
    }
    const auto compareKey = [](const Key &k, int a, int b) -> int {
        const Column &c = *k.column;
        if (k.type == ValueType::Auto) {
            switch (c.kind) {
            case Column::Kind::Empty:
                return 0;
            case Column::Kind::Integer:
                if (c.nulls[size_t(a)] || c.nulls[size_t(b)])
                    return cmp(!c.nulls[size_t(a)], !c.nulls[size_t(b)]);
                return cmp(c.integers[size_t(a)], c.integers[size_t(b)]);
            case Column::Kind::Real:
                if (c.nulls[size_t(a)] || c.nulls[size_t(b)])
                    return cmp(!c.nulls[size_t(a)], !c.nulls[size_t(b)]);
                return cmp(c.reals[size_t(a)], c.reals[size_t(b)]);
            case Column::Kind::Text: {
                const quint32 ca = c.codes[size_t(a)], cb = c.codes[size_t(b)];
                if (ca == cb)
                    return 0;
                if (ca == kNullCode || cb == kNullCode)
                    return ca == kNullCode ? -1 : 1;
                return cmp(k.rank[ca], k.rank[cb]);
            }
            case Column::Kind::Mixed:
                break;
            }
        }
        return compareValues(c.get(a), c.get(b), k.type);
    };
    const auto before = [&](int a, int b) {
        for (const Key &k : sortKeys) {
            const int c = compareKey(k, a, b);
            if (c != 0)
                return (k.descending ? -c : c) < 0;
        }
        return false;
    };
    // The stored rows in the table's order, sorted; each step of the sort
    // goes over at most this many before a breath.
    constexpr int kStep = 32768;
    int sinceBreath = 0;
    const auto stepped = [&] {
        if (breathe && ++sinceBreath == kStep) {
            sinceBreath = 0;
            breathe();
        }
    };
    std::vector<int> order = d->storedRows();
    std::vector<int> other(order.size());
    if (byRanks) {
        // A stable counting sort on each key, the last key first: the rows
        // come out as a stable sort on all the keys together puts them.
        for (auto k = sortKeys.rbegin(); k != sortKeys.rend(); ++k) {
            if (k->column->kind != Column::Kind::Text)
                continue; // NULL in every row: no order
            const std::vector<quint32> &codes = k->column->codes;
            const size_t buckets = k->rank.size() + 1;
            const bool descending = k->descending;
            const std::vector<int> &rank = k->rank;
            // NULL first, then by rank (the other way round when descending).
            const auto bucketOf = [&](int row) {
                const quint32 code = codes[size_t(row)];
                const size_t b = code == kNullCode ? 0 : size_t(rank[code]) + 1;
                return descending ? buckets - 1 - b : b;
            };
            std::vector<int> starts(buckets + 1, 0);
            for (int row : order) {
                ++starts[bucketOf(row) + 1];
                stepped();
            }
            std::partial_sum(starts.begin(), starts.end(), starts.begin());
            for (int row : order) {
                other[size_t(starts[bucketOf(row)]++)] = row;
                stepped();
            }
            order.swap(other);
        }
    } else {
        // Runs sorted one by one, then merged two by two; a merge takes the
        // earlier run's row of two alike.
        for (int from = 0; from < n; from += kStep) {
            std::stable_sort(order.begin() + from, order.begin() + std::min(n, from + kStep), before);
            if (breathe)
                breathe();
        }
        for (int width = kStep; width < n; width *= 2) {
            for (int lo = 0; lo < n; lo += 2 * width) {
                const int mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
                int a = lo, b = mid, out = lo;
                while (a < mid && b < hi) {
                    other[size_t(out++)] = before(order[size_t(b)], order[size_t(a)]) ? order[size_t(b++)]
                                                                                      : order[size_t(a++)];
                    stepped();
                }
                std::copy(order.begin() + a, order.begin() + mid, other.begin() + out);
                std::copy(order.begin() + b, order.begin() + hi, other.begin() + out + (mid - a));
            }
            order.swap(other);
        }
    }
    other = {};
    d->storeOnly(order, breathe);
}

int MemTable::find(const SortKeys &keys, const QVariantList &values, int from) const
{
    const QVector<ResolvedKey> resolved = resolve(*this, keys);
    for (int i = qMax(0, from); i < count(); ++i)
        if (compareToValues(*this, i, resolved, values) == 0)
            return i;
    return -1;
}

int MemTable::lowerBound(const SortKeys &keys, const QVariantList &values) const
{
    const QVector<ResolvedKey> resolved = resolve(*this, keys);
    int lo = 0, hi = count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (compareToValues(*this, mid, resolved, values) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int MemTable::findInteger(int fieldIndex, qint64 value, int from) const
{
    const Column &c = d->columns[size_t(fieldIndex)];
    const int n = count();
    if (c.kind == Column::Kind::Integer && !d->order.empty()) {
        for (int row = std::max(0, from); row < n; ++row) {
            const size_t at = size_t(d->order[size_t(row)]);
            if (c.integers[at] == value && !c.nulls[at])
                return row;
        }
        return -1;
    }
    if (c.kind == Column::Kind::Integer) {
        // Where the numbers lie, without a value made of each.
        for (int row = std::max(0, from); row < n; ++row)
            if (c.integers[size_t(row)] == value && !c.nulls[size_t(row)])
                return row;
        return -1;
    }
    for (int row = std::max(0, from); row < n; ++row)
        if (!isNullAt(row, fieldIndex) && integerAt(row, fieldIndex) == value)
            return row;
    return -1;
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
    QVariantList wanted;
    for (const QVariant &v : values)
        wanted << toStorage(v);
    const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < count(); ++row) {
        bool match = true;
        for (int k = 0; k < at.size() && k < wanted.size() && match; ++k) {
            const QVariant have = valueAt(row, at[k]);
            const QVariant &want = wanted[k];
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

MemTable MemTable::filtered(const std::function<bool(const Row &)> &keep) const
{
    std::vector<int> kept;
    for (int r = 0; r < count(); ++r)
        if (keep(at(r)))
            kept.push_back(stored(r));
    MemTable out(*this);
    for (Column &c : out.d->columns)
        c.select(kept);
    out.d->rows = out.d->stored = int(kept.size());
    out.d->order = {};
    return out;
}

int MemTable::removeIf(const std::function<bool(const Row &)> &drop)
{
    std::vector<int> kept;
    for (int r = 0; r < count(); ++r)
        if (!drop(at(r)))
            kept.push_back(stored(r));
    const int removed = count() - int(kept.size());
    if (removed > 0) {
        for (Column &c : d->columns)
            c.select(kept);
        d->rows = d->stored = int(kept.size());
        d->order = {};
    }
    return removed;
}

} // namespace db
