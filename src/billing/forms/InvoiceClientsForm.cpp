/*
 * Lists the invoices between two dates, for one client or for all, in one of four orders. In the
 * local currency it adds subtotal rows by date, by client, or by client and project, and a final
 * total. The date edits are bound to the params table through TFieldSource, and they and the
 * combos call RefreshInvoices. RefreshInvoices reselects InvListMem through TInvViewsDM, refills
 * the TCellGrid and keeps the invoice that was selected. Hidden KindCol and IdCol cells tell
 * invoice rows apart from total and blank rows and carry each invoice's id. selectedInvoice maps
 * the selected row back to its list record for print, void, delete and double-click. The header
 * links and grid keys dispatch to these operations, and the dates and sort choice are kept in the
 * account's InvoicesSettings.
 */
#include "billing/forms/InvoiceClientsForm.h"

#include "app/ViewTables.h"
#include "platform/ui/ReadsWhenFronted.h"

#include "app/KVAcctDM.h"
#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"
#include "app/ParamsDM.h"
#include "app/forms/ScreenRegistry.h"
#include "billing/InvTransDM.h"
#include "billing/InvViewsDM.h"
#include "billing/MastersDM.h"
#include "billing/forms/CellGrid.h"
#include "billing/forms/OpenScreens.h"
#include "billing/forms/SelectVoidDateForm.h"
#include "platform/core/Errors.h"
#include "platform/core/MoneyTotal.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FocusLeaving.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/LinkHeader.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "print/forms/ExportGridsForm.h"
#include "time/forms/FieldSource.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// A refill starts with this many rows; endFill keeps that count when at most one row was written.
const int kEmptyRows = 100; // header row included

} // namespace

// A total past what an amount holds (amounts put into the data by other
// means than posting) is left out of its row, saying so, while every
// invoice is still listed, so that the one at fault can be found and voided.
struct TInvoiceClientsForm::Sums
{
    // Each sum follows whether it went past what an amount holds (tooLarge), so writeTotal can
    // print a marker in its place.
    MoneyTotal time, expenses, tax, total, balance;
    // `at` holds where the five converted amounts sit in the row.
    void add(const db::Row &r, const int (&at)[5])
    {
        time += r.money(at[0]);
        expenses += r.money(at[1]);
        tax += r.money(at[2]);
        total += r.money(at[3]);
        balance += r.money(at[4]);
    }
};

TInvoiceClientsForm::TInvoiceClientsForm(TKVAcctDM &kvacct, bool shortCaptions, QWidget *parent)
    : QWidget(parent), m_kvacct(kvacct), m_shortCaptions(shortCaptions)
{
    // The view deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Invoice Clients"));
    ui::setHeading(this, QStringLiteral("Invoices"));
    ui::setHelpContext(this, HelpContext);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setMinimumHeight(40);
    auto *headerLayout = new QHBoxLayout(header);
    AdvPanel1 = new ui::LinkLabel(header);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setTextFormat(Qt::RichText);
    // The links of a multi-currency company run to a second line where the
    // view is narrow rather than off its edge.
    AdvPanel1->setWordWrap(true);
    HTMLabel1 = ui::addLinksAndClose(
        this, headerLayout, AdvPanel1, [this](const QString &anchor) { AdvPanel1AnchorClick(anchor); },
        [this](const QString &anchor) { return AdvPanel1AnchorHint(anchor); });
    layout->addWidget(header);

    auto *criteria = new QWidget(this);
    auto *grid = new QGridLayout(criteria);
    // Builds the label, date edit and picker button of one criteria row. The edit goes through
    // eventFilter for date steps and Enter.
    const auto dateRow = [&](int row, const QString &label, ui::DateEdit *&edit, QToolButton *&btn, const char *name) {
        edit = new ui::DateEdit(criteria);
        edit->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
        btn = new QToolButton(criteria);
        btn->setObjectName(QString::fromLatin1(name) + QStringLiteral("Btn"));
        ui::makeDateButton(btn);
        auto *l = new QLabel(label, criteria);
        l->setBuddy(edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(btn, row, 2);
        edit->installEventFilter(this);
        // A refresh follows only when the dates differ from those last read (m_shown.read), so
        // entering the same dates again does not read the list again.
        connect(edit, &ui::DateEdit::dateEntered, this, [this] {
            if (m_shown.differs({FromDateEdit->date(), ThruDateEdit->date()}))
                RefreshInvoices();
        });
    };
    dateRow(0, QStringLiteral("&From:"), FromDateEdit, FromDateBtn, "FromDate");
    dateRow(1, QStringLiteral("&Thru:"), ThruDateEdit, ThruDateBtn, "ThruDate");
    connect(FromDateBtn, &QToolButton::clicked, this, [this] { pickDate(FromDateEdit); });
    connect(ThruDateBtn, &QToolButton::clicked, this, [this] { pickDate(ThruDateEdit); });

    CltIdCombo = new QComboBox(criteria);
    CltIdCombo->setObjectName(QStringLiteral("CltIdCombo"));
    auto *cltLabel = new QLabel(QStringLiteral("&Client:"), criteria);
    cltLabel->setBuddy(CltIdCombo);
    grid->addWidget(cltLabel, 0, 3);
    grid->addWidget(CltIdCombo, 0, 4);
    SortByComboBox = new QComboBox(criteria);
    SortByComboBox->setObjectName(QStringLiteral("SortByComboBox"));
    // The item order is the sortBy index used by RefreshInvoices and PrintInvoiceList's report
    // table, so all three must stay in step.
    SortByComboBox->addItems({QStringLiteral("Date"), QStringLiteral("Invoice Number"), QStringLiteral("Client / Date"),
                              QStringLiteral("Client / Project / Date")});
    auto *sortLabel = new QLabel(QStringLiteral("&Sort By:"), criteria);
    sortLabel->setBuddy(SortByComboBox);
    grid->addWidget(sortLabel, 1, 3);
    grid->addWidget(SortByComboBox, 1, 4);
    grid->setColumnStretch(5, 1);
    CltIdCombo->installEventFilter(this);
    SortByComboBox->installEventFilter(this);
    layout->addWidget(criteria);

    DataGrid = new TCellGrid(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    const Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter, R = Qt::AlignRight | Qt::AlignVCenter;
    layout->addWidget(DataGrid, 1);
    DataGrid->installEventFilter(this);
    connect(DataGrid, &QTableView::doubleClicked, this, [this] { DataGridDblClick(); });
    ui::openRowsOnReturn(DataGrid);

    // Creation, in the order the view has always done it.
    SetHeaderLinks(shortCaptions);
    m_mode = LocalCurrency;
    // There are eleven titles and alignments but nine widths; the columns from KindCol on are
    // hidden.
    DataGrid->setColumns({QString(), QStringLiteral("Invoice No."), QStringLiteral("Date"),
                          QStringLiteral("Client / Project"), QStringLiteral("Time"), QStringLiteral("Expenses / Misc."),
                          QStringLiteral("Tax"), QStringLiteral("Total"), QStringLiteral("Balance"), QString(), QString()},
                         {18, 66, 70, 153, 70, 70, 65, 70, 70}, {L, R, L, L, R, R, R, R, R, L, L}, KindCol);
    FitColumnToDates(DataGrid, 2);
    // Columns 4 to 8 hold the amounts and are sized to a sample figure.
    for (int c = 4; c <= 8; ++c)
        FitColumnToSample(DataGrid, c, QStringLiteral("999,999.99"));
    // The totals' labels and long names wrap in the clients' column.
    DataGrid->setWrapsText();
    m_views = new TInvViewsDM(kvacct, this);
    // The lambda fetches the database at each use. dataChanged, checked when the view is fronted,
    // compares against what read recorded.
    m_shown.watch([this]() -> db::Database & { return m_kvacct.KVAcctDatabase.db(); }, viewtables::receivables());
    // This module has no parent and is deleted in the destructor; the other modules are owned by
    // the widget.
    m_masters = new TMastersDM(kvacct.KVAcctDatabase);
    m_params = new TParamsDM(kvacct.KVAcctDatabase, kvacct.DateMask, this);
    // Reads and writes ParamsMem by field name; the two date edits are bound through it.
    m_dates = new TFieldSource([this](const QString &f) { return m_params->ParamsMem.value(f); },
                               [this](const QString &f, const QVariant &v) { m_params->ParamsMem.setValue(f, v); }, this);
    FromDateEdit->setEditMask(m_params->editMask(QStringLiteral("FromDate")));
    ThruDateEdit->setEditMask(m_params->editMask(QStringLiteral("ThruDate")));
    ui::setTag(FromDateEdit, 1);
    ui::setDataField(FromDateEdit, QStringLiteral("FromDate"));
    ui::setTag(ThruDateEdit, 1);
    ui::setDataField(ThruDateEdit, QStringLiteral("ThruDate"));
    ui::bindControl(FromDateEdit, m_dates);
    ui::bindControl(ThruDateEdit, m_dates);

    const QDate today = QDate::currentDate();
    // The defaults are the first of the current month through today, replaced by the saved dates
    // when those are valid.
    m_params->ParamsMem.setValue("FromDate", QDate(today.year(), today.month(), 1));
    m_params->ParamsMem.setValue("ThruDate", today);
    if (kvacct.InvoicesSettings.FromDate.isValid())
        m_params->ParamsMem.setValue("FromDate", kvacct.InvoicesSettings.FromDate);
    if (kvacct.InvoicesSettings.ThruDate.isValid())
        m_params->ParamsMem.setValue("ThruDate", kvacct.InvoicesSettings.ThruDate);
    // Puts the dates just set into the bound edits.
    m_dates->reload();
    // A saved value outside 0 to 3 leaves nothing selected (-1). RefreshInvoices then writes no
    // subtotals, and PrintInvoiceList falls back to the report by number.
    SortByComboBox->setCurrentIndex(kvacct.InvoicesSettings.SortBy >= 0 && kvacct.InvoicesSettings.SortBy < 4
                                        ? kvacct.InvoicesSettings.SortBy
                                        : -1);
    CltIdCombo->setCurrentIndex(-1);
    TMastersDM::ClientItems items;
    m_masters->FillClientList(items, true, true);
    for (const auto &[text, id] : items)
        CltIdCombo->addItem(text, id);
    // RefreshInvoices reads index 0 as client id 0.
    CltIdCombo->setCurrentIndex(0);

    // activated fires only on a user's choice, so the setCurrentIndex calls above trigger no
    // reads; the first read is the explicit call below.
    connect(CltIdCombo, &QComboBox::activated, this, [this] { RefreshInvoices(); });
    connect(SortByComboBox, &QComboBox::activated, this, [this](int i) {
        // The sort choice is saved as soon as it is picked, before the list is read.
        m_kvacct.InvoicesSettings.SortBy = i;
        RefreshInvoices();
    });
    RefreshInvoices();
    connect(&kvacct, &TKVAcctDM::CurrenciesChanged, this, &TInvoiceClientsForm::FollowCurrencies);
    // A balance paid meanwhile, an invoice posted or voided: brought to the
    // front, the view shows them, the invoice the person was on kept.
    new ui::ReadsWhenFronted(this, [this] {
        // The list is read again only when the watched receivables data changed since the last
        // read.
        if (m_shown.dataChanged())
            FollowCurrencies();
    });
}

TInvoiceClientsForm::~TInvoiceClientsForm()
{
    ui::forgetDateEntries(this);
    delete m_masters;
}

void TInvoiceClientsForm::SetHeaderLinks(bool shortCaptions)
{
    const QString title =
        QStringLiteral("<b><font color=\"#000080\" size=\"4\">Invoices</font></b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
    QList<QPair<QString, QString>> links;
    // A multi-currency company gets the two currency links; with short captions the list Print
    // link is left out.
    if (m_kvacct.MultiCurrencyFlag) {
        links = {{"refresh", "Refresh"}, {"top", "Top"}, {"bottom", "Bottom"},
                 {"local", shortCaptions ? "Local Curr." : "Local Currency"},
                 {"cltcurr", shortCaptions ? "Clients' Curr." : "Clients' Currency"},
                 {"new", "New"}, {"print", "Print Invoice"}, {"export", "Export"}, {"void", "Void"},
                 {"worksheet", "Unbilled Recap"}};
        if (!shortCaptions)
            links.append(qMakePair(QStringLiteral("printgrid"), QStringLiteral("Print")));
        links.append(qMakePair(QStringLiteral("help"), QStringLiteral("Help")));
    } else {
        links = {{"refresh", "Refresh"}, {"top", "Top"}, {"bottom", "Bottom"}, {"new", "New"},
                 {"print", "Print Invoice"}, {"void", "Void"}, {"worksheet", "Unbilled Recap"},
                 {"printgrid", "Print"}, {"export", "Export"}, {"help", "Help"}};
    }
    QStringList parts;
    for (const auto &[anchor, caption] : links)
        parts << QStringLiteral("<a href=\"%1\">%2</a>").arg(anchor, caption);
    AdvPanel1->setText(title + parts.join(QStringLiteral("&nbsp; ")));
}

// ---- the list ----

QString TInvoiceClientsForm::amountText(Money sum) const
{
    // The base currency symbol is shown only in a multi-currency company.
    return FormatAmount(m_kvacct.MultiCurrencyFlag ? m_kvacct.BaseCurrencySymbol : QString(), sum);
}

void TInvoiceClientsForm::writeTotal(const QString &label, const Sums &s)
{
    // Writes a total row with its label in column 3 and the five sums in columns 4 to 8. It is
    // marked TotalRow with no id, so selecting it yields no invoice.
    const int row = DataGrid->nextRow();
    DataGrid->setCell(row, 3, label, TCellGrid::RightBold);
    const MoneyTotal *amounts[] = {&s.time, &s.expenses, &s.tax, &s.total, &s.balance};
    for (int i = 0; i < 5; ++i)
        DataGrid->setCell(row, 4 + i, amounts[i]->tooLarge() ? MoneyTotal::tooLargeText() : amountText(amounts[i]->value()),
                          TCellGrid::RightBold);
    DataGrid->setCell(row, KindCol, QString::number(TotalRow));
}

void TInvoiceClientsForm::writeBlank()
{
    const int row = DataGrid->nextRow();
    // A blank spacer row is also marked TotalRow, so Void and Print ignore it.
    DataGrid->setCell(row, KindCol, QString::number(TotalRow));
}

void TInvoiceClientsForm::RefreshInvoices()
{
    // Index 0, or no selection, reads as client 0.
    const int cltId = CltIdCombo->currentIndex() > 0 ? CltIdCombo->currentData().toInt() : 0;
    const int sortBy = SortByComboBox->currentIndex();
    const QDate from = m_params->ParamsMem.date(QStringLiteral("FromDate"));
    const QDate thru = m_params->ParamsMem.date(QStringLiteral("ThruDate"));
    // The invoice the person was on stays current when the list still
    // holds it: a list read again as a field is left, backwards too, or
    // after a void, still has an invoice for Void and Print Invoice.
    const int keptId = DataGrid->CellInt(DataGrid->SelectedRow(), KindCol) == InvoiceRow
                           ? DataGrid->CellInt(DataGrid->SelectedRow(), IdCol)
                           : 0;
    // Records the dates read, for differs and dataChanged.
    m_shown.read({from, thru});
    m_views->SelectInvoices(cltId, TInvViewsDM::InvoiceListOrder(sortBy), from, thru);

    DataGrid->beginFill(kEmptyRows);
    // Refilled only in the clients' currency mode, where export needs each row's currency.
    m_rowCurrency.clear();
    int prevClient = -1, prevJob = -1;
    QDate prevDate;
    Sums job, group, final;
    // Subtotals and the final total are written only in the local currency: in the clients'
    // currencies, amounts in different currencies would be added together.
    const bool totals = m_mode == LocalCurrency;
    const auto groupTotal = [&] {
        // Writes only once a client has been seen, so the call on the first row just resets the
        // sums.
        if (prevClient > 0) {
            writeTotal(sortBy == 0 ? QStringLiteral("Totals for Date:") : QStringLiteral("Totals for Client:"), group);
            writeBlank();
        }
        group = Sums();
    };
    // Writes unconditionally; its callers decide when a project closes.
    const auto jobTotal = [&] {
        writeTotal(QStringLiteral("Totals for Project:"), job);
        writeBlank();
        job = Sums();
    };
    // Fields by position, found once: a year is thousands of invoices.
    const db::MemTable &list = m_views->InvListMem;
    // Fields are looked up by name once, and each row is then read by position.
    const auto at = [&list](const char *name) { return list.fieldIndex(QString::fromLatin1(name)); };
    const int fClt = at("CltId"), fJob = at("JobId"), fDate = at("InvDate"), fInvNo = at("InvNo"), fId = at("ID");
    const int fJobName = at("JobName"), fCltName = at("CltName"), fCurrency = at("CurrencyId");
    // Sums always add the converted amounts. The local mode shows the stored converted texts, and
    // the clients' currency mode formats each invoice's own amounts without a symbol.
    const int sums[5] = {at("CvtTimeLogAmt"), at("CvtExpensesAmt"), at("CvtTaxAmt"), at("CvtInvTotal"),
                         at("CvtBalance")};
    const int local[5] = {at("CvtTimeLogAmtStr"), at("CvtExpensesAmtStr"), at("CvtTaxAmtStr"), at("CvtInvTotalStr"),
                          at("CvtBalanceStr")};
    const int own[5] = {at("TimeLogAmt"), at("ExpensesAmt"), at("TaxAmt"), at("InvTotal"), at("Balance")};
    const bool ownCurrency = m_mode == ClientsCurrency && m_kvacct.MultiCurrencyFlag;
    const QString invoiceKind = QString::number(InvoiceRow);
    // Each distinct day's text is converted for display once and reused for every invoice on that
    // day.
    QHash<QString, QString> dayTexts;
    for (const db::Row &r : list) {
        const int clt = r.id(fClt);
        const int jobId = int(r.integer(fJob));
        const QString day = r.text(fDate);
        auto dayText = dayTexts.constFind(day);
        if (dayText == dayTexts.cend())
            dayText = dayTexts.insert(day, dateentry::toText(db::dateFromText(day)));
        const QDate date = db::dateFromText(day);
        if (totals) {
            // Example with rows (A,P1), (A,P2), (B,P1): the second row writes P1's project total;
            // the third writes P2's project total, then client A's total. After the loop come
            // B/P1's project total, B's client total and the final total.
            if (sortBy == 3) {
                if (clt == prevClient) {
                    if (jobId != prevJob && prevJob >= 0)
                        jobTotal();
                } else if (prevClient > 0) {
                    jobTotal();
                    groupTotal();
                }
            } else if (sortBy == 0 && date != prevDate) {
                groupTotal();
            } else if (sortBy == 2 && clt != prevClient) {
                groupTotal();
            }
        }
        prevClient = clt;
        prevJob = jobId;
        prevDate = date;
        // The row is added after the previous group's totals are written and reset, so it counts
        // only in its own group.
        job.add(r, sums);
        group.add(r, sums);
        final.add(r, sums);

        const int row = DataGrid->nextRow();
        DataGrid->setCell(row, 1, QString::number(r.integer(fInvNo)));
        DataGrid->setCell(row, 2, *dayText);
        const QString jobName = r.text(fJobName);
        const QString cltName = r.text(fCltName);
        // The client and project names go on two lines when there is a project; setWrapsText lets
        // the row grow to show both.
        DataGrid->setCell(row, 3, jobName.isEmpty() ? cltName : cltName + QStringLiteral("\r\n") + jobName);
        DataGrid->setCell(row, KindCol, invoiceKind);
        DataGrid->setCell(row, IdCol, QString::number(r.integer(fId)));
        for (int i = 0; i < 5; ++i)
            DataGrid->setCell(row, 4 + i, ownCurrency ? FormatAmount(QString(), r.money(own[i])) : r.text(local[i]));
        if (ownCurrency)
            m_rowCurrency.insert(row, m_views->currencySymbolOf(int(r.integer(fCurrency))));
    }
    // After the loop the open groups are flushed: the last project, then the last group. Final
    // Totals is written in the local mode whatever the number of rows.
    if (totals) {
        if (sortBy == 3)
            jobTotal();
        if (sortBy == 0 || sortBy == 2 || sortBy == 3)
            groupTotal();
        writeTotal(QStringLiteral("Final Totals:"), final);
    }
    // With rows written, the count becomes those rows plus the header.
    DataGrid->endFill(DataGrid->rowsWritten() > 1 ? DataGrid->rowsWritten() + 1 : -1);
    // Row 1 is the first under the header. When the kept invoice is not in the new list, the
    // selection stays as endFill left it.
    for (int row = 1; keptId > 0 && row < DataGrid->RowCount(); ++row)
        if (DataGrid->CellInt(row, KindCol) == InvoiceRow && DataGrid->CellInt(row, IdCol) == keptId) {
            DataGrid->SelectRow(row);
            break;
        }
    // The dates are saved only after a read, so the saved dates are the ones last shown.
    m_kvacct.InvoicesSettings.FromDate = from;
    m_kvacct.InvoicesSettings.ThruDate = thru;
}

void TInvoiceClientsForm::FollowCurrencies()
{
    // Nothing is read while no company is open.
    if (!m_kvacct.CompanyIsOpen())
        return;
    SetHeaderLinks(m_shortCaptions);
    // A company of one currency has its amounts in the local one only.
    if (!m_kvacct.MultiCurrencyFlag)
        m_mode = LocalCurrency;
    // The invoice the person was on stays selected (RefreshInvoices).
    RefreshInvoices();
}

// Returns the selected invoice's index in InvListMem. A total or blank row, an empty cell or no
// selection gives -1, as does an id that locate does not find.
int TInvoiceClientsForm::selectedInvoice() const
{
    const int row = DataGrid->SelectedRow();
    const int id = DataGrid->CellInt(row, IdCol);
    if (id <= 0 || DataGrid->CellInt(row, KindCol) != InvoiceRow)
        return -1;
    return m_views->InvListMem.locate({QStringLiteral("ID")}, {id});
}

// ---- operations ----

void TInvoiceClientsForm::NewInvoice()
{
    // The list is read again after the modal screen returns, so a newly posted invoice shows.
    billingforms::runModalScreen(QStringLiteral("TSelectForInvoicingForm"), QStringLiteral("New Invoice"), this);
    RefreshInvoices();
}

void TInvoiceClientsForm::ViewInvoice()
{
    const int at = selectedInvoice();
    if (at < 0) {
        ui::Messages::warning(QStringLiteral("Please select the Invoice to print in the list first."));
        return;
    }
    // A void takes the invoice's lines off it: there is nothing to print.
    if (m_views->InvListMem.at(at).flag(QStringLiteral("Voided"))) {
        ui::Messages::show(QStringLiteral("Invoice %1 has been voided: there is nothing on it to print.")
                               .arg(m_views->InvListMem.at(at).id(QStringLiteral("InvNo"))),
                           QStringLiteral("Print Invoice"), ui::MsgIcon::None, QMessageBox::Ok);
        return;
    }
    // The printing form picks the layout of the invoice's own type.
    billingforms::printInvoice(m_views->InvListMem.at(at).id(QStringLiteral("ID")));
}

void TInvoiceClientsForm::VoidInvoice()
{
    const int at = selectedInvoice();
    if (at < 0) {
        ui::Messages::warning(QStringLiteral("Please select the Invoice to void in the list first."));
        return;
    }
    const int id = m_views->InvListMem.at(at).id(QStringLiteral("ID"));
    const int no = m_views->InvListMem.at(at).id(QStringLiteral("InvNo"));
    // Every refusal also reads the list again, so it shows what the file holds now.
    const auto refuse = [this](const QString &text) {
        ui::Messages::show(text, QStringLiteral("Void Invoice"), ui::MsgIcon::None, QMessageBox::Ok);
        RefreshInvoices();
    };
    TInvTransDM trans(m_kvacct);
    // Asked of the file, not of the list: someone may have voided it since.
    if (trans.IsInvoiceVoided(id)) {
        refuse(QStringLiteral("Invoice %1 has already been voided.").arg(no));
        return;
    }
    // Asked before the date dialog, so a refused void costs no date entry.
    if (!ui::Messages::confirm(QStringLiteral("Void Invoice number %1?").arg(no)))
        return;
    QDate voidDate;
    {
        TSelectVoidDateForm dialog(m_kvacct.KVAcctDatabase, m_kvacct.DateMask, this);
        if (ui::execModal(&dialog) != QDialog::Accepted)
            return;
        voidDate = dialog.VoidDate;
    }
    // The paid check is made on the file after the date dialog, which may have taken a while.
    if (!trans.IsInvoiceUnpaid(id)) {
        refuse(TInvTransDM::paidMessage());
        return;
    }
    // The list shows what the file holds afterwards, whether the void went
    // through, was refused or failed.
    try {
        // A RefusedError is shown as a message; any other error propagates after the list is read
        // again.
        trans.VoidInvoice(id, no, voidDate);
    } catch (const RefusedError &e) {
        // Paid by another user since the question above, or a credit too
        // large to be held.
        refuse(e.message());
        return;
    } catch (...) {
        try {
            RefreshInvoices();
        } catch (...) {
            // The void's own error is the one to show.
        }
        throw;
    }
    RefreshInvoices();
}

void TInvoiceClientsForm::DeleteVoidedInvoice()
{
    const int at = selectedInvoice();
    // Unlike Void and Print, a missing selection is ignored silently, since a double-click is the
    // only caller shown.
    if (at < 0)
        return;
    const int id = m_views->InvListMem.at(at).id(QStringLiteral("ID"));
    const int no = m_views->InvListMem.at(at).id(QStringLiteral("InvNo"));
    if (!ui::Messages::confirm(QStringLiteral("Delete VOIDED Invoice %1?\r\n\r\nWARNING, you will lose ALL history "
                                              "associated with this Invoice.")
                                   .arg(no)))
        return;
    // A temporary transaction module does the delete.
    TInvTransDM(m_kvacct).DeleteInvoice(id, no);
    RefreshInvoices();
}

void TInvoiceClientsForm::DataGridDblClick()
{
    const int at = selectedInvoice();
    if (at < 0)
        return;
    // A double-click on a voided invoice offers to delete it; on any other invoice it prints.
    if (m_views->InvListMem.at(at).flag(QStringLiteral("Voided")))
        DeleteVoidedInvoice();
    else
        ViewInvoice();
}

void TInvoiceClientsForm::PrintInvoiceList()
{
    // The list reports are not offered in the clients' currency mode.
    if (m_mode == ClientsCurrency)
        return;
    static const char *const reports[] = {"TInvoicesByDateRptForm", "TInvoicesByNoRptForm",
                                          "TInvoicesByClientDateRptForm", "TInvoicesByClientJobRptForm"};
    const int sortBy = SortByComboBox->currentIndex();
    // The report is chosen by sort order; an index outside 0 to 3 gives the report by number.
    billingforms::printInvoiceList(QString::fromLatin1(reports[sortBy >= 0 && sortBy < 4 ? sortBy : 1]), m_views);
}

void TInvoiceClientsForm::ExportInvoices()
{
    TExportGridsForm form;
    // The amounts as amountText shows them; a client's own currency bare.
    for (int col = 4; col <= 8; ++col)
        form.AddAmountColumn(col, m_kvacct.MultiCurrencyFlag ? m_kvacct.BaseCurrencySymbol : QString());
    // Each invoice in its own currency: a column names it, so that no one
    // adds up francs and euros.
    if (!m_rowCurrency.isEmpty())
        form.SetRowCurrencies([this](int row) { return m_rowCurrency.value(row + 1); });
    form.ExecuteExport(DataGrid, QStringLiteral("Time Logs"));
}

// ---- links and keys ----

void TInvoiceClientsForm::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("refresh"))
        RefreshInvoices();
    else if (anchor == QLatin1String("top"))
        gridKey(Qt::Key_Home);
    else if (anchor == QLatin1String("bottom"))
        gridKey(Qt::Key_End);
    else if (anchor == QLatin1String("local") || anchor == QLatin1String("cltcurr")) {
        // Switching currency reads the list again; totals appear only in the local currency.
        m_mode = anchor == QLatin1String("local") ? LocalCurrency : ClientsCurrency;
        RefreshInvoices();
    } else if (anchor == QLatin1String("new"))
        NewInvoice();
    else if (anchor == QLatin1String("print"))
        ViewInvoice();
    else if (anchor == QLatin1String("printgrid"))
        PrintInvoiceList();
    else if (anchor == QLatin1String("export"))
        ExportInvoices();
    else if (anchor == QLatin1String("worksheet"))
        billingforms::openWorksheetModal();
    else if (anchor == QLatin1String("void"))
        VoidInvoice();
    else if (anchor == QLatin1String("help")) {
        // The grid gets the focus so that F1 reaches it; when the key cannot be sent, help is
        // shown directly.
        DataGrid->setFocus();
        if (!SendKey(vk::F1))
            ui::showHelpFor(this);
    }
}

QString TInvoiceClientsForm::AdvPanel1AnchorHint(const QString &anchor) const
{
    // With hints turned off, no link has a hint.
    if (!m_kvacct.Hints)
        return QString();
    // Anchors not listed here, such as refresh and export, get an empty hint.
    static const QHash<QString, QString> hints{
        {"worksheet", "Select \"Unbilled Recap\" to view a summary of UNBILLED Time and Expenses."},
        {"void", "Select \"Void\" to void an Invoice.\r\nPlease note, you can't void an Invoice if you have received "
                 "a Payment from your Client for the Invoice."},
        {"print", "Select \"Print Invoice\" to print an Invoice."},
        {"printgrid", "Select \"Print\" to print the information below."},
        {"local", "Select \"Local Currency\" to view Invoices in your Local Currency"},
        {"cltcurr", "Select \"Client's Currency\" to view Invoices in the Currency you Invoice each of your "
                    "Clients\r\nPlease note, there will be no totals when viewing in the Client's Currency."},
        {"top", "Or, press the \"Home\" key"},
        {"bottom", "Or, press the \"End\" Key"},
        {"new", "Or, press the \"Ins\" / \"Insert\" key"},
        {"help", "Or, press the \"F1\" key"}};
    return hints.value(anchor);
}

bool TInvoiceClientsForm::gridKey(int key)
{
    switch (key) {
    case Qt::Key_Home:
        // Home selects the first row under the header when there is one. It returns true either
        // way, so the grid's own Home handling never runs.
        if (DataGrid->RowCount() > 1) {
            DataGrid->SelectRow(1);
            DataGrid->scrollToTop();
        }
        return true;
    case Qt::Key_End:
        if (DataGrid->RowCount() > 1)
            DataGrid->SelectRow(DataGrid->RowCount() - 1);
        return true;
    // Insert starts a new invoice.
    case Qt::Key_Insert:
        NewInvoice();
        return true;
    default:
        // Every other key goes on to the grid.
        return false;
    }
}

bool TInvoiceClientsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DataGrid) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Ctrl and Alt combinations reach the grid untouched, even Home, End and Insert.
            if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                return false;
            return gridKey(k->key());
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        auto *dateEdit = qobject_cast<ui::DateEdit *>(watched);
        // stepOf gives the days a key moves the date, or 0 for any other key, which then goes on
        // unhandled.
        if (const int days = dateEdit ? dateEdit->stepOf(k) : 0) {
            stepDate(dateEdit, days);
            return true;
        }
        // With EnterAsTab on, Enter in a date edit or a combo moves to the next control.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_kvacct.EnterAsTab) {
            SendTabKey();
            return true;
        }
        return false;
    }
    // The dates reload as they are entered (dateEntered).
    if (event->type() == QEvent::FocusOut && watched == CltIdCombo) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (ui::focusLeavesTheField(reason))
            RefreshInvoices();
    }
    return false;
}

void TInvoiceClientsForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The visible columns are stretched to the new width.
    StretchVisibleGridColumns(0, DataGrid, 1);
}

void TInvoiceClientsForm::stepDate(ui::DateEdit *edit, int days)
{
    edit->setDate(edit->date().addDays(days));
    if (edit->hasFocus())
        SendShiftEndKeys();
}

void TInvoiceClientsForm::pickDate(ui::DateEdit *edit)
{
    // A cancelled picker leaves the date as it was.
    if (const std::optional<QDate> d = ui::selectADate(this))
        edit->setDate(*d);
    edit->setFocus();
    edit->selectAll();
    // The list is read again even when no date changed, unlike entering a date, which compares
    // first.
    RefreshInvoices();
}
