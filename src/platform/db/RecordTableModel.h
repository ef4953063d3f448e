#pragma once

#include "platform/db/MemTable.h"

#include <QAbstractTableModel>
#include <functional>
#include <limits>

namespace db {

// One column of a grid over records.
struct GridColumn
{
    GridColumn() = default;
    GridColumn(QString field, QString title, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
        : field(std::move(field)), title(std::move(title)), alignment(alignment)
    {
    }

    QString field;
    QString title;
    // Plain display text of a row; the field's text when not set. Called
    // for the cells drawn (and exported), never for every row up front.
    std::function<QString(const Row &)> format;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Rich-text cell: the display text is `markup` (or rowMarkup's result)
    // with %1 replaced by the escaped plain text, line breaks as <br>. User
    // text never reaches the markup unescaped.
    bool html = false;
    QString markup = QStringLiteral("%1");
    std::function<QString(const Row &)> rowMarkup;
    // The value of a row of the model's source table in this column (see
    // RecordTableModel::setRows); its text is what the cell shows.
    std::function<QVariant(const Row &)> sourceValue;
    // The number a figure of such a row stands for where its text shows it
    // rounded (hours kept with more decimals than shown), for an export that
    // writes the number as it is stored.
    std::function<double(const Row &)> sourceNumber;
    // The same for the rows of the model's own table: the field that holds
    // it, where a row has one (a NULL there means the text is all there is).
    QString numberField;
};

// User text made safe for a rich-text cell.
QString htmlEscaped(const QString &plainText);
// `markup` with %1, %2, ... filled with the escaped texts.
QString htmlCell(const QString &markup, const QStringList &plainTexts);

// A grid model over a record set held as a MemTable.
class RecordTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        HtmlRole = Qt::UserRole + 1, // bool: the display text is rich text
        PlainTextRole,               // the cell's text without markup (for export)
        FieldRole,                   // the column's field name
        NumberRole,                  // double: a figure's stored number (GridColumn::sourceNumber, numberField)
    };

    explicit RecordTableModel(QObject *parent = nullptr);

    static constexpr qint32 Gone = std::numeric_limits<qint32>::min();

    void setColumns(const QVector<GridColumn> &columns);
    const QVector<GridColumn> &columns() const { return m_columns; }
    int columnOf(const QString &field) const;

    void setTable(const MemTable &table);
    void setRecords(const RecordSet &records);
    // Rows taken from a second table, formatted from it when drawn rather
    // than copied: `map` gives each row of the model, in order, either a
    // row of `source` (>= 0), shown through the columns' sourceValue (and
    // their markup), or a row of `table` (-1 for row 0, -2 for row 1, ...),
    // shown as setTable shows it. The source is a copy that shares its
    // data with the caller's table until either changes.
    void setRows(const MemTable &table, const MemTable &source, QVector<qint32> map);
    const MemTable &table() const { return m_table; }
    // The model's own row for a row of the model (every row unless setRows
    // mapped some to the source).
    Row record(int row) const { return m_table.at(m_mapped ? -m_map.at(row) - 1 : row); }
    // The row of the source a row of the model shows; negative for an own
    // row (and every row while none is mapped).
    int sourceRow(int row) const { return m_mapped ? m_map.at(row) : -1; }
    // The row of the model that shows row `source` of the source, -1 for
    // none; for a model whose rows show the source's rows in their order
    // (a search by halves), with a few own rows between them.
    int rowShowing(int source) const;
    void setColumnTitle(int column, const QString &title);

    // A few rows among those setRows gave changed, the others kept as they
    // are shown (their heights, the selection, the place scrolled to).
    // `change` changes the source the model shares with `shared` (a record
    // saved elsewhere put in its place), the model letting go of its copy
    // meanwhile, so that the change is made in place rather than on a copy
    // of every row; the model then shares `shared` again. No row is drawn
    // in between: replaceRows follows at once.
    void changeSource(const MemTable &shared, const std::function<void()> &change);
    // The source's row `removed` went (-1: none) and then row `inserted`
    // came (-1: none), the rows after each moving up or down by one.
    struct SourceMove
    {
        int removed = -1;
        int inserted = -1;
    };
    // Rows `row` to `row + count - 1` give way to `entries`, numbered as
    // setRows numbers them, the own rows among them being rows of `own`;
    // every other row showing a source row shows that row where `move`
    // put it (only a row replaced may show the row removed). The rows the
    // old and the new have alike at either end stay as they are.
    void replaceRows(int row, int count, const QVector<qint32> &entries, const MemTable &own, SourceMove move);
    // A cell of an own row (a total) changed.
    void setOwnValue(int row, int column, const QVariant &value);
    // The source's row shown at `row` changed where it lies: drawn again.
    void sourceRowChanged(int row);

    int appendRecord(const Record &record);
    void updateRecord(int row, const Record &record);
    void removeRecordAt(int row);
    void sortBy(const SortKeys &keys);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString plainText(int column, const Row &r) const;
    QVariant sourceData(const GridColumn &c, const Row &r, int role) const;
    QVariant fieldValue(int column, const Row &r) const;
    void findFields();

    QVector<GridColumn> m_columns;
    MemTable m_table;
    MemTable m_source;
    QVector<qint32> m_map;
    bool m_mapped = false;
    // Each column's field by its position in the table's fields; -1 when
    // absent.
    QVector<int> m_fieldAt;
};

} // namespace db
