#pragma once

#include "platform/db/MemTable.h"

#include <QAbstractTableModel>
#include <functional>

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
    // Plain display text of a record; the field's text when not set.
    std::function<QString(const Record &)> format;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Rich-text cell: the display text is `markup` (or rowMarkup's result)
    // with %1 replaced by the escaped plain text, line breaks as <br>. User
    // text never reaches the markup unescaped.
    bool html = false;
    QString markup = QStringLiteral("%1");
    std::function<QString(const Record &)> rowMarkup;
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
    };

    explicit RecordTableModel(QObject *parent = nullptr);

    void setColumns(const QVector<GridColumn> &columns);
    const QVector<GridColumn> &columns() const { return m_columns; }
    int columnOf(const QString &field) const;

    void setTable(const MemTable &table);
    void setRecords(const RecordSet &records);
    const MemTable &table() const { return m_table; }
    const Record &record(int row) const { return m_table.at(row); }

    int appendRecord(const Record &record);
    void updateRecord(int row, const Record &record);
    void removeRecordAt(int row);
    void sortBy(const SortKeys &keys);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString plainText(int column, const Record &r) const;
    const QVariant &fieldValue(int column, const Record &r) const;
    void findFields();

    QVector<GridColumn> m_columns;
    MemTable m_table;
    // Each column's field by its position in the table's records (every
    // record of a table has the table's fields in order); -1 when absent.
    QVector<int> m_fieldAt;
};

} // namespace db
