#pragma once

#include "platform/db/MemTable.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/ViewReadState.h"

#include <QDate>

#include <QWidget>
#include "platform/ui/ShownFor.h"

class QComboBox;
namespace ui {
class DateEdit;
}
class QLabel;
class QPlainTextEdit;
class QTableView;
class QToolButton;
class QVBoxLayout;
class TFieldSource;
class TKVAcctDM;
namespace db { class RecordTableModel; struct GridColumn; }

// What the list views of time logs and expenses have in common: the header
// of links, the From/Thru dates with their calendar buttons, the filter text
// and sort list, and the grid of item, subtotal and total rows with its keys.
// A view supplies the rows and the actions.
class TItemListView : public QWidget
{
    Q_OBJECT
public:
    struct Setup
    {
        QString title;
        QStringList anchors; // in header order, "close" excepted
        int helpContext = 0;
        int criteriaHeight = 100;
        bool f4OutsideGrid = false;   // F4 edits while the focus is outside the grid
        bool hintsOnlyInGrid = true;  // hints show only while the grid has the focus
        QString editHint;
    };

    // Grid rows are numbered as the user sees them: 1 is the first row
    // under the header; RowCount() counts the header too.
    int RowCount() const;
    int SelectedRow() const;
    void SelectRow(int row);
    QString CellText(int row, int col) const;
    QVariant CellValue(int row, int col) const;
    int RowKind(int row) const;
    int RowId(int row) const;

    // The reads of the view's rows so far (a reload, a refresh): a date
    // left as it was reads nothing again.
    int ReadCount() const { return m_reads; }

    void AdvPanel1AnchorClick(const QString &anchor);
    QString AdvPanel1AnchorHint(const QString &anchor) const;

    QLabel *AdvPanel1;
    QLabel *HTMLabel1;
    ui::DateEdit *FromDateEdit;
    QToolButton *FromDateBtn;
    ui::DateEdit *ThruDateEdit;
    QToolButton *ThruDateBtn;
    QPlainTextEdit *FilterMemo;
    QComboBox *SortByComboBox;
    QTableView *DataGrid;

    ~TItemListView() override;

protected:
    TItemListView(TKVAcctDM &kvacct, Setup setup, QWidget *parent);

    // The rows kept while a refresh fills the grid: rows of the view's own
    // (totals, blank lines) with their cells, and rows shown from the
    // view's data (see showItem), which keep no cells of their own.
    struct Rows
    {
        db::MemTable table;  // the own rows' cells, fields C0, C1, ...
        db::MemTable source; // the data item rows are shown from
        QVector<qint32> map; // each grid row from 0: a source row, or -(own row + 1)
        int counter = 0;     // last row written
        int lastItemRow = 0; // last item row written, 0 for none
        // Moves to the next row, an own one, and returns it.
        int next();
        // Moves to the next row, which shows row `sourceRow` of `source`
        // through the columns' sourceValue, and returns it.
        int nextItem(int sourceRow);
        // A cell of an own row.
        void set(int row, int col, const QVariant &value);
    };

    // Columns 0 (the indicator) up to the last hidden one. Columns from
    // `firstHidden` on are hidden; `kindCol` holds the row kind, `idCol` the id.
    void setColumns(const QVector<db::GridColumn> &columns, const QVector<int> &widths, int firstHidden,
                    int kindCol, int idCol);
    Rows emptyRows() const;
    // A read of the view's rows begins: the hourglass from now on, the rows
    // shown let go (the grid keeps its picture until the new ones show),
    // and the event loop run as the rows come in (breathe), every few
    // hundredths of a second, so that the windows paint meanwhile.
    class Reading
    {
    public:
        explicit Reading(TItemListView &view);
        ~Reading();
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;
        std::function<void()> breather() { return m_load.breather(); }

    private:
        TItemListView &m_view;
        ui::BusyLoad m_load;
        ui::ViewReadState::Reading m_reading;
    };
    // Whether rows are being read (a change reported meanwhile is read
    // with them).
    bool reading() const { return m_readState->reading(); }
    // Puts the rows into the grid and selects the last item row.
    void showRows(Rows rows);
    void setDescriptionHeader(int col, const QString &title);
    // Binds the two date edits to the header fields, typed under `editMask`.
    void bindDates(TFieldSource *hdr, const QString &editMask);
    // The criteria panel's layout, for a view's own controls under the sort list.
    QVBoxLayout *criteriaExtras() const { return m_extras; }
    // A single-line-per-row check box or similar gets the view's key handling.
    void watchKeys(QWidget *w);

    // The view's operations.
    virtual void Reload() = 0;
    virtual void NewItem() = 0;
    virtual void EditSelected() = 0;
    virtual void DeleteSelected() = 0;
    virtual void ShowFilterDialog() = 0;
    virtual void ExportItems() = 0;
    virtual void PrintItems() {}
    virtual void SortChanged(int index) = 0;
    // The company's currencies changed: the rows shown as a read now would
    // show them (the converted amounts, their texts, the totals). Read
    // again unless the view can make them from what it holds.
    virtual void ShowForCurrencies() { Reload(); }
    void OpenUnbilledRecap();
    // Makes the screen registered under `className`, runs `call` on it and
    // frees it; tells the user when the screen is not part of the program.
    bool runScreen(const QString &className, const QString &caption, const std::function<void(QObject *)> &call);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The tables the view's rows are read from: a date left as it was
    // reads again when one of them was written since the read, and so does
    // the view brought to the front or its window activated.
    void watchTables(const QStringList &tables);
    // Whether a table the view reads was written since its read.
    bool dataChanged() const { return m_datesShown.dataChanged(); }
    // A write of the view's own (`write`) put in place without a read: true
    // when it was the only write to the tables since the read (see
    // ui::ShownFor::tookWrite).
    bool tookWrite(const db::WriteSpan &write) { return m_datesShown.tookWrite(write); }

    // Remembers the selected row, runs `action`, reloads (unless the view
    // was told of every change the action made) and selects the remembered
    // row again when the grid still has it, or, where an item has left it
    // and a total or blank row stands there now, the item nearest to it.
    void keepingRow(const std::function<void()> &action, bool reload = true);

    TKVAcctDM &m_kvacct;
    db::RecordTableModel *m_model;
    int m_kindCol = 0;
    int m_idCol = 0;

private:
    bool gridKey(int key);
    bool formKey(QObject *watched, QKeyEvent *event);
    void stepDate(ui::DateEdit *edit, int days);
    void pickDate(ui::DateEdit *edit);
    void gridEntered(bool entered);
    // Follows a change of the company's currencies on the dates, filter and
    // row shown; one told of during a read follows after it.
    void currenciesChanged();

    // The dates of the rows shown, or none before the first read.
    void datesEntered();
    ui::ShownFor m_datesShown;
    int m_reads = 0;
    ui::ViewReadState *m_readState;

    Setup m_setup;
    QVBoxLayout *m_extras;
    bool m_shown = false;
    bool m_gridFocused = false;
};
