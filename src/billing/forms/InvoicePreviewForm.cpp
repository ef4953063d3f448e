/*
 * Previews an invoice before it is posted. Client, project and dates are shown read-only from the
 * invoice data module's header buffer, above a grid of heading, line, total, comments and blank
 * rows. A data module must be set through useOwnDataModule or borrowDataModule before setUpHeader
 * or loadUnbilled. Rows are staged between beginBuild and endBuild, then handed to the model at
 * once, and RecalcInvoicePreview fills every total from the ticked lines. Select and Override
 * ticks write Selected flags, override dialogs and restores back into the module's memory tables.
 * OK posts the invoice; Cancel, Escape and the close box all ask before discarding, gated by
 * m_closing.
 */
#include "billing/forms/InvoicePreviewForm.h"

#include "app/KVAcctUtils.h"
#include "app/forms/Guarded.h"
#include "billing/InvoiceCodes.h"
#include "billing/InvoiceDM.h"
#include "platform/core/Errors.h"
#include "platform/ui/EditBufferSource.h"
#include "billing/forms/OverrideInvoiceForms.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/VisibleRowSizer.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <map>
#include <tuple>

using namespace invoicecodes;

namespace {

const int kHelpContext = 41575;

} // namespace

// Widgets are bound to data fields and grouped by tag (1 for the header dates, 4 for the client, 5
// for the project), so that setUpHeader can attach one data source per group later.
TInvoicePreviewForm::TInvoicePreviewForm(const InvoiceScreenContext &context, const QString &caption,
                                         const Layout &layout, QWidget *parent)
    : QDialog(parent), m_layout(layout), m_context(context)
{
    setWindowTitle(caption);
    ui::setHelpContext(this, kHelpContext);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);

    auto *cltLabel = new QLabel(QStringLiteral("Client:"), this);
    CltNameEdit = new QLineEdit(this);
    CltNameEdit->setObjectName(QStringLiteral("CltNameEdit"));
    ui::makeReadOnlyBox(CltNameEdit);
    // Tag 4 ties this box to the one-field client record that setUpHeader attaches.
    ui::setTag(CltNameEdit, 4);
    ui::setDataField(CltNameEdit, QStringLiteral("CltName"));
    JobLabel = new QLabel(QStringLiteral("Project:"), this);
    JobLabel->setObjectName(QStringLiteral("JobLabel"));
    JobNameEdit = new QLineEdit(this);
    JobNameEdit->setObjectName(QStringLiteral("JobNameEdit"));
    ui::makeReadOnlyBox(JobNameEdit);
    ui::setTag(JobNameEdit, 5);
    ui::setDataField(JobNameEdit, QStringLiteral("JobName"));
    auto *invDateLabel = new QLabel(QStringLiteral("Invoice Date:"), this);
    InvDateEdit = new ui::DateEdit(this);
    InvDateEdit->setObjectName(QStringLiteral("InvDateEdit"));
    auto *cutoffLabel = new QLabel(QStringLiteral("Cutoff Date:"), this);
    CutoffDateEdit = new ui::DateEdit(this);
    CutoffDateEdit->setObjectName(QStringLiteral("CutoffDateEdit"));
    // Both dates share tag 1 and so the single header source. They are read-only here because
    // setUpHeader supplies their values.
    for (ui::DateEdit *d : {InvDateEdit, CutoffDateEdit}) {
        d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
        d->setReadOnly(true);
        ui::setTag(d, 1);
    }
    ui::setDataField(InvDateEdit, QStringLiteral("InvDate"));
    ui::setDataField(CutoffDateEdit, QStringLiteral("CutoffDate"));

    DataGrid = new QTableView(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    // The model is parented to the grid and is destroyed with it.
    m_model = new TInvoicePreviewModel(DataGrid);
    DataGrid->setModel(m_model);
    DataGrid->setItemDelegate(new TPreviewBoxDelegate(DataGrid));
    DataGrid->verticalHeader()->hide();
    // This is the starting row height; VisibleRowSizer refits rows to their text as they scroll
    // into view.
    DataGrid->verticalHeader()->setDefaultSectionSize(21);
    DataGrid->horizontalHeader()->setMinimumHeight(35);
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid->setWordWrap(true);
    // A client may have thousands of lines: rows are fitted to their text
    // as they come into view, never all at once.
    new ui::VisibleRowSizer(DataGrid);
    // There are eight headings in column order. The widths array and the loop below assume the
    // same eight columns.
    QStringList headings = {QStringLiteral("Select"), QStringLiteral("Override"), QStringLiteral("Description"),
                            QStringLiteral("Date"), QStringLiteral("Hours / Units"), QStringLiteral("Rate"),
                            QStringLiteral("Amount"), QStringLiteral("Tax")};
    m_model->setHeadings(headings);
    // Units, like rates, may carry four decimals ("1234.3457"); the
    // description, which stretches, gives up the room.
    const int widths[] = {42, 55, 227, 80, 74, 74, 90, 65};
    // The count of 8 must match both the widths array and the headings list.
    for (int c = 0; c < 8; ++c)
        DataGrid->setColumnWidth(c, widths[c]);
    // Column 3 is Date, whose text is in the dd-MMM-yyyy format set above.
    FitColumnToDates(DataGrid, 3);
    FitColumnHeadings(DataGrid->horizontalHeader());
    FitGridToColumns(DataGrid);
    // A larger window gives the descriptions more room.
    DataGrid->horizontalHeader()->setSectionResizeMode(TInvoicePreviewModel::DescrCol, QHeaderView::Stretch);
    // A line may be taller than the grid (a description of a few hundred
    // words): the grid scrolls through it, and its boxes and amounts stand
    // on its first line, where they are seen.
    ScrollRowsByPixels(DataGrid);
    // A tick in a Select box (column 0) or an Override box (column 1) reaches
    // DataGridCheckBoxClick with its grid row and column.
    connect(m_model, &TInvoicePreviewModel::boxToggled, this,
            [this](int row, int col) { guarded([this, row, col] { DataGridCheckBoxClick(row, col); })(); });

    HTMLabel1 = new QLabel(this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setWordWrap(true);
    HTMLabel1->setText(QStringLiteral(
        "<b>More Information</b><br><font color=\"blue\"><b>Click \"Select\" to select or unselect the items to "
        "invoice.<br>Click \"Override\" to override or change an item.<br>Un-check \"Override\" to restore the item "
        "to its original settings.</b></font>"));

    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setDefault(true);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OkBtn, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    // Cancel does not close at once: CancelBtnClick asks first.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

    auto *top = new QGridLayout;
    top->addWidget(cltLabel, 0, 0);
    top->addWidget(CltNameEdit, 0, 1);
    top->addWidget(invDateLabel, 0, 2);
    top->addWidget(InvDateEdit, 0, 3);
    top->addWidget(JobLabel, 1, 0);
    top->addWidget(JobNameEdit, 1, 1);
    top->addWidget(cutoffLabel, 1, 2);
    top->addWidget(CutoffDateEdit, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(HTMLabel1, 1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(DataGrid, 1);
    v->addLayout(buttons);
    resize(760, 560);
}

TInvoicePreviewForm::~TInvoicePreviewForm() = default;

// The data module is made through the context and owned by this form. Its invoice date starts as
// today until setUpHeader overwrites it.
void TInvoicePreviewForm::useOwnDataModule()
{
    m_ownDm = m_context.newInvoiceDM();
    m_dm = m_ownDm.get();
    m_dm->InvHdrMem.setValue(QStringLiteral("InvDate"), QDate::currentDate());
    m_dm->OpenEmployees();
}

// The caller keeps ownership, so dm must outlive this form. Employees are opened only when the
// table has no fields yet, so an already opened module is not opened again.
void TInvoicePreviewForm::borrowDataModule(TInvoiceDM &dm)
{
    m_dm = &dm;
    if (m_dm->EmployeeTbl.fields().isEmpty())
        m_dm->OpenEmployees();
}

// This dereferences m_dm, so a data module must already be set. It writes ids and dates into
// InvHdrMem, then attaches three sources by tag: the header buffer, and copies of the client and
// project names in one-field records.
void TInvoicePreviewForm::setUpHeader(int cltId, int jobId, const QDate &invDate, const QDate &cutoff, bool closeJobs)
{
    TInvoiceDM &dm = *m_dm;
    dm.CloseJobs = closeJobs;
    dm.InvHdrMem.setValue(QStringLiteral("CltId"), cltId);
    dm.InvHdrMem.setValue(QStringLiteral("JobId"), jobId);
    dm.InvHdrMem.setValue(QStringLiteral("InvDate"), invDate);
    dm.InvHdrMem.setValue(QStringLiteral("CutoffDate"), cutoff);
    dm.SetTermsPhrases(cltId);

    m_hdrSource = new EditBufferSource(dm.InvHdrMem, this);
    SetDataSourceByTag(this, m_hdrSource, 1);
    Record client({QStringLiteral("CltName")});
    client.setValue("CltName", dm.ClientName(cltId));
    m_clientSource = new ui::RecordSource(client, this);
    SetDataSourceByTag(this, m_clientSource, 4);
    Record job({QStringLiteral("JobName")});
    // A jobId of zero or less means no project, and the name stays empty instead of being looked
    // up.
    job.setValue("JobName", jobId > 0 ? dm.ProjectName(jobId) : QString());
    m_jobSource = new ui::RecordSource(job, this);
    SetDataSourceByTag(this, m_jobSource, 5);
}

void TInvoicePreviewForm::hideProject()
{
    JobLabel->hide();
    JobNameEdit->hide();
}

void TInvoicePreviewForm::setColumnHeading(int col, const QString &text)
{
    m_model->setHeading(col, text);
}

// ---- rows --------------------------------------------------------------

void TInvoicePreviewForm::beginBuild()
{
    // This clears the staging list and forgets the first line row, so a rebuild starts from
    // nothing.
    m_building.clear();
    m_firstLineRow = -1;
}

void TInvoicePreviewForm::endBuild()
{
    // The model takes every staged row at once. Totals are filled in only by RecalcInvoicePreview,
    // so it runs right after the rows arrive.
    m_model->setRows(std::move(m_building));
    m_building.clear();
    RecalcInvoicePreview();
    // The first line row, if any, becomes current in its Description column. With no lines,
    // nothing is made current.
    if (m_firstLineRow >= 0)
        DataGrid->setCurrentIndex(m_model->index(m_firstLineRow, TInvoicePreviewModel::DescrCol));
}

TPreviewRow &TInvoicePreviewForm::addRow(int kind)
{
    // The returned reference points into m_building and stays valid only until the next append,
    // which may reallocate.
    m_building.append(TPreviewRow());
    TPreviewRow &row = m_building.last();
    row.kind = kind;
    return row;
}

int TInvoicePreviewForm::rowCount() const
{
    return m_model->rowCount();
}

int TInvoicePreviewForm::rowKind(int row) const
{
    // An out-of-range row gives -1 rather than failing.
    return row >= 0 && row < m_model->rowCount() ? m_model->row(row).kind : -1;
}

bool TInvoicePreviewForm::rowIncluded(int row) const
{
    // Rows that cannot be ticked (headings, totals, blanks) never count as included, whatever
    // their flag says.
    return row >= 0 && row < m_model->rowCount() && m_model->row(row).checkable && m_model->row(row).included;
}

QString TInvoicePreviewForm::cellText(int row, int col) const
{
    return m_model->cellText(row, col);
}

void TInvoicePreviewForm::addHeading(int kind, const QString &text)
{
    TPreviewRow &row = addRow(kind);
    row.look = TPreviewRow::Heading;
    row.text = text;
}

void TInvoicePreviewForm::addTotal(int kind, const QString &text)
{
    TPreviewRow &row = addRow(kind);
    row.look = TPreviewRow::Total;
    row.text = text;
}

void TInvoicePreviewForm::addBlankRow()
{
    // Kind 0 makes a spacer row with no text that cannot be ticked.
    addRow(0);
}

void TInvoicePreviewForm::addLine(int kind, int id, int jobId, int taskId, const QString &descr, const QDate &date,
                                  double units, double rate, Money amt, Money tax)
{
    // The size before appending is the new row's index. Only the first line across all sections is
    // remembered, for endBuild to select.
    if (m_firstLineRow < 0)
        m_firstLineRow = int(m_building.size());
    TPreviewRow &row = addRow(kind);
    row.isLine = true;
    row.checkable = true;
    row.text = descr;
    row.date = date;
    row.units = units;
    row.rate = rate;
    row.amt = amt;
    row.tax = tax;
    row.id = id;
    row.job = jobId;
    row.task = taskId;
}

// original keeps the built text so that unticking Override can put it back. The row can be ticked,
// but it is not a line, so it adds nothing to any total.
void TInvoicePreviewForm::addCommentsText(int kind, const QString &text, int jobId)
{
    TPreviewRow &row = addRow(kind);
    row.checkable = true;
    row.text = text;
    row.original = text;
    row.job = jobId;
}

// No heading or total is added when there are no expenses. Each line's kind is its TypeExpense,
// which memoryRowOf later uses with the ID to find the row again. Task 0 keeps expenses out of no
// task total.
void TInvoicePreviewForm::addExpenses()
{
    TInvoiceDM &dm = dataModule();
    if (dm.InvExpensesMem.isEmpty())
        return;
    addHeading(ExpensesHeading, QStringLiteral("    Expenses:"));
    for (const db::Row &r : dm.InvExpensesMem)
        addLine(r.id(QStringLiteral("TypeExpense")), r.id(QStringLiteral("ID")), r.id(QStringLiteral("JobId")), 0,
                lineLabel(r, false), r.date(QStringLiteral("ExpDate")),
                r.real(QStringLiteral("NoUnitsBilled")), r.real(QStringLiteral("RateBilled")),
                r.money(QStringLiteral("AmtBilled")), r.money(QStringLiteral("TaxAmtBilled")));
    addTotal(ExpensesTotal, QStringLiteral("Total for Expenses  "));
}

// addExpenses and refreshLine both take line text from here, so a line reads the same after an
// override as when it was built.
QString TInvoicePreviewForm::lineLabel(const db::Row &r, bool) const
{
    return r.text(QStringLiteral("Descr"));
}

void TInvoicePreviewForm::addCommentsAndGrandTotal()
{
    // Invoice comments start included. A Select tick on their row can turn this off, and OK reads
    // it.
    addHeading(m_layout.commentsHeading, QStringLiteral("Invoice Comments"));
    addCommentsText(m_layout.commentsText, dataModule().InvHdrMem.text(QStringLiteral("InvComments")), 0);
    m_includeComments = true;
    addTotal(m_layout.grandTotal, QStringLiteral("Total to Bill  "));
}

// The header comes first because it needs the data module and sets the ids. Time logs and expenses
// are loaded with loadJobId, while the header and comments use jobId. The preview is built only
// after the comments are set.
void TInvoicePreviewForm::loadUnbilled(int cltId, int jobId, int loadJobId, const QDate &invDate,
                                       const QDate &cutoff, bool closeJobs, bool byTask)
{
    setUpHeader(cltId, jobId, invDate, cutoff, closeJobs);
    TInvoiceDM &dm = dataModule();
    dm.LoadUnbilledTimeLogs(cltId, loadJobId, cutoff, byTask);
    dm.LoadUnbilledExpenses(cltId, loadJobId, cutoff);
    dm.InvHdrMem.setValue(QStringLiteral("InvComments"),
                          dm.InvoiceCommentsFor(cltId, jobId, m_context.companyInvComments));
    BuildInvoicePreview();
}

// The model has already flipped the box. This copies the state into included, which is the flag
// RecalcInvoicePreview reads.
void TInvoicePreviewForm::setIncluded(int row, bool on)
{
    m_model->editRow(row).included = on;
    m_model->rowEdited(row);
}

// ---- totals ------------------------------------------------------------

void TInvoicePreviewForm::RecalcInvoicePreview()
{
    // This is one pass in row order. show writes a running sum into a total row and empties it, so
    // each total covers the included lines since the previous total of its kind. For example,
    // ticked hours of 100 and 50 make HoursTotal show 150 and reset; expenses of 30 then make
    // ExpensesTotal 30, and a ProjectTotal after both shows 180.
    Money secAmt, secTax, prjAmt, prjTax, taskAmt, taskTax, invAmt, invTax;
    const auto show = [this](int row, Money &amt, Money &tax) {
        TPreviewRow &r = m_model->editRow(row);
        r.amt = amt;
        r.tax = tax;
        amt = tax = Money();
    };
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const TPreviewRow &r = m_model->row(row);
        const int kind = r.kind;
        if (r.isLine) {
            // An unticked line adds to no sum at all, including task and grand totals.
            if (!r.included)
                continue;
            secAmt += r.amt, secTax += r.tax, prjAmt += r.amt, prjTax += r.tax;
            invAmt += r.amt, invTax += r.tax;
            // Time without a task stands alone: no task total counts it.
            if (r.kind != TimeLine || r.task > 0)
                taskAmt += r.amt, taskTax += r.tax;
        } else if (kind == HoursTotal || kind == ExpensesTotal) {
            show(row, secAmt, secTax);
        } else if (kind == ProjectTotal) {
            show(row, prjAmt, prjTax);
        } else if (m_layout.taskTotal > 0 && kind == m_layout.taskTotal) {
            show(row, taskAmt, taskTax);
        } else if (kind == m_layout.grandTotal) {
            // The grand total is shown from copies, so invAmt and invTax keep running and are
            // never emptied.
            Money amt = invAmt, tax = invTax;
            show(row, amt, tax);
        } else if (kind == ProjectCommentsText && kind != m_layout.commentsText) {
            const int c = commentsRowOf(r.job);
            if (c >= 0)
                m_dm->InvCmtsMem.setValue(c, QStringLiteral("Selected"), r.included);
        }
    }
    // The model is told once, after the whole pass, instead of per row.
    m_model->amountsChanged();
}

// ---- ticking and overriding ----------------------------------------------

int TInvoicePreviewForm::memoryRowOf(int row, bool *time) const
{
    // Time lines are found by ID in InvTimeLogMem. Other lines are found by ID and kind in
    // InvExpensesMem, since the kind holds the TypeExpense. Callers treat a negative result as not
    // found.
    const TPreviewRow &r = m_model->row(row);
    *time = r.kind == TimeLine;
    if (r.kind == TimeLine)
        return m_dm->InvTimeLogMem.find({db::SortKey{QStringLiteral("ID")}}, {r.id});
    return m_dm->InvExpensesMem.find({db::SortKey{QStringLiteral("ID")}, db::SortKey{QStringLiteral("TypeExpense")}},
                                     {r.id, r.kind});
}

int TInvoicePreviewForm::commentsRowOf(int jobId) const
{
    return m_dm->InvCmtsMem.find({db::SortKey{QStringLiteral("JobId")}}, {jobId});
}

void TInvoicePreviewForm::DataGridCheckBoxClick(int row, int col)
{
    // Taps on rows that cannot be ticked, or out of range, are ignored.
    if (row < 0 || row >= m_model->rowCount() || !m_model->row(row).checkable)
        return;
    const TPreviewRow &r = m_model->row(row);
    const int kind = r.kind;
    // on is the box's new state, already toggled by the model.
    const bool on = col == 0 ? r.selected : r.overridden;
    // For the invoice comments row, column 1 opens the override dialog and flips the tick back if
    // it is not accepted. Column 0 sets m_includeComments, which OK uses to post blank comments.
    if (kind == m_layout.commentsText) {
        if (col == 1) {
            if (!OverrideCommentsRow(row, on))
                setOverrideTick(row, !on);
        } else {
            m_includeComments = on;
            setIncluded(row, on);
            RecalcInvoicePreview();
        }
        return;
    }
    if (kind == ProjectCommentsText) {
        if (col == 1) {
            if (!OverrideProjectCommentsRow(row, on))
                setOverrideTick(row, !on);
        } else {
            setIncluded(row, on);
            const int c = commentsRowOf(r.job);
            if (c >= 0)
                m_dm->InvCmtsMem.setValue(c, QStringLiteral("Comments"), r.text);
            RecalcInvoicePreview();
        }
        return;
    }
    // Only real lines with a positive id go on to Select or Override.
    if (!r.isLine || r.id <= 0)
        return;
    // Ticking Override runs OverrideLine, and the tick is undone if the dialog is cancelled or the
    // line is not found. Unticking restores the line's original values.
    if (col == 1) {
        // A line left off the invoice is not overridden: the box stays as
        // it was.
        if (!r.included || (on && !OverrideLine(row)))
            setOverrideTick(row, !on);
        else if (!on)
            RestoreLine(row);
        return;
    }
    // included mirrors the tick, and the same Selected flag goes into the line's memory row so the
    // data module sees the same choice.
    setIncluded(row, on);
    bool time = false;
    const int m = memoryRowOf(row, &time);
    if (m >= 0)
        (time ? m_dm->InvTimeLogMem : m_dm->InvExpensesMem).setValue(m, QStringLiteral("Selected"), on);
    RecalcInvoicePreview();
}

void TInvoicePreviewForm::refreshLine(int row, const db::Row &r, bool time)
{
    // The billed fields are reread from the memory row: hours for time, units for expenses. Totals
    // are recalculated because the amount may have changed.
    TPreviewRow &line = m_model->editRow(row);
    line.text = lineLabel(r, time);
    line.units = r.real(time ? QStringLiteral("NoHoursBilled") : QStringLiteral("NoUnitsBilled"));
    line.rate = r.real(QStringLiteral("RateBilled"));
    line.amt = r.money(QStringLiteral("AmtBilled"));
    line.tax = r.money(QStringLiteral("TaxAmtBilled"));
    m_model->rowEdited(row);
    RecalcInvoicePreview();
}

void TInvoicePreviewForm::setOverrideTick(int row, bool on)
{
    // This is used to undo a tick the user just made when the action behind it did not go through.
    m_model->editRow(row).overridden = on;
    m_model->rowEdited(row);
}

bool TInvoicePreviewForm::OverrideLine(int row)
{
    // It returns false when the line's memory row cannot be found, and the caller then unticks the
    // box.
    bool time = false;
    const int m = memoryRowOf(row, &time);
    if (m < 0)
        return false;
    int result = QDialog::Rejected;
    if (time) {
        const int id = m_dm->InvTimeLogMem.at(m).id(QStringLiteral("ID"));
        TOverrideInvoiceTimeLogForm dialog(this);
        // The id and description are read before the modal dialog runs, since the dialog works on
        // the table and m may not hold afterwards.
        result = dialog.ShowForLine(*m_dm, id, m_dm->InvTimeLogMem.at(m).text(QStringLiteral("DescrStr")));
    } else {
        const db::Row r = m_dm->InvExpensesMem.at(m);
        TOverrideInvoiceExpenseForm dialog(this);
        result = dialog.ShowForLine(*m_dm, r.id(QStringLiteral("ID")), r.text(QStringLiteral("DescrStr")),
                                    r.id(QStringLiteral("TypeExpense")));
    }
    // Found again: the dialog works on the table, not on this row number.
    const int again = memoryRowOf(row, &time);
    if (again >= 0)
        refreshLine(row, (time ? m_dm->InvTimeLogMem : m_dm->InvExpensesMem).at(again), time);
    // The row is refreshed even on cancel, but only an accepted dialog keeps the tick.
    return result == QDialog::Accepted;
}

void TInvoicePreviewForm::RestoreLine(int row)
{
    bool time = false;
    const int m = memoryRowOf(row, &time);
    if (m < 0)
        return;
    // The data module puts the line back to its original values, and the row is then reread at the
    // same memory index.
    if (time)
        m_dm->RestoreTimeLogLine(m);
    else
        m_dm->RestoreExpenseLine(m);
    refreshLine(row, (time ? m_dm->InvTimeLogMem : m_dm->InvExpensesMem).at(m), time);
}

bool TInvoicePreviewForm::OverrideCommentsRow(int row, bool on)
{
    // When ticked, the dialog edits InvComments seeded with the row's current text, and whatever
    // it leaves there becomes the row's text. When unticked, the original text goes back into both
    // the header and the row. It returns false only for a ticked box whose dialog was not
    // accepted.
    QString text = m_model->row(row).original;
    bool kept = true;
    if (on) {
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), m_model->row(row).text);
        TOverrideInvoiceCommentsForm dialog(this);
        kept = dialog.ShowForInvoice(*m_dm) == QDialog::Accepted;
        text = m_dm->InvHdrMem.text(QStringLiteral("InvComments"));
    } else {
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), text);
    }
    m_model->editRow(row).text = text;
    m_model->rowEdited(row);
    return kept;
}

bool TInvoicePreviewForm::OverrideProjectCommentsRow(int row, bool on)
{
    // The project's comments row is looked up before the dialog runs. Whether ticked or not, the
    // final text is written to its Comments field, so unticking also restores the original there.
    const int c = commentsRowOf(m_model->row(row).job);
    QString text = m_model->row(row).original;
    bool kept = true;
    if (on) {
        // The dialog edits the header's comments: they lend it the project's
        // text and get their own back afterwards.
        const QVariant invoiceComments = m_dm->InvHdrMem.value(QStringLiteral("InvComments"));
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), m_model->row(row).text);
        TOverrideInvoiceCommentsForm dialog(this);
        kept = dialog.ShowForInvoice(*m_dm) == QDialog::Accepted;
        text = m_dm->InvHdrMem.text(QStringLiteral("InvComments"));
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), invoiceComments);
    }
    m_model->editRow(row).text = text;
    m_model->rowEdited(row);
    if (c >= 0)
        m_dm->InvCmtsMem.setValue(c, QStringLiteral("Comments"), text);
    return kept;
}

// ---- OK and Cancel ---------------------------------------------------------

void TInvoicePreviewForm::OkBtnClick()
{
    // With no time or expense lines there is nothing to post: a warning is shown and the dialog
    // closes as rejected. m_closing skips the discard question.
    if (m_dm->InvTimeLogMem.isEmpty() && m_dm->InvExpensesMem.isEmpty()) {
        ui::Messages::warning(TInvoiceDM::nothingToInvoiceMessage());
        m_closing = true;
        QDialog::reject();
        return;
    }
    // The totals pass runs again so that the project comments' Selected flags are current before
    // posting.
    RecalcInvoicePreview();
    // The header comments are saved so they can be put back after any failure, since they are
    // blanked only for posting when the invoice comments are unticked.
    const QVariant comments = m_dm->InvHdrMem.value(QStringLiteral("InvComments"));
    if (!m_includeComments)
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), QString());
    try {
        ui::BusyCursor busy;
        // m_typeBase goes to PostInvoice, and the id it returns is kept in m_postedInvId.
        m_postedInvId = m_dm->PostInvoice(m_typeBase);
    } catch (const StaleRowsError &e) {
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), comments);
        const QString reloaded = reloadStaleLines();
        ui::Messages::warning(e.message() + QStringLiteral("\r\n\r\n") + reloaded);
        return;
    } catch (const RefusedError &e) {
        // Every line left off: the screen stays for the user to tick some.
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), comments);
        ui::Messages::warning(e.message());
        return;
    } catch (...) {
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), comments);
        throw;
    }
    // This marks the form as closing so reject and closeEvent do not ask again.
    m_closing = true;
    accept();
}

QString TInvoicePreviewForm::reloadStaleLines()
{
    // The old rows are copied before the rebuild so the user's ticks and texts can be carried
    // over. m_includeComments is saved because rebuilding can reset it.
    const TInvoiceDM::StaleLines stale = m_dm->ReloadStaleLines();
    const QVector<TPreviewRow> before = m_model->rows();
    const bool includeComments = m_includeComments;
    BuildInvoicePreview();
    // A row is known again by its kind and its line (or project).
    const auto keyOf = [](const TPreviewRow &r) {
        const bool line = r.isLine && r.id > 0;
        return std::tuple<bool, int, int>(line, r.kind, line ? r.id : r.job);
    };
    std::map<std::tuple<bool, int, int>, int> rowBefore;
    for (int i = 0; i < before.size(); ++i)
        if (before.at(i).checkable)
            rowBefore.emplace(keyOf(before.at(i)), i);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        TPreviewRow &now = m_model->editRow(row);
        if (!now.checkable)
            continue;
        const auto it = rowBefore.find(keyOf(now));
        // A row with no counterpart before the rebuild keeps the state it was built with.
        if (it == rowBefore.end())
            continue;
        const TPreviewRow &was = before.at(it->second);
        if (std::get<0>(keyOf(now))) {
            // The line's values come from the data module either way.
            const bool reloaded = stale.reloaded.contains({now.kind, now.id});
            bool time = false;
            const int m = memoryRowOf(row, &time);
            // Select follows the memory row's Selected flag. Override survives only for lines that
            // were not reloaded, since reloaded values are no longer the overridden ones.
            now.selected = now.included =
                m >= 0 && (time ? m_dm->InvTimeLogMem : m_dm->InvExpensesMem).at(m).flag(QStringLiteral("Selected"));
            now.overridden = was.overridden && !reloaded;
        } else {
            // Comments rows take back their edited text, original text and every tick.
            now.text = was.text;
            now.original = was.original;
            now.selected = was.selected;
            now.overridden = was.overridden;
            now.included = was.included;
        }
        m_model->rowEdited(row);
    }
    m_includeComments = includeComments;
    RecalcInvoicePreview();
    // The message lists each reload that the data module reported, one per line.
    return QStringLiteral("The lines have been loaded again:\r\n") + stale.said.join(QStringLiteral("\r\n"));
}

void TInvoicePreviewForm::CancelBtnClick()
{
    // The question defaults to No. Declining leaves the dialog open and m_closing unset.
    if (!ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    m_closing = true;
    QDialog::reject();
}

// Escape arrives here. It truly rejects only once closing is decided, and otherwise asks through
// CancelBtnClick.
void TInvoicePreviewForm::reject()
{
    if (m_closing)
        QDialog::reject();
    else
        CancelBtnClick();
}

// The close box asks too. If the user declines, the event is ignored and the dialog stays open.
void TInvoicePreviewForm::closeEvent(QCloseEvent *event)
{
    if (!m_closing)
        CancelBtnClick();
    if (m_closing)
        event->accept();
    else
        event->ignore();
}
