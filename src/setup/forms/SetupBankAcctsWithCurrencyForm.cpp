/*
 * Lists bank accounts with their currency and exchange rate. The rows come from TSetupDM's
 * BankAcctQry into a RecordTableModel that BankAcctGrid shows. Every command arrives in LinkClick
 * as a link name: from the header links, from a double-click or Return (edit), or from the Insert
 * and Delete keys. New and edit run a TEditBankAcctWithCurrencyForm over the same account module.
 * Requery then reads the query again and puts a row back as current.
 */
#include "setup/forms/SetupBankAcctsWithCurrencyForm.h"

#include "app/KVAcctDM.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SendKeys.h"
#include "setup/SetupDM.h"
#include "setup/forms/EditBankAcctWithCurrencyForm.h"
#include "setup/forms/SetupFormKit.h"
#include "platform/ui/LinkHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TSetupBankAcctsWithCurrencyForm::TSetupBankAcctsWithCurrencyForm(TKVAcctDM &kvacct, QWidget *parent)
    : QDialog(parent), m_kv(kvacct), m_setup(std::make_unique<TSetupDM>(kvacct))
{
    setupforms::dressDialog(this, QStringLiteral("SetupBankAcctsWithCurrencyForm"),
                            QStringLiteral("Bank/Checking Accounts"), HelpContext);
    // Each pair is a caption and the link name that LinkClick compares against. The second strings
    // here must match the literals tested there.
    HeaderPanel = setupforms::linkHeader(this, {{QStringLiteral("New Account"), QStringLiteral("new")},
                                                {QStringLiteral("Edit Account"), QStringLiteral("edit")},
                                                {QStringLiteral("Delete Account"), QStringLiteral("delete")},
                                                {QStringLiteral("Print"), QStringLiteral("print")},
                                                {QStringLiteral("Help"), QStringLiteral("help")}});
    BankAcctGrid = setupforms::grid(this, QStringLiteral("BankAcctGrid"));
    m_model = new db::RecordTableModel(this);
    // Headings and display formats come from the query's field descriptions. The three columns are
    // in the same order as the widths given to setColumnWidths below.
    const SetupQuery &q = m_setup->BankAcctQry;
    m_model->setColumns({setupforms::column(q.field(QStringLiteral("AcctName"))),
                         setupforms::column(q.field(QStringLiteral("CurrDescr"))),
                         setupforms::column(q.field(QStringLiteral("ExchangeRate")),
                                            Qt::AlignRight | Qt::AlignVCenter)});
    BankAcctGrid->setModel(m_model);
    setupforms::setColumnWidths(BankAcctGrid, {204, 230, 95});
    CloseBtn = setupforms::button(this, QStringLiteral("CloseBtn"), QStringLiteral("Close"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(HeaderPanel);
    layout->addWidget(BankAcctGrid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    resize(580, 340);

    connect(HeaderPanel, &QLabel::linkActivated, this, &TSetupBankAcctsWithCurrencyForm::LinkClick);
    // The double-clicked index is not used; LinkClick acts on whatever row is current, the same as
    // the Edit link.
    connect(BankAcctGrid, &QTableView::doubleClicked, this, [this] { LinkClick(QStringLiteral("edit")); });
    ui::openRowsOnReturn(BankAcctGrid);
    ui::keysGiveLinks(BankAcctGrid, HeaderPanel,
                      {{Qt::Key_Insert, QStringLiteral("new")}, {Qt::Key_Delete, QStringLiteral("delete")}});
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Runs last, once every connection exists; with the default id of 0 the first account becomes
    // current.
    Requery();
}

TSetupBankAcctsWithCurrencyForm::~TSetupBankAcctsWithCurrencyForm() = default;

// The model's records are replaced by a fresh read. selectId then moves to the row whose ID equals
// `id`, or to row 0 when no row matches. An empty result leaves no row current.
void TSetupBankAcctsWithCurrencyForm::Requery(qint64 id)
{
    m_model->setRecords(m_setup->BankAcctQry.rows());
    setupforms::selectId(BankAcctGrid, m_model, id);
}

void TSetupBankAcctsWithCurrencyForm::LinkClick(const QString &link)
{
    // `id` is 0 when no valid row is current; the edit and delete branches treat that as nothing
    // to do. The account name is read only when there is an id.
    const qint64 id = setupforms::currentId(BankAcctGrid, m_model);
    const QString name =
        id ? m_model->record(BankAcctGrid->currentIndex().row()).text(QStringLiteral("AcctName")) : QString();
    if (link == QLatin1String("new")) {
        {
            // The editor lives in its own block, so it is destroyed before the list is read again.
            TEditBankAcctWithCurrencyForm edit(m_kv, this);
            edit.NewAccount();
        }
        Requery();
    } else if (link == QLatin1String("edit")) {
        if (!id)
            return;
        {
            TEditBankAcctWithCurrencyForm edit(m_kv, this);
            edit.EditAccount(id, name);
        }
        // The list is read again on the edited account, so the user stays on the same row.
        Requery(id);
    } else if (link == QLatin1String("delete")) {
        // Nothing happens without a current account or when the user does not confirm. The
        // confirmed delete passes both the id and the shown name.
        if (!id || !ui::Messages::confirm(QStringLiteral("Delete \"%1\"?").arg(name), QMessageBox::No))
            return;
        m_setup->DeleteBankAccount(id, name);
        Requery();
    } else if (link == QLatin1String("print")) {
        // The report is made by class name through setupforms::previewReport.
        setupforms::previewReport(this, QStringLiteral("TBankAcctsWithCurrencyRptForm"));
    } else if (link == QLatin1String("help")) {
        // Help is given by sending an F1 key press rather than by opening help directly.
        SendKey(vk::F1);
    }
}
