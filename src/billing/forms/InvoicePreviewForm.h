#pragma once

#include "billing/InvoiceScreenContext.h"
#include "billing/forms/InvoicePreviewGrid.h"
#include "platform/core/Money.h"

#include <QDate>
#include <QDialog>
#include <memory>

class TInvoiceDM;
namespace db { class Row; }
class EditBufferSource;
namespace ui {
class DateEdit;
}
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace ui { class RecordSource; }

// The preview of one invoice before it is posted, shared by the creation
// screens: lines grouped into sections with their totals, the comments, the
// total to bill; ticking lines in and out, overriding and restoring them and
// the comments, and posting. Each screen builds its own rows; a row carries
// its kind, ids, included state and amounts beside what it shows.
class TInvoicePreviewForm : public QDialog
{
    Q_OBJECT
public:
    ~TInvoicePreviewForm() override;

    QLineEdit *CltNameEdit;
    QLabel *JobLabel;
    QLineEdit *JobNameEdit;
    ui::DateEdit *InvDateEdit;
    ui::DateEdit *CutoffDateEdit;
    QTableView *DataGrid;
    QLabel *HTMLabel1;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    TInvoiceDM &dataModule() const { return *m_dm; }

    // Row kinds every screen shares.
    enum Kind {
        TimeLine = 1,
        EmployeeExpenseLine = 2,
        VendorExpenseLine = 3,
        ProjectHeading = 4,
        ProjectCommentsHeading = 5,
        ProjectCommentsText = 6,
        ProjectTotal = 7,
        HoursHeading = 8,
        HoursTotal = 9,
        ExpensesHeading = 10,
        ExpensesTotal = 11,
    };
    // A screen's own row kinds.
    struct Layout
    {
        int commentsHeading = 12, commentsText = 13, grandTotal = 15, taskTotal = -1;
    };

    int rowCount() const;
    // The row's kind (0 for a blank row), -1 outside the grid.
    int rowKind(int row) const;
    bool rowIncluded(int row) const;
    // What a cell of the grid shows.
    QString cellText(int row, int col) const;

    void RecalcInvoicePreview();
    // The screen's rows from the data module's lines.
    virtual void BuildInvoicePreview() = 0;
    // A click on the Select (col 0) or Override (col 1) box of a row, after
    // the box took its new state.
    void DataGridCheckBoxClick(int row, int col);
    void OkBtnClick();
    void CancelBtnClick();

    // The invoice OK posted; 0 while none was.
    int postedInvoiceId() const { return m_postedInvId; }

protected:
    TInvoicePreviewForm(const InvoiceScreenContext &context, const QString &caption, const Layout &layout,
                        QWidget *parent);
    // The screen's own data module, or one it borrows.
    void useOwnDataModule();
    void borrowDataModule(TInvoiceDM &dm);
    // Header fields, client and project captions, terms.
    void setUpHeader(int cltId, int jobId, const QDate &invDate, const QDate &cutoff, bool closeJobs);
    void hideProject();
    void setColumnHeading(int col, const QString &text);
    // The header, then the client's unbilled time (`byTask`: grouped by
    // task) and expenses up to `cutoff` of `loadJobId` (0 every project, -1
    // none), the invoice comments that apply to `jobId`, and the preview.
    void loadUnbilled(int cltId, int jobId, int loadJobId, const QDate &invDate, const QDate &cutoff,
                      bool closeJobs, bool byTask);

    // Building.
    void beginBuild();
    void endBuild();
    void addHeading(int kind, const QString &text);
    void addTotal(int kind, const QString &text);
    void addBlankRow();
    void addLine(int kind, int id, int jobId, int taskId, const QString &descr, const QDate &date, double units,
                 double rate, Money amt, Money tax);
    // A comments text row (invoice comments or one project's).
    void addCommentsText(int kind, const QString &text, int jobId);
    // The unbilled expenses under their heading, with their total.
    void addExpenses();
    // What ends every invoice: its comments and the total to bill.
    void addCommentsAndGrandTotal();
    // What names a line (`r` a row of the time logs when `time`, else of the
    // expenses): its description, unless the screen names its lines
    // otherwise. Asked again whenever the line changes, so that an override
    // leaves the name the screen gave it.
    virtual QString lineLabel(const db::Row &r, bool time) const;

    const Layout m_layout;
    const InvoiceScreenContext m_context;
    int m_typeBase = 1;
    bool m_includeComments = false;

    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    TPreviewRow &addRow(int kind);
    void setIncluded(int row, bool on);

    // Each override says whether the person kept it (OK) or cancelled it.
    bool OverrideLine(int row);
    void RestoreLine(int row);
    void refreshLine(int row, const db::Row &r, bool time);
    bool OverrideCommentsRow(int row, bool on);
    bool OverrideProjectCommentsRow(int row, bool on);
    // The Override box back to what it showed before the click.
    void setOverrideTick(int row, bool on);
    int memoryRowOf(int row, bool *time) const;
    // After a posting refused over lines others changed: the data module
    // reads them again and the rows are built anew, each keeping its ticks,
    // overrides and comments unless its line was read again.
    QString reloadStaleLines();
    int commentsRowOf(int jobId) const;

    std::unique_ptr<TInvoiceDM> m_ownDm;
    TInvoiceDM *m_dm = nullptr;
    EditBufferSource *m_hdrSource = nullptr;
    ui::RecordSource *m_clientSource = nullptr;
    ui::RecordSource *m_jobSource = nullptr;
    TInvoicePreviewModel *m_model = nullptr;
    QVector<TPreviewRow> m_building;
    int m_firstLineRow = -1;
    bool m_closing = false;
    int m_postedInvId = 0;
};
