/*
 * Records a client payment or deposit in a dialog. The constructor builds the controls, starts a
 * new payment header in the data module, fills the bank and client pick lists, and binds the
 * header fields to their controls through PaymentHdrSource. Choosing a client loads that client's
 * open items, in the bank's currency, into a grid. Cash, Other and Comments cells write back into
 * the detail rows, and the header totals are summed again after each change. m_filling marks grid
 * writes made by the code so DataGridItemChanged ignores them. OK checks the header, may post the
 * unapplied rest as cash on account, then posts.
 */
#include "billing/forms/NewCltDepositForm.h"

#include "platform/core/Formats.h"
#include "billing/ArTransDM.h"
#include "platform/core/Errors.h"
#include "platform/ui/GridEnter.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/HtmlCellDelegate.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SelectADateForm.h"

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

// The payment header for the bound controls: amounts shown and typed as
// money text, and a way to redraw them after the data module changed them.
class PaymentHdrSource : public ui::DataSource
{
public:
    // Holds a reference to the header buffer, so every read and write goes straight to the data
    // module's row.
    PaymentHdrSource(db::EditBuffer &buffer, QObject *parent) : ui::DataSource(parent), m_buffer(buffer) {}

    QVariant value(const QString &field) const override { return m_buffer.value(field); }
    // Money fields are shown through FormatAmount; any other field shows its stored value as plain
    // text.
    QString displayText(const QString &field) const override
    {
        if (isMoney(field))
            return FormatAmount(QString(), m_buffer.money(field));
        return m_buffer.value(field).toString();
    }
    // The changed signal is the same one refreshAll sends, so bound controls redraw from the
    // buffer after a write.
    void setValue(const QString &field, const QVariant &value) override
    {
        // Amounts are read as every number field reads them: text that is no
        // number is refused (an emptied field counts 0).
        QVariant v = value;
        if (isMoney(field)) {
            const QString typed = value.toString();
            v = QVariant::fromValue(typed.trimmed().isEmpty() ? Money() : TypedAmount(typed));
        }
        // An unchanged value writes nothing and signals nothing. A control that sends back the
        // text it already shows therefore causes no redraw.
        if (Record::sameValue(m_buffer.value(field), db::toStorage(v)))
            return;
        m_buffer.setValue(field, v);
        emit changed(QString());
    }
    void refreshAll() { emit changed(QString()); }

private:
    // The match ignores case, so "checkamt" counts as a money field too. Any field not in this
    // list passes through as a plain value.
    static bool isMoney(const QString &field)
    {
        static const QStringList fields = {"CheckAmt", "TotalCashAmt", "TotalAdjAmt", "TotalDiscAmt", "Remaining"};
        return fields.contains(field, Qt::CaseInsensitive);
    }
    db::EditBuffer &m_buffer;
};

namespace {

// Shown in a label set to rich text, which is what turns the <BR> tags into line breaks.
const QString kInstructions = QStringLiteral(
    "If your Client is paying ALL Invoices in Full, press the \"Payment In Full\" button.  Otherwise, check off "
    "those invoices which the Client is paying in full.  If there is a partial payment, enter the amount in the "
    "\"Cash\" column.  If there are any Adjustments (Discounts, Write-offs, etc), enter the adjustment in the "
    "\"Other\" column.  If you wish to enter any comments about a particular invoice, enter them in the "
    "\"Comments\" column.<BR><BR>If this is a Deposit from a Client (against future Invoices for example), just "
    "enter the amount of the Deposit in \"Client Check Amount\" and click \"Ok\".");

// "###,###,##.00": no leading zero below 1.
QString amountTextNoLeadingZero(Money m)
{
    // With FormatAmount giving "0.50", this returns ".50"; "-0.50" becomes "-.50". A lone "0" and
    // "10.00" are left as they are, because the character after the zero is missing or is a digit.
    QString s = FormatAmount(m);
    if (s.startsWith(QLatin1String("0")) && s.size() > 1 && !s.at(1).isDigit())
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0")) && s.size() > 2 && !s.at(2).isDigit())
        s.remove(1, 1);
    return s;
}

// Each row shows its nameField text and carries its ID as item data. Index -1 leaves the combo
// with no item chosen.
void fillCombo(QComboBox *combo, const db::MemTable &table, const QString &nameField)
{
    combo->clear();
    for (const db::Row &r : table)
        combo->addItem(r.text(nameField), r.value(QStringLiteral("ID")));
    combo->setCurrentIndex(-1);
}

} // namespace

// Widgets are built and tagged first, then the payment row and pick lists are opened. The data
// source is attached last, so binding sees the header as NewPayment and the single-bank default
// left it.
TNewCltDepositForm::TNewCltDepositForm(db::FolderDatabase &companyDb, BillingContext context, QWidget *parent)
    : QDialog(parent), m_dm(std::make_unique<TArTransDM>(companyDb, std::move(context)))
{
    setObjectName(QStringLiteral("NewCltDepositForm"));
    setWindowTitle(QStringLiteral("Client Payment"));
    ui::setHelpContext(this, HelpContext);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));

    // Returns the same pointer with its own type, so a new widget can be named and assigned in one
    // expression.
    auto named = [this](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    BankIdCombo = named(new QComboBox(this), "BankIdCombo");
    BankIdCombo->setMaxVisibleItems(15);
    CurrencyLabel = named(new QLabel(this), "CurrencyLabel");
    CurrencyLabel->setTextFormat(Qt::PlainText); // the bank's currency as typed
    // The bank's currency shows once a bank is chosen: its line is there
    // from the start, so Deposit Date, Client and the amounts stay where
    // the pointer found them.
    if (m_dm->context().multiCurrency)
        ui::keepLineRoom(CurrencyLabel);
    else
        CurrencyLabel->hide();
    CheckDateEdit = named(new ui::DateEdit(this), "CheckDateEdit");
    CheckDateEdit->setEditMask(m_dm->editMask(QStringLiteral("TransDate")));
    CheckDateBtn = named(new QPushButton(this), "CheckDateBtn");
    ui::makeDateButton(CheckDateBtn);
    CheckDateBtn->setFixedWidth(28);
    CltIdCombo = named(new QComboBox(this), "CltIdCombo");
    CltIdCombo->setMaxVisibleItems(15);
    CheckAmt2Edit = named(new QLineEdit(this), "CheckAmt2Edit");
    suiDBEdit2 = named(new QLineEdit(this), "suiDBEdit2");
    suiDBEdit2->setMaxLength(10);

    auto *group = new QGroupBox(QStringLiteral(" Invoices Due "), this);
    // Columns run: check box, Invoice No., Balance, Cash, Other, Comments, and an unlabeled last
    // column. The hidden ColId column holds each row's detail ID, which the handlers map back to a
    // data module row through rowOfId.
    DataGrid = named(new QTableWidget(0, 7, group), "DataGrid");
    DataGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Invoice No."), QStringLiteral("Balance"),
                                         QStringLiteral("Cash"), QStringLiteral("Other"), QStringLiteral("Comments"),
                                         QString()});
    const int widths[] = {18, 65, 77, 77, 77, 176};
    for (int c = 0; c < 6; ++c)
        DataGrid->setColumnWidth(c, widths[c]);
    DataGrid->setColumnHidden(ColId, true);
    DataGrid->verticalHeader()->hide();
    DataGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    FitColumnHeadings(DataGrid->horizontalHeader());
    // The amounts, up to the largest an invoice holds, take the room the
    // comments can spare.
    KeepGridColumnsStretched(DataGrid);
    // A comment reads whole, as typed: its row grows to its lines, as in the
    // Client Payments view.
    wrapTextInRows(DataGrid);
    // Any key or click starts an editor. fillGrid removes the editable flag from the check,
    // invoice number, balance and ID cells, so only Cash, Other and Comments take typing.
    DataGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Return moves on through the cells, never pressing a button below.
    ui::enterAdvancesRight(DataGrid);
    PaymentInFullBtn = named(new QPushButton(QStringLiteral("&Payment In Full"), group), "PaymentInFullBtn");
    DBEdit4 = named(new QLineEdit(group), "DBEdit4");
    suiDBEdit1 = named(new QLineEdit(group), "suiDBEdit1");
    // These two show TotalCashAmt and TotalAdjAmt, which only RecalcTotals writes; the user cannot
    // type into them.
    for (QLineEdit *e : {DBEdit4, suiDBEdit1}) {
        e->setReadOnly(true);
        e->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
        e->setAlignment(Qt::AlignRight);
    }
    auto *help = new QLabel(kInstructions, group);
    help->setTextFormat(Qt::RichText);
    help->setWordWrap(true);
    OkBtn = named(new QPushButton(QStringLiteral("&OK"), this), "OkBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("&Cancel"), this), "CancelBtn");

    // Every widget here gets tag 1 and the header field it shows. SetDataSourceByTag later binds
    // all tag-1 widgets to m_source in one call.
    const std::pair<QWidget *, const char *> bound[] = {{BankIdCombo, "BankID"},     {CheckDateEdit, "TransDate"},
                                                        {CltIdCombo, "CltID"},       {CheckAmt2Edit, "CheckAmt"},
                                                        {suiDBEdit2, "CheckNo"},     {DBEdit4, "TotalCashAmt"},
                                                        {suiDBEdit1, "TotalAdjAmt"}};
    for (const auto &[w, field] : bound) {
        ui::setTag(w, 1);
        ui::setDataField(w, QString::fromLatin1(field));
    }

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Bank:"), this), 0, 0);
    top->addWidget(BankIdCombo, 0, 1, 1, 2);
    top->addWidget(CurrencyLabel, 1, 1, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Deposit Date:"), this), 2, 0);
    top->addWidget(CheckDateEdit, 2, 1);
    top->addWidget(CheckDateBtn, 2, 2);
    top->addWidget(new QLabel(QStringLiteral("Client:"), this), 3, 0);
    top->addWidget(CltIdCombo, 3, 1, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Client Check Amount:"), this), 4, 0);
    top->addWidget(CheckAmt2Edit, 4, 1);
    top->addWidget(new QLabel(QStringLiteral("Client Check Number:"), this), 5, 0);
    top->addWidget(suiDBEdit2, 5, 1);
    auto *g = new QGridLayout(group);
    g->addWidget(DataGrid, 0, 0, 1, 4);
    g->addWidget(PaymentInFullBtn, 1, 0);
    g->addWidget(DBEdit4, 1, 1);
    g->addWidget(suiDBEdit1, 1, 2);
    g->addWidget(help, 2, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(560, 560);

    // Create: the header row, then the pick lists.
    m_dm->NewPayment(QDate::currentDate());
    // The client and bank lists are opened after NewPayment, and each pick list is filled from its
    // table.
    m_dm->OpenClients();
    m_dm->OpenBankAccts();
    fillCombo(CltIdCombo, m_dm->ClientsTbl, QStringLiteral("CltName"));
    fillCombo(BankIdCombo, m_dm->BankAcctTbl, QStringLiteral("AcctName"));
    // With exactly one bank account, that bank is written straight into the header. The source
    // does not exist yet, so no redraw is needed.
    if (m_dm->BankAcctTbl.count() == 1)
        m_dm->CashHdrMem.setValue(QStringLiteral("BankID"), m_dm->BankAcctTbl.at(0).value(QStringLiteral("ID")));
    m_source = new PaymentHdrSource(m_dm->CashHdrMem, this);
    SetDataSourceByTag(this, m_source, 1);

    // The amount shows formatted again once it is stored.
    // The totals follow a check amount taken; a refused one stays as typed.
    connect(CheckAmt2Edit, &QLineEdit::editingFinished, m_source, [this] {
        if (!ui::entryRefused(CheckAmt2Edit))
            m_source->refreshAll();
    });
    // The grid is reloaded only with multiple currencies, a client chosen, and a bank whose
    // currency differs from the loaded one. For example, items loaded in currency 2 followed by a
    // bank in currency 3 reloads the grid; another bank in currency 2 keeps it.
    connect(BankIdCombo, &QComboBox::activated, this, [this] {
        ApplyBankCurrency();
        // The items on the grid are those of the bank's currency: another
        // currency's bank loads the client's items again (what was entered
        // on them goes with them).
        if (m_dm->context().multiCurrency && m_dm->CashHdrMem.id(QStringLiteral("CltID")) > 0
            && bankCurrency() != m_loadedCurrency)
            LoadOpenItemsGrid();
    });
    // A client choice always reloads the grid, in the current bank's currency.
    connect(CltIdCombo, &QComboBox::activated, this, [this] { LoadOpenItemsGrid(); });
    connect(DataGrid, &QTableWidget::itemChanged, this, &TNewCltDepositForm::DataGridItemChanged);
    connect(PaymentInFullBtn, &QPushButton::clicked, this, &TNewCltDepositForm::PaymentInFullBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &TNewCltDepositForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TNewCltDepositForm::CancelBtnClick);
    connect(CheckDateBtn, &QPushButton::clicked, this, &TNewCltDepositForm::CheckDateBtnClick);
}

TNewCltDepositForm::~TNewCltDepositForm() = default;

// A positive bankId is set through the source so the bank combo redraws; zero or less keeps the
// header's bank. Currency and rate are applied either way before the dialog runs, and the modal
// result is returned.
int TNewCltDepositForm::ShowFor(int bankId)
{
    if (bankId > 0)
        m_source->setValue(QStringLiteral("BankID"), bankId);
    ApplyBankCurrency();
    return ui::execModal(this);
}

// Without multiple currencies, the header gets the base currency at rate 1. Otherwise the bank's
// currency is looked up. No bank, or a currency the context does not know, clears the label and
// falls back to base. A known currency shows its description and stores its id and exchange rate.
void TNewCltDepositForm::ApplyBankCurrency()
{
    db::EditBuffer &hdr = m_dm->CashHdrMem;
    const BillingContext &ctx = m_dm->context();
    auto base = [&] {
        hdr.setValue(QStringLiteral("CurrencyId"), ctx.baseCurrencyId);
        hdr.setValue(QStringLiteral("ExchangeRate"), 1.0);
    };
    if (!ctx.multiCurrency) {
        base();
        return;
    }
    const int row = m_dm->BankAcctTbl.locate({QStringLiteral("ID")}, {hdr.id(QStringLiteral("BankID"))});
    const BillingCurrency *c =
        row < 0 ? nullptr : ctx.findCurrency(m_dm->BankAcctTbl.at(row).id(QStringLiteral("CurrencyId")));
    if (!c) {
        CurrencyLabel->clear();
        base();
        return;
    }
    CurrencyLabel->setText(c->descr);
    hdr.setValue(QStringLiteral("CurrencyId"), c->id);
    hdr.setValue(QStringLiteral("ExchangeRate"), c->exchangeRate);
}

// Reuses the cell's item if there is one, so only the text changes. A new item keeps the default
// flags and stays editable.
void TNewCltDepositForm::setCell(int row, int col, const QString &text)
{
    QTableWidgetItem *item = DataGrid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        DataGrid->setItem(row, col, item);
    }
    item->setText(text);
}

// Takes the currency of the header's bank from the bank table. Before a bank is chosen, it falls
// back to the header's CurrencyId, which ApplyBankCurrency sets to base.
int TNewCltDepositForm::bankCurrency() const
{
    const db::EditBuffer &hdr = m_dm->CashHdrMem;
    const int bankRow = m_dm->BankAcctTbl.locate({QStringLiteral("ID")}, {hdr.id(QStringLiteral("BankID"))});
    return bankRow >= 0 ? m_dm->BankAcctTbl.at(bankRow).id(QStringLiteral("CurrencyId"))
                        : hdr.id(QStringLiteral("CurrencyId"));
}

void TNewCltDepositForm::LoadOpenItemsGrid()
{
    const db::EditBuffer &hdr = m_dm->CashHdrMem;
    // Remembered so the bank-change handler can tell whether the grid's currency still matches the
    // bank.
    m_loadedCurrency = bankCurrency();
    m_dm->LoadOpenItems(hdr.id(QStringLiteral("CltID")), m_loadedCurrency);
    fillGrid();
}

// Clearing to zero rows first drops every old item, so each row is built fresh. Every check box
// starts unchecked, even on a row that already holds amounts. m_filling stays set throughout, so
// none of these writes reach the detail rows.
void TNewCltDepositForm::fillGrid()
{
    m_filling = true;
    DataGrid->setRowCount(0);
    DataGrid->setRowCount(m_dm->CashDtlMem.count());
    // A zero amount shows as an empty cell, not as a formatted zero.
    const auto entered = [](Money m) { return m.isZero() ? QString() : FormatAmount(m); };
    for (int i = 0; i < m_dm->CashDtlMem.count(); ++i) {
        const db::Row r = m_dm->CashDtlMem.at(i);
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        check->setCheckState(Qt::Unchecked);
        DataGrid->setItem(i, ColCheck, check);
        for (int c : {ColDocNo, ColBalance, ColId}) {
            auto *item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            DataGrid->setItem(i, c, item);
        }
        DataGrid->item(i, ColDocNo)->setText(r.text(QStringLiteral("DocNo")));
        DataGrid->item(i, ColBalance)->setText(FormatAmount(r.money(QStringLiteral("OriginalBalance"))));
        DataGrid->item(i, ColId)->setText(QString::number(r.id(QStringLiteral("ID"))));
        setCell(i, ColCash, entered(r.money(QStringLiteral("CashAmt"))));
        setCell(i, ColOther, entered(r.money(QStringLiteral("AdjAmt"))));
        setCell(i, ColComments, r.text(QStringLiteral("Comments")));
        for (int c : {ColBalance, ColCash, ColOther})
            DataGrid->item(i, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_filling = false;
    // The header redraws once the rows are in place, picking up any totals the data module
    // changed.
    m_source->refreshAll();
}

// Sums every detail row, not just the visible ones, and stores the sums in the header. For
// example, cash of 100 and 50 with an adjustment of 5 stores 150 and 5, then redraws the controls.
void TNewCltDepositForm::RecalcTotals()
{
    Money cash;
    Money adj;
    for (const db::Row &r : m_dm->CashDtlMem) {
        cash += r.money(QStringLiteral("CashAmt"));
        adj += r.money(QStringLiteral("AdjAmt"));
    }
    m_dm->CashHdrMem.setValue(QStringLiteral("TotalCashAmt"), QVariant::fromValue(cash));
    m_dm->CashHdrMem.setValue(QStringLiteral("TotalAdjAmt"), QVariant::fromValue(adj));
    m_source->refreshAll();
}

void TNewCltDepositForm::storeRow(int row, Col col)
{
    // A row without an ID item counts as ID 0, which matches no detail row.
    const int id = DataGrid->item(row, ColId) ? DataGrid->item(row, ColId)->text().toInt() : 0;
    const int dtl = m_dm->rowOfId(id);
    // Comments are stored as typed and change no totals.
    if (col == ColComments) {
        if (dtl >= 0)
            m_dm->SetDetailComments(dtl, DataGrid->item(row, ColComments)->text());
        return;
    }
    const QString typed = DataGrid->item(row, col)->text();
    const QString field = col == ColCash ? QStringLiteral("CashAmt") : QStringLiteral("AdjAmt");
    Money value;
    // A cell that is no number changes nothing and says so; the cell shows
    // the amount its row still holds. An emptied cell counts as 0.
    if (!typed.trimmed().isEmpty()) {
        try {
            value = TypedAmount(typed);
        } catch (const std::exception &e) {
            ui::Messages::showUnhandled(e);
            // The restore is written under m_filling, so it does not come back here as a new edit.
            m_filling = true;
            DataGrid->item(row, col)->setText(dtl >= 0 ? FormatAmount(m_dm->CashDtlMem.at(dtl).money(field)) : QString());
            m_filling = false;
            return;
        }
    }
    // The button is disabled as soon as an amount is typed, even on a row with no detail.
    // PaymentInFullBtnClick does nothing while it is disabled.
    PaymentInFullBtn->setEnabled(false);
    if (id <= 0 || dtl < 0)
        return;
    m_dm->SetDetailAmount(dtl, field, value);
    m_filling = true;
    // The stored amount is shown again in formatted form, so the cell matches what the row holds.
    DataGrid->item(row, col)->setText(FormatAmount(value));
    m_filling = false;
    RecalcTotals();
}

// Amount and comment columns go to storeRow. A check box fills Cash with the row's Balance and
// clears Other; clearing the check box zeroes both, dropping anything typed. Edits in other
// columns are ignored.
void TNewCltDepositForm::DataGridItemChanged(QTableWidgetItem *item)
{
    if (m_filling)
        return;
    const int row = item->row();
    const int col = item->column();
    if (col == ColCash || col == ColOther || col == ColComments) {
        storeRow(row, Col(col));
        return;
    }
    if (col != ColCheck)
        return;
    // A row whose ID maps to no detail row is left as it is.
    const int dtl = m_dm->rowOfId(DataGrid->item(row, ColId)->text().toInt());
    if (dtl < 0)
        return;
    m_filling = true;
    if (item->checkState() == Qt::Checked) {
        // What is still open after anything already typed on the row.
        const Money rest = m_dm->CashDtlMem.at(dtl).money(QStringLiteral("Balance"));
        m_dm->SetDetailAmount(dtl, QStringLiteral("CashAmt"), rest);
        m_dm->SetDetailAmount(dtl, QStringLiteral("AdjAmt"), Money());
        DataGrid->item(row, ColCash)->setText(FormatAmount(rest));
        DataGrid->item(row, ColOther)->setText(FormatAmount(Money()));
    } else {
        m_dm->SetDetailAmount(dtl, QStringLiteral("CashAmt"), Money());
        m_dm->SetDetailAmount(dtl, QStringLiteral("AdjAmt"), Money());
        DataGrid->item(row, ColCash)->setText(FormatAmount(Money()));
        DataGrid->item(row, ColOther)->setText(FormatAmount(Money()));
    }
    m_filling = false;
    RecalcTotals();
    PaymentInFullBtn->setEnabled(false);
}

void TNewCltDepositForm::PaymentInFullBtnClick()
{
    if (!PaymentInFullBtn->isEnabled())
        return;
    // Pairs are collected first, so rows without a detail, and clicks before any client is loaded,
    // change nothing.
    QList<std::pair<int, int>> items; // grid row, open item row
    for (int row = 0; row < DataGrid->rowCount(); ++row) {
        const int id = DataGrid->item(row, ColId)->text().toInt();
        if (const int dtl = id > 0 ? m_dm->rowOfId(id) : -1; dtl >= 0)
            items.append({row, dtl});
    }
    // Before a client with open items is chosen there is nothing to pay in
    // full, and the button stays for when there is.
    if (items.isEmpty())
        return;
    m_filling = true;
    // Each paid row gets Cash equal to its Balance and Other set to zero. Both are written to the
    // detail rows and shown in the grid under m_filling.
    for (const auto &[row, dtl] : std::as_const(items)) {
        const Money balance = m_dm->CashDtlMem.at(dtl).money(QStringLiteral("Balance"));
        m_dm->SetDetailAmount(dtl, QStringLiteral("CashAmt"), balance);
        m_dm->SetDetailAmount(dtl, QStringLiteral("AdjAmt"), Money());
        DataGrid->item(row, ColCash)->setText(FormatAmount(balance));
        DataGrid->item(row, ColOther)->setText(FormatAmount(Money()));
    }
    m_filling = false;
    RecalcTotals();
    PaymentInFullBtn->setEnabled(false);
}

void TNewCltDepositForm::CommitCurrentCell()
{
    // Moving the current cell away commits what its editor holds.
    DataGrid->setCurrentIndex(QModelIndex());
}

void TNewCltDepositForm::OkBtnClick()
{
    // A check amount the field refused keeps the focus, and nothing is posted.
    if (!ui::commitTyping(this))
        return;
    // Clearing the current cell commits the open editor, and moving focus to OK commits any bound
    // field. Both happen before the checks below read the data.
    CommitCurrentCell();
    OkBtn->setFocus();
    db::EditBuffer &hdr = m_dm->CashHdrMem;
    // Bank, deposit date and client first: the field that lacks one is
    // named and gets the focus.
    QString field;
    // MissingForPosting names the message and the header field. Focus goes to each widget bound to
    // that field, so the last one found keeps it.
    if (const QString missing = m_dm->MissingForPosting(&field); !missing.isEmpty()) {
        ui::Messages::warning(missing);
        for (QWidget *w : findChildren<QWidget *>())
            if (ui::dataField(w).compare(field, Qt::CaseInsensitive) == 0)
                w->setFocus();
        return;
    }
    // The confirm defaults to No. On Yes, Remaining becomes the rounded difference: a check of 500
    // with 450 applied stores 50. The payment then stops if saveOrRefuse reports that
    // AddCashOnAccount could not be saved.
    if (!m_dm->IsCheckFullyApplied()) {
        const QString text = QStringLiteral("The \"Client Check Amount\" is for ")
                             + FormatAmount(hdr.money(QStringLiteral("CheckAmt"))) + QStringLiteral("\r\n\r\n")
                             + QStringLiteral("While the amount of Cash entered for the Invoices is ")
                             + amountTextNoLeadingZero(hdr.money(QStringLiteral("TotalCashAmt")))
                             + QStringLiteral("\r\n\r\n")
                             + QStringLiteral("Do you want to post the difference is \"Cash on Account?\"");
        if (!ui::Messages::confirm(text, QMessageBox::No, QStringLiteral("Confirm")))
            return;
        hdr.setValue(QStringLiteral("Remaining"),
                     QVariant::fromValue(RoundCurrency(hdr.money(QStringLiteral("CheckAmt"))
                                                       - hdr.money(QStringLiteral("TotalCashAmt")))));
        if (!ui::saveOrRefuse(this, [&] { m_dm->AddCashOnAccount(); }))
            return;
    }
    // A check of nothing applied to nothing would post a payment with no
    // activity behind it.
    if (m_dm->IsPaymentEmpty()) {
        ui::Messages::warning(QStringLiteral("There is nothing to Post for this Payment."), QStringLiteral("Warning"));
        return;
    }
    // On stale rows the dialog stays open. The grid is rebuilt from the reloaded items and the
    // totals are summed again, and the message lists what was reloaded.
    try {
        m_dm->PostPayment();
    } catch (const StaleRowsError &e) {
        // The items as they are now, with what was entered kept where it
        // still fits: the next OK posts on those.
        const QStringList reloaded = m_dm->ReloadOpenItems();
        fillGrid();
        RecalcTotals();
        ui::Messages::warning(e.message() + QStringLiteral("\r\n\r\nThe open items have been loaded again:\r\n")
                              + reloaded.join(QStringLiteral("\r\n")));
        return;
    }
    // The dialog closes as accepted only after PostPayment returns without throwing.
    accept();
}

void TNewCltDepositForm::CancelBtnClick()
{
    // The confirm defaults to No, and the dialog closes only on Yes.
    if (ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No, QStringLiteral("Confirm")))
        QDialog::reject();
}

void TNewCltDepositForm::CheckDateBtnClick()
{
    // A picked date goes through the source so the bound date edit redraws. A dismissed picker
    // leaves the date unchanged, and the date edit takes the focus in both cases.
    if (const auto picked = ui::selectADate(this))
        m_source->setValue(QStringLiteral("TransDate"), *picked);
    CheckDateEdit->selectAll();
    CheckDateEdit->setFocus();
}

