#pragma once

#include "platform/core/Money.h"
#include "platform/print/PrintObject.h"
#include "views/BillingsLayout.h"

#include <QWidget>
#include "platform/ui/ShownFor.h"

namespace ui {
class DateEdit;
}
class QLabel;
class QTableView;
class QToolButton;
class TFieldSource;
class TKVAcctDM;
class TParamsDM;
class TSalesDM;
class TViewReads;
namespace db { class RecordTableModel; }

// The billings windows: billed time over a date range, grouped one way or
// two, in a grid with subtotals and a grand total, and printed from the
// rows last loaded. Each member only names its grouping. A window of its
// own; several may be open at once, and closing one frees it. An open
// window follows a change of the company's currencies at once (TViewReads).
class TViewBillingsForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 51010;
    ~TViewBillingsForm() override;

    const TBillingsLayout &Layout() const { return m_layout; }
    TParamsDM &ParamsDM() const { return *m_params; }
    TSalesDM &SalesDM() const { return *m_sales; }

    // Runs the load for the current dates and the settings in force, and
    // fills the grid again. Years of billed time are read in steps, with the
    // hourglass and the windows painting meanwhile.
    void LoadBillings();
    // The rows of the last load, laid out and shown in the preview.
    void PrintBillings();

    void AdvPanel1AnchorClick(const QString &anchor);
    QString AdvPanel1AnchorHint(const QString &anchor) const;

    // Grid rows as the user sees them: 1 is the first row under the
    // heading; RowCount() counts the heading row too.
    int RowCount() const;
    int SelectedRow() const;
    QString CellText(int row, int col) const;
    // The cell as the grid draws it (markup for bold and total cells).
    QString CellMarkup(int row, int col) const;

    QLabel *AdvPanel1;
    QLabel *HTMLabel1;
    QLabel *Label6;
    ui::DateEdit *FromDateEdit;
    QToolButton *FromDateBtn;
    QLabel *Label2;
    ui::DateEdit *ThruDateEdit;
    QToolButton *ThruDateBtn;
    QLabel *FontLbl;
    QTableView *DataGrid;
    TPrintObject prn;

protected:
    TViewBillingsForm(TBillingsBy by, TKVAcctDM &kvacct, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillOneLevel();
    void fillTwoLevel();
    void selectRow(int row);
    void stepDate(ui::DateEdit *edit, int days);
    void pickDate(ui::DateEdit *edit);
    QString field(int col) const;

    TBillingsLayout m_layout;
    TKVAcctDM &m_kvacct;
    TParamsDM *m_params;
    TSalesDM *m_sales;
    TViewReads *m_reads;
    TFieldSource *m_dates;
    ui::ShownFor m_shown;
    db::RecordTableModel *m_model;
    bool m_firstShow = true;
    bool m_gridFocused = false;
};
