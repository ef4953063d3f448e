/*
 * Builds the "Client Payments" window, fills its grid from the payment rows of the report data
 * module, and routes the header links to refresh, new, delete, print and help. The constructor
 * lays out the widgets, loads the bank and client lists and wires the signals. The payment list is
 * first loaded on the first show. After that, changed dates, the combos, the sort choice, a
 * currency change and bringing the window to the front each lead to RefreshPayments, which runs
 * fillPayments. fillPayments marks every row with its kind, payment id and row id in hidden
 * columns, and UpdateLinks, DeleteSelectedPayment and FollowCurrencies read those columns back.
 * m_loaded keeps the dates and data state of the last read so that reloads happen only when
 * something differs.
 */
#include "billing/forms/ViewClientPaymentsForm.h"

#include "app/ViewTables.h"
#include "platform/ui/ReadsWhenFronted.h"

#include "app/KVAcctUtils.h"
#include "app/ParamsDM.h"
#include "app/forms/Guarded.h"
#include "billing/ArRptDM.h"
#include "billing/ArTransDM.h"
#include "billing/ClientPaymentsRpt.h"
#include "billing/forms/NewCltDepositForm.h"
#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "platform/ui/HtmlCellDelegate.h"
#include "platform/ui/LinkHeader.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>

namespace {

// The header keeps its title and its links in their places whatever row is
// selected, so a link is where it was a moment ago; "Delete" is grey where
// the selected line holds no payment.
QString linksText(bool onPayment)
{
    // The live link's anchor "void" is what LinksPanelAnchorClick turns into
    // DeleteSelectedPayment.
    const QString del = onPayment ? QStringLiteral("<a href=\"void\">Delete</a>")
                                  : ui::greyLink(QStringLiteral("void"), QStringLiteral("Delete"));
    return QStringLiteral("<b><font color=\"navy\">Client Payments</font></b>&nbsp;&nbsp;<a href=\"refresh\">Refresh</a> "
                          "<a href=\"new\">New</a> ")
           + del + QStringLiteral(" <a href=\"print\">Print</a> <a href=\"help\">Help</a>");
}

} // namespace

// m_ctx is declared before m_params in the header, so m_ctx.dateMask has already been moved in
// when TParamsDM is built from it; reordering those members would hand it an emptied context.
TViewClientPaymentsForm::TViewClientPaymentsForm(db::FolderDatabase &companyDb, BillingContext context,
                                                 QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_companyDb(companyDb)
    , m_ctx(std::move(context))
    , m_params(std::make_unique<TParamsDM>(companyDb, m_ctx.dateMask))
    , m_arRpt(std::make_unique<TArRptDM>(companyDb, m_ctx))
{
    setObjectName(QStringLiteral("ViewClientPaymentsForm"));
    setWindowTitle(QStringLiteral("Client Payments"));
    // Closing the window, for example through the Close link, deletes it, so the destructor runs
    // at close rather than with a parent.
    setAttribute(Qt::WA_DeleteOnClose);
    ui::setHelpContext(this, HelpContext);
    setFixedSize(771, 461);

    auto named = [this](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    FromDateEdit = named(new ui::DateEdit(this), "FromDateEdit");
    ThruDateEdit = named(new ui::DateEdit(this), "ThruDateEdit");
    // Each date box takes the edit mask that the parameters hold under its own field name.
    FromDateEdit->setEditMask(m_params->editMask(QStringLiteral("FromDate")));
    ThruDateEdit->setEditMask(m_params->editMask(QStringLiteral("ThruDate")));
    FromDateBtn = named(new QPushButton(this), "FromDateBtn");
    ThruDateBtn = named(new QPushButton(this), "ThruDateBtn");
    ui::makeDateButton(FromDateBtn);
    ui::makeDateButton(ThruDateBtn);
    BankIdCombo = named(new QComboBox(this), "BankIdCombo");
    CltIdCombo = named(new QComboBox(this), "CltIdCombo");
    SortByComboBox = named(new QComboBox(this), "SortByComboBox");
    // Index 1 means client grouping; fillPayments and PrintPayments both test for exactly that
    // index, and any other index means bank grouping.
    SortByComboBox->addItems({QStringLiteral("Bank / Date"), QStringLiteral("Client / Date")});
    LinksPanel = named(new ui::LinkLabel(linksText(false), this), "LinksPanel");
    HTMLabel1 = named(new ui::LinkLabel(QStringLiteral("<a href=\"close\">Close</a>"), this), "HTMLabel1");
    // There are eleven columns but only eight titles: columns 8 to 10 (ColLineType, ColPaymentId,
    // ColRowId) carry the markers of each line and stay hidden.
    DataGrid = named(new QTableWidget(0, 11, this), "DataGrid");
    DataGrid->setHorizontalHeaderLabels({QStringLiteral("Bank / Client"), QStringLiteral("Date"),
                                         QStringLiteral("Client's Check No."), QStringLiteral("Invoice No. Applied To"),
                                         QStringLiteral("Invoice Amount"), QStringLiteral("Cash Rcv'd"),
                                         QStringLiteral("Adjustments"), QStringLiteral("Comments")});
    const int widths[] = {139, 73, 71, 68, 81, 81, 81, 156};
    for (int c = 0; c < 8; ++c)
        DataGrid->setColumnWidth(c, widths[c]);
    for (int c = ColLineType; c <= ColRowId; ++c)
        DataGrid->setColumnHidden(c, true);
    // The columns share the grid's width; the amounts, up to the largest
    // a payment holds, take what the names and comments can spare.
    KeepGridColumnsStretched(DataGrid);
    FitColumnToDates(DataGrid, 1);
    FitColumnHeadings(DataGrid->horizontalHeader());
    // Group headings and totals are bold: markup the program writes, drawn as such.
    wrapTextInRows(DataGrid);
    DataGrid->verticalHeader()->hide();
    // With whole-row single selection, currentRow always names one grid line, whose hidden columns
    // identify it.
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::tabLeavesGrid(DataGrid);
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *grid = new QGridLayout(this);
    grid->addWidget(LinksPanel, 0, 0, 1, 6);
    grid->addWidget(HTMLabel1, 0, 6, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("From:"), this), 1, 0);
    grid->addWidget(FromDateEdit, 1, 1);
    grid->addWidget(FromDateBtn, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Thru:"), this), 1, 3);
    grid->addWidget(ThruDateEdit, 1, 4);
    grid->addWidget(ThruDateBtn, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Bank:"), this), 2, 0);
    grid->addWidget(BankIdCombo, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Client:"), this), 2, 3);
    grid->addWidget(CltIdCombo, 2, 4, 1, 2);
    auto *sortByLabel = new QLabel(QStringLiteral("&Sort By:"), this);
    sortByLabel->setBuddy(SortByComboBox);
    grid->addWidget(sortByLabel, 3, 0);
    grid->addWidget(SortByComboBox, 3, 1, 1, 2);
    grid->addWidget(DataGrid, 4, 0, 1, 7);

    m_params->OpenBankAccts();
    m_params->OpenClients();
    // The leading blank entry carries 0, which filter() returns and fillPayments treats as "all
    // banks".
    BankIdCombo->addItem(QString(), 0);
    for (const Record &r : m_params->BankAcctTbl)
        BankIdCombo->addItem(r.text(QStringLiteral("AcctName")), r.value(QStringLiteral("ID")));
    // The same blank entry here stands for "all clients".
    CltIdCombo->addItem(QString(), 0);
    for (const Record &r : m_params->ClientsTbl)
        CltIdCombo->addItem(r.text(QStringLiteral("CltName")), r.value(QStringLiteral("ID")));
    const QDate today = QDate::currentDate();
    // By default the range runs from the first of the current month through today.
    FromDateEdit->setDate(QDate(today.year(), today.month(), 1));
    ThruDateEdit->setDate(today);

    // Leaving a date field reloads the list when the date changed: a click
    // into the grid right after keeps the row it was aimed at.
    for (ui::DateEdit *e : {FromDateEdit, ThruDateEdit})
        connect(e, &ui::DateEdit::editingFinished, this, [this] {
            // A Tab through an unchanged date does not reload the list, so the selection and
            // scroll position survive.
            if (m_loaded.differs({FromDateEdit->date(), ThruDateEdit->date()}))
                RefreshPayments();
        });
    connect(FromDateBtn, &QPushButton::clicked, this, [this] { pickDate(FromDateEdit); });
    connect(ThruDateBtn, &QPushButton::clicked, this, [this] { pickDate(ThruDateEdit); });
    for (QComboBox *c : {BankIdCombo, CltIdCombo})
        connect(c, &QComboBox::activated, this, &TViewClientPaymentsForm::RefreshPayments);
    // A change of sort reloads the list at once, because the grouping and all the totals depend on
    // it.
    connect(SortByComboBox, &QComboBox::currentIndexChanged, this, &TViewClientPaymentsForm::RefreshPayments);
    connect(LinksPanel, &QLabel::linkActivated, this,
            [this](const QString &anchor) { guarded([this, anchor] { LinksPanelAnchorClick(anchor); })(); });
    // Closing here also deletes the window, because of WA_DeleteOnClose.
    connect(HTMLabel1, &QLabel::linkActivated, this, &QWidget::close);
    // The row is -1 after the grid is cleared. Spacer rows written by closeCheck have no line-type
    // item, so they pass 0, which greys out Delete just as headings and totals do.
    connect(DataGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        const QTableWidgetItem *kind = row >= 0 ? DataGrid->item(row, ColLineType) : nullptr;
        UpdateLinks(kind ? kind->text().toInt() : 0);
    });
    // Its amounts are in the local currency with multi-currency on.
    m_ctx.settings.whenCurrenciesChange(this, [this] { FollowCurrencies(); });
    // m_loaded learns which database and which receivables tables the list comes from, so that
    // dataChanged below can compare them with their state at the last read.
    m_loaded.watch([&companyDb]() -> db::Database & { return companyDb.db(); }, viewtables::receivables());
    // A payment posted or deleted meanwhile, elsewhere or by another
    // program: brought to the front, the view shows it, on the line it was.
    new ui::ReadsWhenFronted(this, [this] {
        // FollowCurrencies is used rather than RefreshPayments so that the selected line is found
        // again after the reread.
        if (m_loaded.dataChanged())
            FollowCurrencies();
    });
}

void TViewClientPaymentsForm::FollowCurrencies()
{
    // Before the first show nothing has been loaded, and this early return keeps the list's first
    // read in showEvent.
    if (!m_shown)
        return;
    // The settings are picked up before the reread, so the new amounts follow the current currency
    // setting.
    m_ctx.followSettings();
    // The payment line the person was on; else the line of that place.
    const int row = DataGrid->currentRow();
    // The row id is read before RefreshPayments clears the grid. Headings, totals and blanks have
    // no row id, so the id is empty for them and the search is skipped.
    const QTableWidgetItem *was = row >= 0 ? DataGrid->item(row, ColRowId) : nullptr;
    const QString id = was ? was->text() : QString();
    RefreshPayments();
    // For example, if row id 37 sat on row 5 and a new payment now puts it on row 6, the cursor
    // goes to row 6. If 37 is gone, the cursor stays on row 5 when that row still exists;
    // otherwise it stays where fillPayments put it.
    for (int r = 0; !id.isEmpty() && r < DataGrid->rowCount(); ++r)
        if (const QTableWidgetItem *item = DataGrid->item(r, ColRowId); item && item->text() == id) {
            DataGrid->setCurrentCell(r, 0);
            return;
        }
    if (row >= 0 && row < DataGrid->rowCount())
        DataGrid->setCurrentCell(row, 0);
}

TViewClientPaymentsForm::~TViewClientPaymentsForm()
{
    // A view deleted while shown hands the focus on as its QWidget part
    // goes: the date boxes would report leaving to a view whose data is gone.
    for (ui::DateEdit *e : {FromDateEdit, ThruDateEdit})
        disconnect(e, nullptr, this, nullptr);
}

// Only the first show loads the list; later shows leave it as it is.
void TViewClientPaymentsForm::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        RefreshPayments();
    }
    QWidget::showEvent(event);
}

int TViewClientPaymentsForm::filter(QComboBox *combo) const
{
    // Both cases give 0: an empty combo (index -1) and the blank first entry. fillPayments filters
    // only on ids above 0.
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

void TViewClientPaymentsForm::pickDate(ui::DateEdit *edit)
{
    // A cancelled pick changes nothing. Refreshing here records the new dates in m_loaded, so
    // leaving the box afterwards does not reload a second time.
    if (const auto picked = ui::selectADate(this)) {
        edit->setDate(*picked);
        edit->selectAll();
        edit->setFocus();
        RefreshPayments();
    }
}

void TViewClientPaymentsForm::RefreshPayments()
{
    // guarded returns a callable, and the trailing () runs it at once.
    guarded([this] { fillPayments(); })();
}

void TViewClientPaymentsForm::fillPayments()
{
    const int bankFilter = filter(BankIdCombo);
    const int cltFilter = filter(CltIdCombo);
    const bool byClient = SortByComboBox->currentIndex() == 1;
    // Painting stays off while the rows are rebuilt. It is turned back on either by the scope
    // guard or at the end of the method.
    DataGrid->setUpdatesEnabled(false);
    DataGrid->clearSpans();
    DataGrid->setRowCount(0);
    // A list that cannot be read or totalled whole (a total too large to
    // be held) is not shown half: the grid is left empty, and drawn again,
    // while the error says why.
    auto emptied = qScopeGuard([this] {
        DataGrid->clearSpans();
        DataGrid->setRowCount(0);
        DataGrid->setUpdatesEnabled(true);
    });
    // The read mark is taken before the load, so a change made while the load runs still counts as
    // a change at the next dataChanged check.
    m_loaded.read({FromDateEdit->date(), ThruDateEdit->date()});
    m_arRpt->LoadClientPayments(FromDateEdit->date(), ThruDateEdit->date());
    // The rows come back ordered by the grouping key (0 for bank, 1 for client), and the loop
    // below depends on that to close a group when the key changes.
    m_arRpt->SortClientPayments(byClient ? 1 : 0);

    using Totals = std::array<Money, 3>;
    // Index 0 is the invoice amount, 1 the cash received and 2 the adjustments, matching grid
    // columns 4 to 6.
    Totals check{}, group{}, total{};
    int checkCount = 0;
    int groupCount = 0;
    int line = 0;
    // put grows the grid as needed. The HtmlRole flag tells the cell whether its text is markup,
    // and only the amount columns are right-aligned.
    auto put = [&](int row, int col, const QString &text, bool html = false) {
        if (DataGrid->rowCount() <= row)
            DataGrid->setRowCount(row + 1);
        auto *item = new QTableWidgetItem(text);
        item->setData(db::RecordTableModel::HtmlRole, html);
        if (col >= 4 && col <= 6)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DataGrid->setItem(row, col, item);
    };
    // totalLine writes on the current line but does not advance it; the caller does.
    auto totalLine = [&](const QString &label, const Totals &t) {
        put(line, 0, HtmlRightBold(label), true);
        for (int i = 0; i < 3; ++i)
            put(line, 4 + i, HtmlRightBold(FormatAmount(t[i])), true);
        put(line, ColLineType, QString::number(TotalLine));
    };
    // A check applied to one invoice gets an unmarked empty row instead of a total. With two
    // invoices, for example, the rows are payment, payment, then "Check Total:". Either way a line
    // is used.
    auto closeCheck = [&] {
        if (checkCount > 1)
            totalLine(QStringLiteral("Check Total:"), check);
        else if (DataGrid->rowCount() <= line)
            DataGrid->setRowCount(line + 1);
        ++line;
        check = {};
        checkCount = 0;
    };
    // groupCount counts payment rows, not checks, so one check applied to two invoices still gets
    // a group total. That total is followed by a BlankLine row.
    auto closeGroup = [&] {
        if (groupCount > 1) {
            totalLine(byClient ? QStringLiteral("Client Total:") : QStringLiteral("Bank Total:"), group);
            ++line;
            put(line, ColLineType, QString::number(BlankLine));
            ++line;
        }
        group = {};
        groupCount = 0;
    };

    // Keys start at 0 (a payment without a bank or client is a group of its
    // own): -1 is "no group yet".
    int prevKey = -1;
    int prevPayment = 0;
    QString prevDocNo;
    // Example with bank grouping, where bank A has check 101 applied to two invoices and check 102
    // applied to one: heading A, 101, 101, Check Total, 102, empty row, Bank Total, BlankLine.
    // That makes eight lines before the next bank.
    for (const db::Row &r : m_arRpt->CRMem) {
        if (bankFilter > 0 && r.id(QStringLiteral("BankID")) != bankFilter)
            continue;
        if (cltFilter > 0 && r.id(QStringLiteral("CltId")) != cltFilter)
            continue;
        const int key = r.id(byClient ? QStringLiteral("CltId") : QStringLiteral("BankID"));
        // A new group first closes the previous check and group, but only once a group exists.
        if (key != prevKey) {
            if (prevKey >= 0) {
                closeCheck();
                closeGroup();
            }
            put(line, 0, HtmlBold(r.text(byClient ? QStringLiteral("CltName") : QStringLiteral("AcctName")).toHtmlEscaped()),
                true);
            // The heading has its line to itself: it reads whole across
            // the columns.
            DataGrid->setSpan(line, 0, 1, 8);
            put(line, ColLineType, QString::number(GroupHeading));
            ++line;
        } else if (r.id(QStringLiteral("ArPaymentId")) != prevPayment || r.text(QStringLiteral("DocNo")) != prevDocNo) {
            closeCheck();
        }
        // The previous values are updated only after the comparison above has used them.
        prevKey = key;
        prevPayment = r.id(QStringLiteral("ArPaymentId"));
        prevDocNo = r.text(QStringLiteral("DocNo"));

        const Totals amounts{r.money(QStringLiteral("CvtArAmt")), r.money(QStringLiteral("CvtCashAmt")),
                             r.money(QStringLiteral("CvtAdjAmt"))};
        put(line, 0, r.text(byClient ? QStringLiteral("AcctName") : QStringLiteral("CltName")));
        put(line, 1, dateentry::toText(r.date(QStringLiteral("TransDate"))));
        put(line, 2, r.text(QStringLiteral("DocNo")));
        put(line, 3, r.text(QStringLiteral("ApplyToNo")));
        for (int i = 0; i < 3; ++i)
            put(line, 4 + i, FormatAmount(amounts[i]));
        put(line, 7, r.text(QStringLiteral("Comments")));
        put(line, ColLineType, QString::number(PaymentLine));
        // The payment id is the one DeleteSelectedPayment deletes. The row id is what
        // FollowCurrencies searches for to find the line again.
        put(line, ColPaymentId, QString::number(prevPayment));
        put(line, ColRowId, QString::number(r.id(QStringLiteral("ID"))));
        DataGrid->resizeRowToContents(line);
        ++line;
        for (int i = 0; i < 3; ++i) {
            check[i] += amounts[i];
            group[i] += amounts[i];
            total[i] += amounts[i];
        }
        ++checkCount;
        ++groupCount;
    }
    // When no row passes the filters, no totals are written and the grid stays empty.
    if (prevKey >= 0) {
        closeCheck();
        closeGroup();
        totalLine(QStringLiteral("Final Total:"), total);
        ++line;
    }
    // From here on the written rows are kept.
    emptied.dismiss();
    // Cuts the count to exactly the lines written, including the empty rows that closeCheck
    // reserved.
    DataGrid->setRowCount(line);
    // Selecting the last line, which is the Final Total, fires currentCellChanged, so Delete
    // starts out greyed.
    if (line > 0)
        DataGrid->setCurrentCell(line - 1, 0);
    DataGrid->setUpdatesEnabled(true);
}

void TViewClientPaymentsForm::UpdateLinks(int lineType)
{
    // The whole header is rebuilt, so the title and the other links stay where they were.
    LinksPanel->setText(linksText(lineType == PaymentLine));
}

void TViewClientPaymentsForm::LinksPanelAnchorClick(const QString &anchor)
{
    // Unknown anchors do nothing.
    if (anchor == QLatin1String("refresh"))
        RefreshPayments();
    else if (anchor == QLatin1String("new"))
        NewPayment();
    else if (anchor == QLatin1String("print"))
        PrintPayments();
    else if (anchor == QLatin1String("void"))
        DeleteSelectedPayment();
    else if (anchor == QLatin1String("help"))
        ui::showHelp(HelpContext);
}

// The braces destroy the deposit form before the list is reread. The reread happens whether or not
// anything was saved. The form starts on the filtered bank, or gets 0 when no bank is chosen.
void TViewClientPaymentsForm::NewPayment()
{
    {
        TNewCltDepositForm form(m_companyDb, m_ctx);
        form.ShowFor(filter(BankIdCombo));
    }
    RefreshPayments();
}

void TViewClientPaymentsForm::PrintPayments()
{
    // The report follows the grid's grouping and is given the data module as last loaded, together
    // with the current combo filters.
    std::unique_ptr<TClientPaymentsRpt> report;
    if (SortByComboBox->currentIndex() == 1)
        report = std::make_unique<TClientPaymentsByClientRptForm>();
    else
        report = std::make_unique<TClientPaymentsByBankRptForm>();
    report->PrintReport(*m_arRpt, filter(BankIdCombo), filter(CltIdCombo));
}

void TViewClientPaymentsForm::DeleteSelectedPayment()
{
    // A line that holds no payment (a heading, a total, a blank) does
    // nothing, without a word.
    const int row = DataGrid->currentRow();
    // A row without both hidden items is treated like a heading or a total.
    const QTableWidgetItem *kind = row >= 0 ? DataGrid->item(row, ColLineType) : nullptr;
    const QTableWidgetItem *payment = row >= 0 ? DataGrid->item(row, ColPaymentId) : nullptr;
    if (!kind || kind->text().toInt() != PaymentLine || !payment)
        return;
    const int paymentId = payment->text().toInt();
    if (!ui::Messages::confirm(QStringLiteral("Delete this Entry?"), QMessageBox::Yes, QStringLiteral("Confirm")))
        return;
    // A refused or failed delete is told (the data are as they were: the
    // delete is one transaction); the list stays as it is.
    try {
        // Each delete uses a fresh TArTransDM on the same database and context.
        TArTransDM(m_companyDb, m_ctx).DeletePayment(paymentId);
    } catch (const std::exception &e) {
        ui::Messages::showUnhandled(e);
        return;
    }
    // The list is reread only after a delete that succeeded.
    RefreshPayments();
}
