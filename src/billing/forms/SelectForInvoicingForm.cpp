/*
 * Runs the first step of invoicing: the user chooses a client, a cutoff date, an invoice date and
 * an invoice type, and ticks the projects to bill. Controls with tag 1 are bound to the InvHdrMem
 * header row through an EditBufferSource, and the code reads its values from that row, not from
 * the widgets. A change of client or cutoff leads to LoadProjectsToBill, which has the data module
 * build SelInvMem and fills the grid with one row per project plus two total rows. Each tick
 * writes Selected into SelInvMem and refreshes "Total to Bill". Next sends the user to the
 * creation screen that matches the type and the ticks. m_filling, m_creating and m_closing stop
 * handlers from running while the grid fills, while the dialog is built and while it closes.
 */
#include "billing/forms/SelectForInvoicingForm.h"

#include "platform/core/Formats.h"
#include "app/forms/Guarded.h"
#include "billing/InvoiceDM.h"
#include "billing/forms/CreateInvoiceByTaskDateForm.h"
#include "billing/forms/CreateMultiJobsInvoiceForm.h"
#include "platform/ui/EditBufferSource.h"
#include "billing/forms/NewDetailJobsInvoiceWithCurrencyForm.h"
#include "billing/forms/OverrideInvoiceForms.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/LinkHeader.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Column 0 holds the tick box, 1 the name, 2 to 5 Time, Expenses, Tax and Total, 6 the hidden
// SelInvMem Id and 7 the hidden row kind.
enum Col { SelectCol = 0, ProjectCol = 1, IdCol = 6, KindCol = 7 };
// Kept as text in KindCol so that DataGridCheckBoxClick can tell project rows from total rows.
enum RowKind { ProjectRow = 1, TotalRow = 2 };

QPushButton *dotsButton(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    ui::makeDateButton(b);
    b->setFixedWidth(28);
    return b;
}
} // namespace

TSelectForInvoicingForm::TSelectForInvoicingForm(const InvoiceScreenContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_dm(context.newInvoiceDM())
{
    setObjectName(QStringLiteral("SelectForInvoicingForm"));
    setWindowTitle(QStringLiteral("Select for Invoicing"));
    ui::setHelpContext(this, HelpContext);

    auto *cltLabel = new QLabel(QStringLiteral("Client:"), this);
    CltIDCombo = new QComboBox(this);
    CltIDCombo->setObjectName(QStringLiteral("CltIDCombo"));
    CltIDCombo->setMaxVisibleItems(15);
    // Each item's data is the client id.
    for (const db::Row &c : m_dm->ClientsTbl)
        CltIDCombo->addItem(c.text(QStringLiteral("CltName")), c.id(QStringLiteral("ID")));
    // No client is chosen at first, so no list loads until the user picks one.
    CltIDCombo->setCurrentIndex(-1);
    KeepComboWidth(CltIDCombo, 30);
    ui::setTag(CltIDCombo, 1);
    ui::setDataField(CltIDCombo, QStringLiteral("CltId"));

    auto *cutoffLabel = new QLabel(QStringLiteral("Cutoff:"), this);
    CutoffDateEdit = new ui::DateEdit(this);
    CutoffDateEdit->setObjectName(QStringLiteral("CutoffDateEdit"));
    CutoffDateBtn = dotsButton(this, QStringLiteral("CutoffDateBtn"));
    auto *invDateLabel = new QLabel(QStringLiteral("Invoice Date:"), this);
    InvDateEdit = new ui::DateEdit(this);
    InvDateEdit->setObjectName(QStringLiteral("InvDateEdit"));
    InvDateBtn = dotsButton(this, QStringLiteral("InvDateBtn"));
    for (ui::DateEdit *d : {CutoffDateEdit, InvDateEdit})
        d->installEventFilter(this);
    // Each date edit gets tag 1, its header field, and that field's edit mask from the data
    // module.
    for (const auto &[d, field] : {std::pair{CutoffDateEdit, "CutoffDate"}, std::pair{InvDateEdit, "InvDate"}}) {
        ui::setTag(d, 1);
        ui::setDataField(d, QString::fromLatin1(field));
        d->setEditMask(m_dm->editMask(QString::fromLatin1(field)));
    }

    auto *typeLabel = new QLabel(QStringLiteral("Type Invoice:"), this);
    InvByComboBox = new QComboBox(this);
    InvByComboBox->setObjectName(QStringLiteral("InvByComboBox"));
    // The order matters, because OkBtnClick and CreateSelectedInvoices branch on the index: 0 is
    // per project, 1 is all projects on one invoice, 2 is by date, 3 is by task and 4 is by task
    // and date.
    InvByComboBox->addItems({QStringLiteral("Detailed Project Invoice (1 Invoice per Project)"),
                             QStringLiteral("Detailed Project Invoices (All Projects on ONE Invoice)"),
                             QStringLiteral("Detailed Invoice by Date"),
                             QStringLiteral("Invoice Summarized by Project / Task"),
                             QStringLiteral("Invoice Summarized by Project / Task / Date")});
    InvByComboBox->setCurrentIndex(0);
    HTMLabel2 = new ui::LinkLabel(QStringLiteral("<a href=\"types\"> Which Invoice do I select?</a>"), this);
    HTMLabel2->setObjectName(QStringLiteral("HTMLabel2"));
    connect(HTMLabel2, &QLabel::linkActivated, this, [this] { HTMLabel2Click(); });
    BillingCurrencyLabel = new QLabel(this);
    BillingCurrencyLabel->setTextFormat(Qt::PlainText); // a description as typed
    BillingCurrencyLabel->setObjectName(QStringLiteral("BillingCurrencyLabel"));
    BillingCurrencyLabel->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    // Shown only by CltIDComboClick, for a multi-currency client that has a billing currency.
    BillingCurrencyLabel->hide();
    CloseJobsCheckBox = new QCheckBox(QStringLiteral("Close Projects once Invoiced"), this);
    CloseJobsCheckBox->setObjectName(QStringLiteral("CloseJobsCheckBox"));

    ProjectsGroupBox = new QGroupBox(QStringLiteral(" Projects to Bill "), this);
    ProjectsGroupBox->setObjectName(QStringLiteral("ProjectsGroupBox"));
    // Eight columns: six are shown and two are hidden keys.
    DataGrid = new QTableWidget(0, 8, ProjectsGroupBox);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setHorizontalHeaderLabels({QStringLiteral("Select"), QStringLiteral("Project"), QStringLiteral("Time"),
                                         QStringLiteral("Expenses"), QStringLiteral("Tax"), QStringLiteral("Total"),
                                         QString(), QString()});
    DataGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DataGrid->verticalHeader()->hide();
    // Nothing can be edited. Only the tick boxes change, through their user-checkable flag.
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Starting widths for the six visible columns, which the sample fitting below can widen.
    const int widths[] = {54, 259, 95, 95, 80, 100};
    for (int c = 0; c < 6; ++c)
        DataGrid->setColumnWidth(c, widths[c]);
    DataGrid->setColumnHidden(IdCol, true);
    DataGrid->setColumnHidden(KindCol, true);
    // Amounts of a large client on one line; every column in sight.
    for (int c = 2; c <= 5; ++c)
        FitColumnToSample(DataGrid, c, QStringLiteral("99,999,999.99"));
    FitColumnHeadings(DataGrid->horizontalHeader());
    FitGridToColumns(DataGrid);
    // Rows grow to a project's name as they are filled.
    ScrollRowsByPixels(DataGrid);
    // setItem during a fill also emits itemChanged, so fills are skipped. Only checkable cells in
    // the Select column, which only project rows have, count as ticks.
    connect(DataGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item->column() == SelectCol && (item->flags() & Qt::ItemIsUserCheckable))
            DataGridCheckBoxClick(item->row());
    });
    HTMLabel1 = new QLabel(this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setWordWrap(true);
    // Beside the fields they explain, so that the projects' grid has the
    // dialog's whole width and the dialog fits a first start's main window.
    HTMLabel1->setMinimumWidth(HTMLabel1->fontMetrics().averageCharWidth() * 36);
    HTMLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HTMLabel1->setText(QStringLiteral(
        "<font color=\"blue\"><b>These are the steps to invoice a Client:</b></font><ol>"
        "<li>Select the Client.</li>"
        "<li>Enter the Cutoff Date. Items after this date will not be invoiced.</li>"
        "<li>Enter the Invoice Date.</li>"
        "<li>Select the Type of Invoice.</li>"
        "<li>Check \"Close Projects once Invoiced\" to close the selected Projects once they are invoiced.</li>"
        "<li>When invoicing by Project, check the Projects to invoice.</li>"
        "<li>Press \"Next\" to preview the Invoice and override any selections.</li></ol>"));
    auto *groupLayout = new QHBoxLayout(ProjectsGroupBox);
    groupLayout->addWidget(DataGrid);

    OkBtn = new QPushButton(QStringLiteral("&Next"), this);
    OkBtn->setDefault(true);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // Stays disabled until the first list has loaded.
    OkBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *top = new QGridLayout;
    top->addWidget(cltLabel, 0, 0);
    top->addWidget(CltIDCombo, 0, 1, 1, 2);
    top->addWidget(BillingCurrencyLabel, 0, 3);
    top->addWidget(cutoffLabel, 1, 0);
    top->addWidget(CutoffDateEdit, 1, 1);
    top->addWidget(CutoffDateBtn, 1, 2);
    top->addWidget(invDateLabel, 2, 0);
    top->addWidget(InvDateEdit, 2, 1);
    top->addWidget(InvDateBtn, 2, 2);
    top->addWidget(typeLabel, 3, 0);
    top->addWidget(InvByComboBox, 3, 1, 1, 2);
    top->addWidget(CloseJobsCheckBox, 4, 1, 1, 2);
    top->addWidget(HTMLabel2, 5, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *fieldsAndSteps = new QHBoxLayout;
    fieldsAndSteps->addLayout(top);
    fieldsAndSteps->addWidget(HTMLabel1, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(fieldsAndSteps);
    v->addWidget(ProjectsGroupBox, 1);
    v->addLayout(buttons);
    // The width comes from the layout and the height is fixed at 520.
    resize(minimumSizeHint().width(), 520);

    // FormCreate: a header row dated today, bound to the controls.
    m_dm->InvHdrMem.setValue(QStringLiteral("CutoffDate"), QDate::currentDate());
    m_dm->InvHdrMem.setValue(QStringLiteral("InvDate"), QDate::currentDate());
    // Wrapped after the dates are set, so the bound edits open showing today.
    m_source = new EditBufferSource(m_dm->InvHdrMem, this);
    SetDataSourceByTag(this, m_source, 1);
    // With no client and a null cutoff remembered, the first real load is never mistaken for a
    // repeat.
    m_lastClient = -1;
    m_lastCutoff = QDate();

    connect(CltIDCombo, &QComboBox::currentIndexChanged, this, guarded([this] { CltIDComboClick(); }));
    connect(CutoffDateEdit, &ui::DateEdit::editingFinished, this, guarded([this] { LoadProjectsToBill(); }));
    connect(CutoffDateBtn, &QPushButton::clicked, this, guarded([this] { CutoffDateBtnClick(); }));
    connect(InvDateBtn, &QPushButton::clicked, this, guarded([this] { InvDateBtnClick(); }));
    connect(OkBtn, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    // Cancel is connected without guarded, as a plain lambda.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    // LoadProjectsToBill does nothing while m_creating is set, and showEvent clears it again.
    m_creating = false;
}

TSelectForInvoicingForm::~TSelectForInvoicingForm() = default;

void TSelectForInvoicingForm::showEvent(QShowEvent *event)
{
    m_creating = false;
    QDialog::showEvent(event);
}

// Reads the client from the header row, not from the combo. With multi-currency on, it shows the
// client's currency description, or hides the label when the client has none, and then reloads.
void TSelectForInvoicingForm::CltIDComboClick()
{
    if (m_dm->context().multiCurrency) {
        const BillingCurrency *c = m_dm->ClientBillingCurrency(m_dm->InvHdrMem.id(QStringLiteral("CltId")));
        BillingCurrencyLabel->setText(c ? c->descr : QString());
        BillingCurrencyLabel->setVisible(c != nullptr);
    }
    LoadProjectsToBill();
}

// The picked date goes through m_source, so the header row and the edit both change. Cancelling
// changes nothing.
void TSelectForInvoicingForm::pickDate(ui::DateEdit *edit, const QString &field)
{
    if (const std::optional<QDate> picked = ui::selectADate(this))
        m_source->setValue(field, *picked);
    edit->selectAll();
    edit->setFocus();
}

void TSelectForInvoicingForm::CutoffDateBtnClick()
{
    pickDate(CutoffDateEdit, QStringLiteral("CutoffDate"));
    // Reloads for the new cutoff. LoadProjectsToBill skips the rebuild if neither the client nor
    // the cutoff changed.
    LoadProjectsToBill();
}

void TSelectForInvoicingForm::InvDateBtnClick()
{
    pickDate(InvDateEdit, QStringLiteral("InvDate"));
}

bool TSelectForInvoicingForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<ui::DateEdit *>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        // A step key moves the date by stepOf's days and selects the whole text. Other keys pass
        // through.
        if (const int days = edit->stepOf(static_cast<QKeyEvent *>(event))) {
            edit->setDate(edit->date().addDays(days));
            edit->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Cells are enabled and selectable but not checkable, so the itemChanged filter ignores them. bold
// is used for the total rows.
void TSelectForInvoicingForm::setCell(int row, int col, const QString &text, bool bold, Qt::Alignment align)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QFont f = DataGrid->font();
    f.setBold(bold);
    item->setFont(f);
    item->setTextAlignment(align | Qt::AlignVCenter);
    DataGrid->setItem(row, col, item);
}

void TSelectForInvoicingForm::LoadProjectsToBill()
{
    const int cltId = m_dm->InvHdrMem.id(QStringLiteral("CltId"));
    const QDate cutoff = m_dm->InvHdrMem.date(QStringLiteral("CutoffDate"));
    // Read before the early exits, but nothing is built during construction or closing.
    if (m_creating || m_closing)
        return;
    // The same client and cutoff keep the current list and its ticks, for example when
    // editingFinished fires again on an unchanged date.
    if (m_listBuilt && cltId == m_lastClient && cutoff == m_lastCutoff)
        return;
    // No list, and no invoice, until a client is chosen: client 0 would
    // mean every client's work.
    if (cltId <= 0)
        return;
    ui::BusyCursor busy;
    // Keeps the itemChanged handler out of the fill.
    m_filling = true;
    DataGrid->setUpdatesEnabled(false);
    DataGrid->clearContents();
    // Starts with 100 rows and trims them at the end.
    DataGrid->setRowCount(100);
    m_toBillRow = 0;
    Money time, expenses, tax, total;

    // Replaces SelInvMem with this client's unbilled items up to the cutoff.
    m_dm->BuildSelectionList(cltId, cutoff);
    // Remembered so the next call can spot a repeat.
    m_lastClient = cltId;
    m_lastCutoff = cutoff;
    m_listBuilt = true;

    int row = 0;
    for (const db::Row &s : m_dm->SelInvMem) {
        // Keeps room for this row and both totals. At row 98, 98 + 3 = 101 is more than 100, so
        // the grid grows to 198 rows.
        if (row + 3 > DataGrid->rowCount())
            DataGrid->setRowCount(row + 100);
        // A JobId of 0 or less is the item for work with no project.
        setCell(row, ProjectCol,
                s.id(QStringLiteral("JobId")) > 0 ? s.text(QStringLiteral("JobName"))
                                                  : QStringLiteral("No Project Assigned"),
                false, Qt::AlignLeft);
        const Money amounts[] = {s.money(QStringLiteral("TimeAmt")), s.money(QStringLiteral("ExpensesAmt")),
                                 s.money(QStringLiteral("TaxAmt")), s.money(QStringLiteral("TotalAmt"))};
        for (int i = 0; i < 4; ++i)
            setCell(row, 2 + i, FormatAmount(QString(), amounts[i]), false, Qt::AlignRight);
        // The id that DataGridCheckBoxClick uses to find this item in SelInvMem.
        setCell(row, IdCol, QString::number(s.id(QStringLiteral("Id"))), false, Qt::AlignLeft);
        setCell(row, KindCol, QString::number(ProjectRow), false, Qt::AlignLeft);
        auto *box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Every fresh list starts with no boxes ticked, so "Total to Bill" starts at zero.
        box->setCheckState(Qt::Unchecked);
        DataGrid->setItem(row, SelectCol, box);
        DataGrid->resizeRowToContents(row);
        time += amounts[0], expenses += amounts[1], tax += amounts[2], total += amounts[3];
        ++row;
    }
    // Total rows have no tick box and no IdCol, and they are marked TotalRow.
    const auto totalRow = [this](int r, const QString &caption, const Money (&values)[4]) {
        setCell(r, ProjectCol, caption, true, Qt::AlignRight);
        for (int i = 0; i < 4; ++i)
            setCell(r, 2 + i, FormatAmount(QString(), values[i]), true, Qt::AlignRight);
        setCell(r, KindCol, QString::number(TotalRow), false, Qt::AlignLeft);
    };
    const Money unbilled[4] = {time, expenses, tax, total};
    const Money none[4] = {};
    totalRow(row, QStringLiteral("Total Unbilled: "), unbilled);
    totalRow(row + 1, QStringLiteral("Total to Bill: "), none);
    // With three projects, rows 0 to 2 hold projects, row 3 holds Total Unbilled and row 4 holds
    // Total to Bill. An empty list puts the two totals at rows 0 and 1, so m_toBillRow is always
    // at least 1 after a load.
    m_toBillRow = row + 1;
    // Drops the spare rows left from the 100-row blocks.
    DataGrid->setRowCount(row + 2);
    DataGrid->setCurrentCell(0, ProjectCol);
    DataGrid->setUpdatesEnabled(true);
    m_filling = false;
    // Stays enabled from now on, even if a later list is empty.
    OkBtn->setEnabled(true);
}

void TSelectForInvoicingForm::DataGridCheckBoxClick(int row)
{
    bool ok = false;
    // A missing or unreadable id counts as 0, and a missing kind counts as a total row. Either one
    // stops the handler.
    int id = DataGrid->item(row, IdCol) ? DataGrid->item(row, IdCol)->text().toInt(&ok) : 0;
    if (!ok)
        id = 0;
    const int kind = DataGrid->item(row, KindCol) ? DataGrid->item(row, KindCol)->text().toInt() : TotalRow;
    if (id <= 0 || kind != ProjectRow)
        return;
    // find returns -1 when no item has this Id.
    const int s = m_dm->SelInvMem.find({db::SortKey{QStringLiteral("Id")}}, {id});
    if (s < 0)
        return;
    // SelInvMem, not the grid, holds the ticks that invoicing reads.
    m_dm->SelInvMem.setValue(s, QStringLiteral("Selected"), DataGrid->item(row, SelectCol)->checkState() == Qt::Checked);
    UpdateTotalToBill();
}

void TSelectForInvoicingForm::UpdateTotalToBill()
{
    // A value of 0 means no list has been built yet.
    if (m_toBillRow <= 0)
        return;
    // Sums the Selected items in SelInvMem, not the grid cells.
    Money sums[4];
    const char *fields[] = {"TimeAmt", "ExpensesAmt", "TaxAmt", "TotalAmt"};
    for (const db::Row &s : m_dm->SelInvMem)
        if (s.flag(QStringLiteral("Selected")))
            for (int i = 0; i < 4; ++i)
                sums[i] += s.money(QString::fromLatin1(fields[i]));
    // setCell replaces items, which emits itemChanged, so the flag is raised again here.
    m_filling = true;
    DataGrid->setUpdatesEnabled(false);
    for (int i = 0; i < 4; ++i)
        setCell(m_toBillRow, 2 + i, FormatAmount(QString(), sums[i]), true, Qt::AlignRight);
    DataGrid->setUpdatesEnabled(true);
    m_filling = false;
}

void TSelectForInvoicingForm::OkBtnClick()
{
    const int cltId = m_dm->InvHdrMem.id(QStringLiteral("CltId"));
    const QDate invDate = m_dm->InvHdrMem.date(QStringLiteral("InvDate"));
    const QDate cutoff = m_dm->InvHdrMem.date(QStringLiteral("CutoffDate"));
    const bool closeJobs = CloseJobsCheckBox->isChecked();
    const int index = InvByComboBox->currentIndex();
    // Does nothing, and shows no message, when no client is set.
    if (cltId <= 0)
        return;
    // "Detailed Invoice by Date" invoices the whole client on one screen and ignores the ticks.
    if (index == 2) {
        TNewDetailJobsInvoiceWithCurrencyForm screen(m_context);
        screen.ShowForClient(cltId, false, invDate, cutoff, closeJobs);
        closeWizard();
        return;
    }
    // The multi-project screen gets the data module itself, ticks included.
    if (index == 1) {
        TCreateMultiJobsInvoiceForm screen(m_context);
        screen.ShowForClient(*m_dm, cltId, invDate, cutoff, closeJobs);
        closeWizard();
        return;
    }
    // Sets SelectedJobCount and NoJobSelected, which the branches below read.
    m_dm->CheckSelectedJobs();
    const int projects = m_dm->SelectedJobCount;
    const bool noJob = m_dm->NoJobSelected;
    // If nothing is ticked, none of the branches runs and the dialog stays open.
    if (projects == 0 && noJob) {
        // Work without a project is invoiced line by line whatever the type.
        TNewDetailJobsInvoiceWithCurrencyForm screen(m_context);
        screen.ShowForClient(cltId, true, invDate, cutoff, closeJobs);
        closeWizard();
    } else if (projects == 1 && !noJob) {
        CreateSelectedInvoices();
        closeWizard();
    } else if (projects > 0) {
        if (ui::Messages::show(QStringLiteral("Multiple Items have been selected to Invoice.\r\nThis means you will "
                                              "be creating mulitple Invoices for this Client.\r\n\r\nIs it ok to "
                                              "proceeed?"),
                               QStringLiteral("Confirm"), ui::MsgIcon::Question, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes)
            != QMessageBox::Yes)
            return;
        CreateSelectedInvoices();
        closeWizard();
    }
}

// Opens one creation screen for each ticked item with a JobId above 0: index 3 by task, 4 by task
// and date, any other index by project. After that, a ticked no-project item gets a client-wide
// detail invoice of its own.
void TSelectForInvoicingForm::CreateSelectedInvoices()
{
    const int cltId = m_dm->InvHdrMem.id(QStringLiteral("CltId"));
    const QDate invDate = m_dm->InvHdrMem.date(QStringLiteral("InvDate"));
    const QDate cutoff = m_dm->InvHdrMem.date(QStringLiteral("CutoffDate"));
    const bool closeJobs = CloseJobsCheckBox->isChecked();
    const int index = InvByComboBox->currentIndex();
    // A copy: each screen runs while the list stays as ticked.
    const db::MemTable selection = m_dm->SelInvMem;
    for (const db::Row &s : selection) {
        const int job = s.id(QStringLiteral("JobId"));
        if (!s.flag(QStringLiteral("Selected")) || job <= 0)
            continue;
        if (index == 3) {
            TCreateInvoiceByTaskDateForm screen(m_context);
            screen.ShowByTask(cltId, job, invDate, cutoff, closeJobs);
        } else if (index == 4) {
            TCreateInvoiceByTaskDateForm screen(m_context);
            screen.ShowByTaskDate(cltId, job, invDate, cutoff, closeJobs);
        } else {
            TNewDetailJobsInvoiceWithCurrencyForm screen(m_context);
            screen.ShowForProject(cltId, job, invDate, cutoff, closeJobs);
        }
    }
    // Only a JobId of exactly 0 counts as the no-project item here.
    const int noJob = selection.find({db::SortKey{QStringLiteral("JobId")}}, {0});
    if (noJob >= 0 && selection.at(noJob).flag(QStringLiteral("Selected"))) {
        TNewDetailJobsInvoiceWithCurrencyForm screen(m_context);
        screen.ShowForClient(cltId, true, invDate, cutoff, closeJobs);
    }
}

void TSelectForInvoicingForm::HTMLabel2Click()
{
    TViewInvoiceTypesMessageForm help(this);
    ui::execModal(&help);
}

// Raising m_closing first keeps reject and closeEvent from asking, and stops any late reload.
void TSelectForInvoicingForm::closeWizard()
{
    m_closing = true;
    accept();
}

void TSelectForInvoicingForm::CancelBtnClick()
{
    // The default answer is No, and declining keeps the dialog open.
    if (!ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    m_closing = true;
    QDialog::reject();
}

// Escape comes here. It asks about discarding unless the dialog is already closing.
void TSelectForInvoicingForm::reject()
{
    if (m_closing)
        QDialog::reject();
    else
        CancelBtnClick();
}

// The title-bar close asks as well. CancelBtnClick sets m_closing only when the user agrees, and
// the event is accepted only in that case.
void TSelectForInvoicingForm::closeEvent(QCloseEvent *event)
{
    if (!m_closing)
        CancelBtnClick();
    if (m_closing)
        event->accept();
    else
        event->ignore();
}
