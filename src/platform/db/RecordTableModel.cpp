/*
 * A Qt table model that shows rows of a MemTable through a list of GridColumns, with an optional
 * map that interleaves rows of a second source table with the model's own rows. setTable and
 * setRecords show the own table directly, while setRows switches to mapped mode, where each row of
 * m_map is either a source row number (>= 0) or an own row encoded as -(index + 1). Mapped mode is
 * kept up to date by changeSource followed by replaceRows, plus setOwnValue and sourceRowChanged.
 * The append, update, remove and sort calls assert unmapped mode. Every call that replaces the
 * columns or the own table recomputes m_fieldAt through findFields.
 */
#include "platform/db/RecordTableModel.h"

#include <algorithm>

namespace db {

QString htmlEscaped(const QString &plainText)
{
    QString s = plainText.toHtmlEscaped();
    // "\r\n" is replaced before a lone '\n', so a Windows line end becomes one <br> and not a
    // stray '\r' followed by <br>.
    s.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    s.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return s;
}

QString htmlCell(const QString &markup, const QStringList &plainTexts)
{
    // One pass over the markup, so that a "%2" inside the first text is not
    // taken for a place holder.
    QString out;
    for (int i = 0; i < markup.size(); ++i) {
        const QChar c = markup[i];
        // The digits after '%' are read as one number, so "%12" means the twelfth text. A number
        // of 0 or past the list is not a place holder, and the '%' and its digits are copied as
        // they stand.
        if (c == QLatin1Char('%') && i + 1 < markup.size() && markup[i + 1].isDigit()) {
            int j = i + 1;
            int n = 0;
            while (j < markup.size() && markup[j].isDigit())
                n = n * 10 + markup[j++].digitValue();
            if (n >= 1 && n <= plainTexts.size()) {
                out += htmlEscaped(plainTexts[n - 1]);
                // The loop's ++i then lands on the first character after the digits.
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

RecordTableModel::RecordTableModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void RecordTableModel::setColumns(const QVector<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    findFields();
    endResetModel();
}

// Must run whenever m_columns or m_table changes, since data() and setOwnValue look fields up only
// through m_fieldAt.
void RecordTableModel::findFields()
{
    m_fieldAt.clear();
    for (const GridColumn &c : m_columns)
        m_fieldAt.append(m_table.fieldIndex(c.field));
}

// A column without a field, or a row shorter than the field index, gives a null QVariant rather
// than reading out of range.
QVariant RecordTableModel::fieldValue(int column, const Row &r) const
{
    const int at = m_fieldAt.value(column, -1);
    return at >= 0 && at < r.count() ? r.value(at) : QVariant();
}

int RecordTableModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void RecordTableModel::setTable(const MemTable &table)
{
    beginResetModel();
    m_table = table;
    // Plain mode: the source and the map are dropped, so every row is an own row and rowCount is
    // the table's count.
    m_source = MemTable();
    m_map.clear();
    m_mapped = false;
    findFields();
    endResetModel();
}

void RecordTableModel::setRows(const MemTable &table, const MemTable &source, QVector<qint32> map)
{
    beginResetModel();
    m_table = table;
    m_source = source;
    m_map = std::move(map);
    m_mapped = true;
    findFields();
    endResetModel();
}

void RecordTableModel::setColumnTitle(int column, const QString &title)
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].title == title)
        return;
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void RecordTableModel::changeSource(const MemTable &shared, const std::function<void()> &change)
{
    // The model's own copy of the source is emptied while `change` runs. If `change` throws, the
    // copy is set back to `shared` before rethrowing, so the model never stays without a source.
    Q_ASSERT(m_mapped);
    m_source = MemTable();
    try {
        change();
    } catch (...) {
        m_source = shared;
        throw;
    }
    m_source = shared;
}

int RecordTableModel::rowShowing(int source) const
{
    if (!m_mapped || source < 0)
        return -1;
    // A binary search over the source entries only. From `mid` it walks left past own rows
    // (negative entries, Gone included) to the nearest source entry. For example, with map
    // [0,-1,1,2] and source 2: mid=1 walks to 0, and 0<2 gives lo=2; mid=2 has 1<2, so lo=3; mid=3
    // matches and returns 3.
    int lo = 0, hi = int(m_map.size()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        int at = mid;
        while (at >= lo && m_map.at(at) < 0)
            --at;
        if (at < lo) {
            lo = mid + 1; // own rows from lo to mid
        } else if (m_map.at(at) == source) {
            return at;
        } else if (m_map.at(at) < source) {
            lo = mid + 1;
        } else {
            // The walk-left entry `at` is too big, so nothing from `at` to `mid` can match.
            hi = at - 1;
        }
    }
    return -1;
}

void RecordTableModel::replaceRows(int row, int count, const QVector<qint32> &entries, const MemTable &own,
                                   SourceMove move)
{
    Q_ASSERT(m_mapped && row >= 0 && row + count <= m_map.size());
    // Every row shown from the source follows the move: a plain pass over
    // the numbers, as a view of years shows a million of them.
    const qint32 removed = move.removed;
    // With no removal or insertion the bound is the largest qint32, so no entry shifts. For
    // example, with removed=2 and inserted=5: 3 becomes 2, 6 becomes 5 and then 6, 1 stays, and 2
    // becomes Gone.
    const qint32 afterRemoved = move.removed >= 0 ? move.removed : std::numeric_limits<qint32>::max();
    const qint32 fromInserted = move.inserted >= 0 ? move.inserted : std::numeric_limits<qint32>::max();
    for (qint32 &e : m_map) {
        const qint32 x = e;
        qint32 y = x - qint32(x > afterRemoved);
        y += qint32(y >= fromInserted);
        // Own rows (negative) keep their numbers. The move is applied before the trimming below,
        // so `alike` compares old entries already in the new numbering with `entries`.
        e = x < 0 ? x : (x == removed ? Gone : y);
    }
    // An own row of the model's and one of `own` alike in every cell.
    const auto alike = [&](qint32 mine, qint32 theirs) {
        // Source entries, and any pair involving a Gone row, match only by equal numbers. Two own
        // rows match only if their tables have the same field count and every cell is equal.
        if (mine >= 0 || theirs >= 0 || mine == Gone)
            return mine == theirs;
        const int a = -mine - 1, b = -theirs - 1;
        const int fields = int(m_table.fields().size());
        if (fields != int(own.fields().size()))
            return false;
        for (int f = 0; f < fields; ++f)
            if (m_table.valueAt(a, f) != own.valueAt(b, f))
                return false;
        return true;
    };
    const int added = int(entries.size());
    int head = 0;
    while (head < count && head < added && alike(m_map.at(row + head), entries.at(head)))
        ++head;
    int tail = 0;
    // The tail is bounded by what the head left, so a shared prefix and suffix never overlap.
    while (tail < count - head && tail < added - head
           && alike(m_map.at(row + count - 1 - tail), entries.at(added - 1 - tail)))
        ++tail;
    QVector<qint32> middle;
    for (int i = head; i < added - tail; ++i) {
        qint32 e = entries.at(i);
        // A new own row is copied into m_table and renumbered by the index append returns, so that
        // the map refers to the model's own table.
        if (e < 0)
            e = -(m_table.append(own.at(-e - 1).toRecord()) + 1);
        middle.append(e);
    }
    const int first = row + head;
    const int gone = count - head - tail;
    // For example, count 5 and 3 entries with head 1 and tail 1 give gone 3 and one middle entry:
    // one row changes in place and two rows are removed after it.
    const int shared = std::min(gone, int(middle.size()));
    // Rows that stay in number change in place; the rest come or go.
    for (int i = 0; i < shared; ++i)
        m_map[first + i] = middle.at(i);
    if (shared > 0)
        emit dataChanged(index(first, 0), index(first + shared - 1, qMax(0, columnCount() - 1)));
    if (gone > shared) {
        beginRemoveRows(QModelIndex(), first + shared, first + gone - 1);
        m_map.remove(first + shared, gone - shared);
        endRemoveRows();
    } else if (middle.size() > shared) {
        const int more = int(middle.size()) - shared;
        beginInsertRows(QModelIndex(), first + shared, first + shared + more - 1);
        // Placeholders are inserted and then filled, between beginInsertRows and endInsertRows, so
        // views see the new rows only once they hold their entries.
        m_map.insert(first + shared, more, 0);
        for (int i = 0; i < more; ++i)
            m_map[first + shared + i] = middle.at(shared + i);
        endInsertRows();
    }
}

void RecordTableModel::setOwnValue(int row, int column, const QVariant &value)
{
    const int own = m_mapped ? -m_map.at(row) - 1 : row;
    const int field = m_fieldAt.value(column, -1);
    // A row showing a source row decodes to a negative own index and is ignored, as is a column
    // without a field.
    if (own < 0 || field < 0)
        return;
    m_table.setValue(own, field, value);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

void RecordTableModel::sourceRowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
}

void RecordTableModel::setRecords(const RecordSet &records)
{
    setTable(MemTable::fromRecords(records));
}

int RecordTableModel::appendRecord(const Record &record)
{
    Q_ASSERT(!m_mapped);
    const int row = m_table.count();
    beginInsertRows(QModelIndex(), row, row);
    // A table without fields takes its fields from the first record, and m_fieldAt is rebuilt so
    // that the columns find them.
    if (m_table.fields().isEmpty()) {
        m_table = MemTable(record.fieldNames());
        findFields();
    }
    m_table.append(record);
    endInsertRows();
    return row;
}

void RecordTableModel::updateRecord(int row, const Record &record)
{
    Q_ASSERT(!m_mapped);
    m_table.update(row, record);
    emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
}

void RecordTableModel::removeRecordAt(int row)
{
    Q_ASSERT(!m_mapped);
    beginRemoveRows(QModelIndex(), row, row);
    m_table.remove(row);
    endRemoveRows();
}

void RecordTableModel::sortBy(const SortKeys &keys)
{
    Q_ASSERT(!m_mapped);
    emit layoutAboutToBeChanged();
    m_table.sort(keys);
    emit layoutChanged();
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat: any valid parent has no rows or columns.
    return parent.isValid() ? 0 : (m_mapped ? int(m_map.size()) : m_table.count());
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString RecordTableModel::plainText(int column, const Row &r) const
{
    const GridColumn &c = m_columns[column];
    // A column's `format` takes precedence over the field's text.
    if (c.format)
        return c.format(r);
    const int at = m_fieldAt.value(column, -1);
    return at >= 0 && at < r.count() ? r.text(at) : QString();
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return QVariant();
    const GridColumn &c = m_columns[index.column()];
    // Source rows are formatted by the column's sourceValue on each request. Own rows take the
    // branches below.
    if (m_mapped && m_map.at(index.row()) >= 0)
        return sourceData(c, Row(&m_source, m_map.at(index.row())), role);
    const Row r = record(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (c.html)
            return htmlCell(c.rowMarkup ? c.rowMarkup(r) : c.markup, {plainText(index.column(), r)});
        return plainText(index.column(), r);
    case Qt::EditRole:
        return fieldValue(index.column(), r);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    case HtmlRole:
        return c.html;
    case PlainTextRole:
        return plainText(index.column(), r);
    case FieldRole:
        return c.field;
    case NumberRole:
        // A NULL in numberField gives no number, so an export falls back to the text.
        return c.numberField.isEmpty() || r.isNull(c.numberField) ? QVariant() : QVariant(r.real(c.numberField));
    default:
        return QVariant();
    }
}

QVariant RecordTableModel::sourceData(const GridColumn &c, const Row &r, int role) const
{
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = c.sourceValue ? c.sourceValue(r).toString() : QString();
        // Source rows use only the column's fixed markup; rowMarkup and format are not applied to
        // them.
        return c.html ? htmlCell(c.markup, {text}) : text;
    }
    case Qt::EditRole:
        return c.sourceValue ? c.sourceValue(r) : QVariant();
    case PlainTextRole:
        return c.sourceValue ? c.sourceValue(r).toString() : QString();
    case NumberRole:
        return c.sourceNumber ? QVariant(c.sourceNumber(r)) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    case HtmlRole:
        return c.html;
    case FieldRole:
        return c.field;
    default:
        return QVariant();
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole)
            return m_columns[section].title;
        if (role == FieldRole)
            return m_columns[section].field;
    }
    // Vertical headers and other roles fall back to QAbstractTableModel's defaults.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace db
