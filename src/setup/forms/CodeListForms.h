#pragma once

#include "setup/SetupDM.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QLabel;
class QTableWidget;

// The spreadsheet-like editors of the short code tables: every grid row is
// one table row (its key in a hidden last column), typed in place and saved
// all at once, in one transaction: the rows typed into since loading, and
// none while another user has changed one of those since (that row is then
// shown as stored and named); deletes go through the data module, which
// refuses codes still in use, and take only their own row off the sheet.
// Grid rows count from 0 here; the header is the grid's own, and column 0 is
// the rows' fixed margin.
class TCodeListForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int InitialRows = 1000;

    enum class CellKind { Text, Rate, Flag };
    struct Column
    {
        QString heading;
        QString field;
        int width;
        CellKind kind = CellKind::Text;
    };
    struct Layout
    {
        QString objectName;
        QString caption;
        int helpContext;
        QString table; // component name in TSetupDM
        QVector<Column> columns;
        // Anchor and text of each header link.
        QVector<QPair<QString, QString>> links;
        QString report;      // list report's class name; empty for none
        int descrColumn = 1; // the grid column that names the row
        // A row is empty only when every data column is (not the name alone).
        bool emptyWhenAllBlank = false;
        std::function<void(TSetupDM &, qint64, const QString &)> deleteRow;
        QString rowNoun; // how a message names one row: "Task code"
    };

    ~TCodeListForm() override;

    QLabel *AdvPanel1;
    QLabel *HTMLabel1;
    QTableWidget *DataGrid;

    bool changed() const { return m_changed; }
    TSetupDM &setup() { return *m_setup; }
    // The hidden key column.
    int idColumn() const;
    QString cellText(int row, int col) const;
    void setCellText(int row, int col, const QString &text);

    void AdvPanel1AnchorClick(const QString &anchor);
    void HTMLabel1AnchorClick();
    void NewRow();
    void DeleteCurrentRow();
    void SaveGrid();
    void PrintList();
    void LoadGrid();
    // Leaving a cell: false (after the message) when its text may not stay.
    bool DataGridCellChanging(int row, int col);

protected:
    TCodeListForm(const SetupContext &context, Layout layout, QWidget *parent);
    void reject() override;

private:
    SetupTable &table() const;
    bool rowIsEmpty(int row) const;
    // The values a sheet row stores, by field.
    Record rowValues(int row) const;
    // Throws the refusal of the first rate cell of the sheet that holds no
    // rate it can store, that cell made current.
    void refuseRates();
    // Whether the row differs from the table row it was loaded from.
    bool rowChangedSinceLoading(int row, qint64 id) const;
    void showRow(int row, const Record &rec);
    void storeRow(int row);
    void DataGridCellsChanged(int row, int col);

    std::unique_ptr<TSetupDM> m_setup;
    Layout m_layout;
    // Each table row as the sheet was loaded with it, by key: a save writes
    // only the rows changed since, and only while no one else changed them.
    QHash<qint64, Record> m_loaded;
    bool m_changed = false;
    bool m_loading = false;
    bool m_reverting = false;
    bool m_closing = false;
};

class TSetupTaskCodesForm : public TCodeListForm
{
    Q_OBJECT
public:
    explicit TSetupTaskCodesForm(const SetupContext &context, QWidget *parent = nullptr);
};

class TSetupExpenseCodesForm : public TCodeListForm
{
    Q_OBJECT
public:
    explicit TSetupExpenseCodesForm(const SetupContext &context, QWidget *parent = nullptr);
};

class TSetupCltTypesForm : public TCodeListForm
{
    Q_OBJECT
public:
    explicit TSetupCltTypesForm(const SetupContext &context, QWidget *parent = nullptr);
};

// Bank accounts of a company that keeps one currency.
class TSetupBankAcctsForm : public TCodeListForm
{
    Q_OBJECT
public:
    explicit TSetupBankAcctsForm(const SetupContext &context, QWidget *parent = nullptr);
};

class TSetupInvTypesForm : public TCodeListForm
{
    Q_OBJECT
public:
    explicit TSetupInvTypesForm(const SetupContext &context, QWidget *parent = nullptr);
};
