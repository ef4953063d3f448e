#include "billing/forms/InvoicePreviewForm.h"

#include "app/KVAcctUtils.h"
#include "app/forms/Guarded.h"
#include "billing/InvoiceCodes.h"
#include "billing/InvoiceDM.h"
#include "billing/forms/EditBufferSource.h"
#include "billing/forms/OverrideInvoiceForms.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace invoicecodes;

namespace {

const int kHelpContext = 41575;

// "######.00" without a leading zero, "#####0.00" with one; blank for 0.
QString twoDecimals(double v, bool leadingZero)
{
    if (v == 0.0)
        return QString();
    QString s = FormatHours(v);
    if (!leadingZero) {
        if (s.startsWith(QLatin1Char('0')) && s.size() > 1 && !s.at(1).isDigit())
            s.remove(0, 1);
        else if (s.startsWith(QLatin1String("-0")) && s.size() > 2 && !s.at(2).isDigit())
            s.remove(1, 1);
    }
    return s;
}

QString amountText(Money m)
{
    return FormatAmount(QString(), m);
}

QString dateText(const QDate &d)
{
    return d.isValid() ? QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy")) : QString();
}

} // namespace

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
    CltNameEdit->setReadOnly(true);
    ui::setTag(CltNameEdit, 4);
    ui::setDataField(CltNameEdit, QStringLiteral("CltName"));
    JobLabel = new QLabel(QStringLiteral("Project:"), this);
    JobLabel->setObjectName(QStringLiteral("JobLabel"));
    JobNameEdit = new QLineEdit(this);
    JobNameEdit->setObjectName(QStringLiteral("JobNameEdit"));
    JobNameEdit->setReadOnly(true);
    ui::setTag(JobNameEdit, 5);
    ui::setDataField(JobNameEdit, QStringLiteral("JobName"));
    auto *invDateLabel = new QLabel(QStringLiteral("Invoice Date:"), this);
    InvDateEdit = new ui::DateEdit(this);
    InvDateEdit->setObjectName(QStringLiteral("InvDateEdit"));
    auto *cutoffLabel = new QLabel(QStringLiteral("Cutoff Date:"), this);
    CutoffDateEdit = new ui::DateEdit(this);
    CutoffDateEdit->setObjectName(QStringLiteral("CutoffDateEdit"));
    for (ui::DateEdit *d : {InvDateEdit, CutoffDateEdit}) {
        d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
        d->setReadOnly(true);
        ui::setTag(d, 1);
    }
    ui::setDataField(InvDateEdit, QStringLiteral("InvDate"));
    ui::setDataField(CutoffDateEdit, QStringLiteral("CutoffDate"));

    DataGrid = new QTableWidget(0, m_layout.columns, this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->verticalHeader()->hide();
    DataGrid->verticalHeader()->setDefaultSectionSize(21);
    DataGrid->horizontalHeader()->setMinimumHeight(35);
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid->setWordWrap(true);
    QStringList headings = {QStringLiteral("Select"), QStringLiteral("Override"), QStringLiteral("Description"),
                            QStringLiteral("Date"), QStringLiteral("Hours / Units"), QStringLiteral("Rate"),
                            QStringLiteral("Amount"), QStringLiteral("Tax")};
    while (headings.size() < m_layout.columns)
        headings << QString();
    DataGrid->setHorizontalHeaderLabels(headings);
    const int widths[] = {42, 55, 244, 80, 57, 74, 90, 65};
    for (int c = 0; c < 8; ++c)
        DataGrid->setColumnWidth(c, widths[c]);
    for (int c = 8; c < m_layout.columns; ++c)
        DataGrid->setColumnHidden(c, true);
    connect(DataGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->column() > 1 || !(item->flags() & Qt::ItemIsUserCheckable))
            return;
        guarded([this, item] { DataGridCheckBoxClick(item->row(), item->column()); })();
    });

    HTMLabel1 = new QLabel(this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setWordWrap(true);
    HTMLabel1->setText(QStringLiteral(
        "<b>More Information</b><br><font color=\"blue\"><b>Click \"Select\" to select or unselect the items to "
        "invoice.<br>Click \"Override\" to override or change an item.<br>Un-check \"Override\" to restore the item "
        "to its original settings.</b></font>"));

    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OkBtn, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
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

void TInvoicePreviewForm::useOwnDataModule()
{
    m_ownDm = m_context.newInvoiceDM();
    m_dm = m_ownDm.get();
    m_dm->InvHdrMem.setValue(QStringLiteral("InvDate"), QDate::currentDate());
    m_dm->OpenEmployees();
}

void TInvoicePreviewForm::borrowDataModule(TInvoiceDM &dm)
{
    m_dm = &dm;
    if (m_dm->EmployeeTbl.fields().isEmpty())
        m_dm->OpenEmployees();
}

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
    job.setValue("JobName", jobId > 0 ? dm.ProjectName(jobId) : QString());
    m_jobSource = new ui::RecordSource(job, this);
    SetDataSourceByTag(this, m_jobSource, 5);
}

void TInvoicePreviewForm::hideProject()
{
    JobLabel->hide();
    JobNameEdit->hide();
}

// ---- rows --------------------------------------------------------------

void TInvoicePreviewForm::beginBuild()
{
    m_filling = true;
    DataGrid->setUpdatesEnabled(false);
    DataGrid->clearContents();
    DataGrid->setRowCount(1000);
    m_rowsUsed = 0;
    m_firstLineRow = -1;
}

void TInvoicePreviewForm::endBuild()
{
    DataGrid->setRowCount(m_rowsUsed);
    if (m_firstLineRow >= 0)
        DataGrid->setCurrentCell(m_firstLineRow, 2);
    DataGrid->setUpdatesEnabled(true);
    m_filling = false;
    RecalcInvoicePreview();
}

int TInvoicePreviewForm::addRow(int kind)
{
    const int row = m_rowsUsed++;
    if (row >= DataGrid->rowCount())
        DataGrid->setRowCount(row + 100);
    setHidden(row, m_layout.kind, QString::number(kind));
    return row;
}

void TInvoicePreviewForm::setCell(int row, int col, const QString &text, bool bold, Qt::Alignment align)
{
    QTableWidgetItem *item = DataGrid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        DataGrid->setItem(row, col, item);
    }
    item->setText(text);
    QFont f = DataGrid->font();
    f.setBold(bold);
    item->setFont(f);
    item->setTextAlignment(align | Qt::AlignVCenter);
}

void TInvoicePreviewForm::setHidden(int row, int col, const QString &text)
{
    if (col < 0)
        return;
    setCell(row, col, text);
}

QString TInvoicePreviewForm::hidden(int row, int col) const
{
    const QTableWidgetItem *item = col >= 0 ? DataGrid->item(row, col) : nullptr;
    return item ? item->text() : QString();
}

int TInvoicePreviewForm::hiddenInt(int row, int col) const
{
    bool ok = false;
    const int v = hidden(row, col).toInt(&ok);
    return ok ? v : -1;
}

Money TInvoicePreviewForm::hiddenMoney(int row, int col) const
{
    Money m;
    Money::fromDecimalText(hidden(row, col), &m);
    return m;
}

int TInvoicePreviewForm::rowKind(int row) const
{
    return hiddenInt(row, m_layout.kind);
}

bool TInvoicePreviewForm::rowIncluded(int row) const
{
    return hiddenInt(row, m_layout.included) == 1;
}

QString TInvoicePreviewForm::cellText(int row, int col) const
{
    return hidden(row, col);
}

bool TInvoicePreviewForm::checked(int row, int col) const
{
    const QTableWidgetItem *item = DataGrid->item(row, col);
    return item && item->checkState() == Qt::Checked;
}

void TInvoicePreviewForm::addHeading(int kind, const QString &text)
{
    const int row = addRow(kind);
    setCell(row, 2, text, true);
}

void TInvoicePreviewForm::addTotal(int kind, const QString &text)
{
    const int row = addRow(kind);
    setCell(row, 2, text, true, Qt::AlignRight);
}

void TInvoicePreviewForm::addBlankRow()
{
    addRow(0);
}

static void addCheckBoxes(QTableWidget *grid, int row)
{
    for (int col = 0; col < 2; ++col) {
        auto *box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        box->setCheckState(col == 0 ? Qt::Checked : Qt::Unchecked);
        grid->setItem(row, col, box);
    }
}

void TInvoicePreviewForm::addLine(int kind, int id, int jobId, int taskId, const QString &descr, const QDate &date,
                                  double units, double rate, Money amt, Money tax)
{
    const int row = addRow(kind);
    if (m_firstLineRow < 0)
        m_firstLineRow = row;
    setCell(row, 2, descr);
    setCell(row, 3, dateText(date));
    setCell(row, 4, twoDecimals(units, false), false, Qt::AlignRight);
    setCell(row, 5, twoDecimals(rate, false), false, Qt::AlignRight);
    showAmounts(row, amt, tax, true, false);
    setHidden(row, m_layout.id, QString::number(id));
    setHidden(row, m_layout.job, QString::number(jobId));
    setHidden(row, m_layout.task, QString::number(taskId));
    setHidden(row, m_layout.included, QStringLiteral("1"));
    setHidden(row, m_layout.amt, amt.toPlainText(4));
    setHidden(row, m_layout.tax, tax.toPlainText(4));
    addCheckBoxes(DataGrid, row);
    DataGrid->resizeRowToContents(row);
}

void TInvoicePreviewForm::addCommentsText(int kind, const QString &text, int jobId)
{
    const int row = addRow(kind);
    setCell(row, 2, text);
    setHidden(row, m_layout.original, text);
    setHidden(row, m_layout.job, QString::number(jobId));
    setHidden(row, m_layout.included, QStringLiteral("1"));
    addCheckBoxes(DataGrid, row);
    DataGrid->resizeRowToContents(row);
}

void TInvoicePreviewForm::showAmounts(int row, Money amt, Money tax, bool amountWhenZero, bool bold)
{
    setCell(row, 6, amt.isZero() && !amountWhenZero ? QString() : amountText(amt), bold, Qt::AlignRight);
    setCell(row, 7, tax.isZero() ? QString() : amountText(tax), bold, Qt::AlignRight);
}

// ---- totals ------------------------------------------------------------

void TInvoicePreviewForm::RecalcInvoicePreview()
{
    const bool wasFilling = m_filling;
    m_filling = true;
    DataGrid->setUpdatesEnabled(false);
    Money secAmt, secTax, prjAmt, prjTax, taskAmt, taskTax, invAmt, invTax;
    for (int row = 0; row < DataGrid->rowCount(); ++row) {
        const int kind = rowKind(row);
        if (kind >= TimeLine && kind <= VendorExpenseLine) {
            const bool in = rowIncluded(row);
            const Money amt = in ? hiddenMoney(row, m_layout.amt) : Money();
            const Money tax = in ? hiddenMoney(row, m_layout.tax) : Money();
            showAmounts(row, amt, tax, false, false);
            secAmt += amt, secTax += tax, prjAmt += amt, prjTax += tax;
            taskAmt += amt, taskTax += tax, invAmt += amt, invTax += tax;
        } else if (kind == HoursTotal || kind == ExpensesTotal) {
            showAmounts(row, secAmt, secTax, true, true);
            setHidden(row, m_layout.amt, secAmt.toPlainText(4));
            setHidden(row, m_layout.tax, secTax.toPlainText(4));
            secAmt = secTax = Money();
        } else if (kind == ProjectTotal) {
            showAmounts(row, prjAmt, prjTax, true, true);
            setHidden(row, m_layout.amt, prjAmt.toPlainText(4));
            setHidden(row, m_layout.tax, prjTax.toPlainText(4));
            prjAmt = prjTax = Money();
        } else if (m_layout.taskTotal > 0 && kind == m_layout.taskTotal) {
            showAmounts(row, taskAmt, taskTax, true, true);
            setHidden(row, m_layout.amt, taskAmt.toPlainText(4));
            setHidden(row, m_layout.tax, taskTax.toPlainText(4));
            taskAmt = taskTax = Money();
        } else if (kind == m_layout.grandTotal) {
            showAmounts(row, invAmt, invTax, true, true);
            setHidden(row, m_layout.amt, invAmt.toPlainText(4));
            setHidden(row, m_layout.tax, invTax.toPlainText(4));
        } else if (kind == ProjectCommentsText && kind != m_layout.commentsText) {
            const int c = commentsRowOf(hiddenInt(row, m_layout.job));
            if (c >= 0)
                m_dm->InvCmtsMem.setValue(c, QStringLiteral("Selected"), rowIncluded(row));
        }
    }
    DataGrid->setUpdatesEnabled(true);
    m_filling = wasFilling;
}

// ---- ticking and overriding ----------------------------------------------

int TInvoicePreviewForm::memoryRowOf(int row, bool *time) const
{
    const int kind = rowKind(row);
    const int id = hiddenInt(row, m_layout.id);
    *time = kind == TimeLine;
    if (kind == TimeLine)
        return m_dm->InvTimeLogMem.find({db::SortKey{QStringLiteral("ID")}}, {id});
    return m_dm->InvExpensesMem.find({db::SortKey{QStringLiteral("ID")}, db::SortKey{QStringLiteral("TypeExpense")}},
                                     {id, kind});
}

int TInvoicePreviewForm::commentsRowOf(int jobId) const
{
    return m_dm->InvCmtsMem.find({db::SortKey{QStringLiteral("JobId")}}, {jobId});
}

void TInvoicePreviewForm::DataGridCheckBoxClick(int row, int col)
{
    const int kind = rowKind(row);
    const bool on = checked(row, col);
    if (kind == m_layout.commentsText) {
        if (col == 1) {
            OverrideCommentsRow(row, on);
        } else {
            m_includeComments = on;
            setHidden(row, m_layout.included, on ? QStringLiteral("1") : QStringLiteral("0"));
            RecalcInvoicePreview();
        }
        return;
    }
    if (kind == ProjectCommentsText) {
        if (col == 1) {
            OverrideProjectCommentsRow(row, on);
        } else {
            setHidden(row, m_layout.included, on ? QStringLiteral("1") : QStringLiteral("0"));
            const int c = commentsRowOf(hiddenInt(row, m_layout.job));
            if (c >= 0)
                m_dm->InvCmtsMem.setValue(c, QStringLiteral("Comments"), hidden(row, 2));
            RecalcInvoicePreview();
        }
        return;
    }
    if (kind < TimeLine || kind > VendorExpenseLine || hiddenInt(row, m_layout.id) <= 0)
        return;
    if (col == 1) {
        if (!rowIncluded(row))
            return;
        if (on)
            OverrideLine(row);
        else
            RestoreLine(row);
        return;
    }
    setHidden(row, m_layout.included, on ? QStringLiteral("1") : QStringLiteral("0"));
    bool time = false;
    const int m = memoryRowOf(row, &time);
    if (m >= 0)
        (time ? m_dm->InvTimeLogMem : m_dm->InvExpensesMem).setValue(m, QStringLiteral("Selected"), on);
    RecalcInvoicePreview();
}

void TInvoicePreviewForm::refreshLineCells(int row, const Record &r, bool time)
{
    const bool wasFilling = m_filling;
    m_filling = true;
    const Money amt = r.money(QStringLiteral("AmtBilled"));
    const Money tax = r.money(QStringLiteral("TaxAmtBilled"));
    setCell(row, 2, r.text(QStringLiteral("Descr")));
    setCell(row, 4, twoDecimals(r.real(time ? QStringLiteral("NoHoursBilled") : QStringLiteral("NoUnitsBilled")), true),
            false, Qt::AlignRight);
    setCell(row, 5, twoDecimals(r.real(QStringLiteral("RateBilled")), true), false, Qt::AlignRight);
    showAmounts(row, amt, tax, true, false);
    setHidden(row, m_layout.amt, amt.toPlainText(4));
    setHidden(row, m_layout.tax, tax.toPlainText(4));
    DataGrid->resizeRowToContents(row);
    m_filling = wasFilling;
    RecalcInvoicePreview();
}

void TInvoicePreviewForm::OverrideLine(int row)
{
    bool time = false;
    const int m = memoryRowOf(row, &time);
    if (m < 0)
        return;
    if (time) {
        const int id = m_dm->InvTimeLogMem.at(m).id(QStringLiteral("ID"));
        TOverrideInvoiceTimeLogForm dialog(this);
        dialog.ShowForLine(*m_dm, id, m_dm->InvTimeLogMem.at(m).text(QStringLiteral("DescrStr")));
    } else {
        const Record &r = m_dm->InvExpensesMem.at(m);
        TOverrideInvoiceExpenseForm dialog(this);
        dialog.ShowForLine(*m_dm, r.id(QStringLiteral("ID")), r.text(QStringLiteral("DescrStr")),
                           r.id(QStringLiteral("TypeExpense")));
    }
    // Found again: the dialog works on the table, not on this row number.
    const int again = memoryRowOf(row, &time);
    if (again >= 0)
        refreshLineCells(row, (time ? m_dm->InvTimeLogMem : m_dm->InvExpensesMem).at(again), time);
}

void TInvoicePreviewForm::RestoreLine(int row)
{
    bool time = false;
    const int m = memoryRowOf(row, &time);
    if (m < 0)
        return;
    if (time)
        m_dm->RestoreTimeLogLine(m);
    else
        m_dm->RestoreExpenseLine(m);
    refreshLineCells(row, (time ? m_dm->InvTimeLogMem : m_dm->InvExpensesMem).at(m), time);
}

void TInvoicePreviewForm::OverrideCommentsRow(int row, bool on)
{
    const bool wasFilling = m_filling;
    m_filling = true;
    if (on) {
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), hidden(row, 2));
        TOverrideInvoiceCommentsForm dialog(this);
        dialog.ShowForInvoice(*m_dm);
        setCell(row, 2, m_dm->InvHdrMem.text(QStringLiteral("InvComments")));
    } else {
        const QString original = hidden(row, m_layout.original);
        setCell(row, 2, original);
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), original);
    }
    DataGrid->resizeRowToContents(row);
    m_filling = wasFilling;
}

void TInvoicePreviewForm::OverrideProjectCommentsRow(int row, bool on)
{
    const bool wasFilling = m_filling;
    m_filling = true;
    const int c = commentsRowOf(hiddenInt(row, m_layout.job));
    QString text = hidden(row, m_layout.original);
    if (on) {
        // The dialog edits the header's comments: they lend it the project's
        // text and get their own back afterwards.
        const QVariant invoiceComments = m_dm->InvHdrMem.value(QStringLiteral("InvComments"));
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), hidden(row, 2));
        TOverrideInvoiceCommentsForm dialog(this);
        dialog.ShowForInvoice(*m_dm);
        text = m_dm->InvHdrMem.text(QStringLiteral("InvComments"));
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), invoiceComments);
    }
    setCell(row, 2, text);
    if (c >= 0)
        m_dm->InvCmtsMem.setValue(c, QStringLiteral("Comments"), text);
    DataGrid->resizeRowToContents(row);
    m_filling = wasFilling;
}

// ---- OK and Cancel ---------------------------------------------------------

void TInvoicePreviewForm::OkBtnClick()
{
    if (m_dm->InvTimeLogMem.isEmpty() && m_dm->InvExpensesMem.isEmpty()) {
        ui::Messages::warning(QStringLiteral("There is nothing to Invoice for this Client."));
        m_closing = true;
        QDialog::reject();
        return;
    }
    RecalcInvoicePreview();
    if (!m_includeComments)
        m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), QString());
    {
        ui::BusyCursor busy;
        m_postedInvId = m_dm->PostInvoice(m_typeBase);
    }
    m_closing = true;
    accept();
}

void TInvoicePreviewForm::CancelBtnClick()
{
    if (!ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    m_closing = true;
    QDialog::reject();
}

void TInvoicePreviewForm::reject()
{
    if (m_closing)
        QDialog::reject();
    else
        CancelBtnClick();
}

void TInvoicePreviewForm::closeEvent(QCloseEvent *event)
{
    if (!m_closing)
        CancelBtnClick();
    if (m_closing)
        event->accept();
    else
        event->ignore();
}
