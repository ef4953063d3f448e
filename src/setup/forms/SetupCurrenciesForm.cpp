/*
 * Lists a multi-currency company's currencies, read from TSetupDM's CurrencyTbl into a
 * RecordTableModel shown in CurrencyGrid. Header links, double-click, Return, Insert and Delete
 * all reach LinkClick as link names. New and edit run a TEditCurrencyForm over the same account
 * module, and Reopen then reads the table again. The done override runs on every way the dialog
 * closes, so the account module's currency copy is reloaded each time.
 */
#include "setup/forms/SetupCurrenciesForm.h"

#include "app/KVAcctDM.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SendKeys.h"
#include "setup/SetupDM.h"
#include "setup/forms/EditCurrencyForm.h"
#include "setup/forms/SetupFormKit.h"
#include "platform/ui/LinkHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TSetupCurrenciesForm::TSetupCurrenciesForm(TKVAcctDM &kvacct, QWidget *parent)
    : QDialog(parent), m_kv(kvacct), m_setup(std::make_unique<TSetupDM>(kvacct))
{
    setupforms::dressDialog(this, QStringLiteral("SetupCurrenciesForm"), QStringLiteral("Currency / Exchange Rates"),
                            HelpContext);
    HeaderPanel = setupforms::linkHeader(this, {{QStringLiteral("New Currency"), QStringLiteral("new")},
                                                {QStringLiteral("Edit Currency"), QStringLiteral("edit")},
                                                {QStringLiteral("Delete Currency"), QStringLiteral("delete")},
                                                {QStringLiteral("Print"), QStringLiteral("print")},
                                                {QStringLiteral("Help"), QStringLiteral("help")}});
    CurrencyGrid = setupforms::grid(this, QStringLiteral("CurrencyGrid"));
    m_model = new db::RecordTableModel(this);
    const SetupTable &t = m_setup->CurrencyTbl;
    // Five columns, in the same order as the five widths given below: Descr 204, Symbol 38,
    // InvDescr 193, ExchangeRate 97, BaseCurrencyFlag 101.
    QVector<db::GridColumn> columns;
    for (const char *f : {"Descr", "Symbol", "InvDescr", "ExchangeRate", "BaseCurrencyFlag"})
        columns << setupforms::column(t.field(QString::fromLatin1(f)));
    m_model->setColumns(columns);
    CurrencyGrid->setModel(m_model);
    setupforms::setColumnWidths(CurrencyGrid, {204, 38, 193, 97, 101});
    CloseBtn = setupforms::button(this, QStringLiteral("CloseBtn"), QStringLiteral("Close"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(HeaderPanel);
    layout->addWidget(CurrencyGrid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    resize(680, 360);

    connect(HeaderPanel, &QLabel::linkActivated, this, &TSetupCurrenciesForm::LinkClick);
    // The clicked index is ignored; edit acts on the current row.
    connect(CurrencyGrid, &QTableView::doubleClicked, this, [this] { LinkClick(QStringLiteral("edit")); });
    ui::openRowsOnReturn(CurrencyGrid);
    ui::keysGiveLinks(CurrencyGrid, HeaderPanel,
                      {{Qt::Key_Insert, QStringLiteral("new")}, {Qt::Key_Delete, QStringLiteral("delete")}});
    // Close goes through CloseBtnClick to accept, which in turn reaches the done override.
    connect(CloseBtn, &QPushButton::clicked, this, &TSetupCurrenciesForm::CloseBtnClick);
    Reopen();
}

TSetupCurrenciesForm::~TSetupCurrenciesForm() = default;

// setupforms::selectId goes back to the row whose ID equals `id`, or to row 0 when none matches;
// an empty table leaves no current row.
void TSetupCurrenciesForm::Reopen(qint64 id)
{
    m_model->setRecords(m_setup->CurrencyTbl.rows());
    setupforms::selectId(CurrencyGrid, m_model, id);
}

void TSetupCurrenciesForm::LinkClick(const QString &link)
{
    // `id` is 0 when no valid row is current; the description is read only when there is an id.
    const qint64 id = setupforms::currentId(CurrencyGrid, m_model);
    const QModelIndex index = CurrencyGrid->currentIndex();
    const QString descr = id ? m_model->record(index.row()).text(QStringLiteral("Descr")) : QString();
    if (link == QLatin1String("new")) {
        {
            // The editor is scoped to its own block, so it is gone before Reopen reads the table.
            TEditCurrencyForm edit(m_kv, this);
            edit.NewCurrency();
        }
        Reopen();
    } else if (link == QLatin1String("edit")) {
        if (!id)
            return;
        {
            TEditCurrencyForm edit(m_kv, this);
            edit.EditCurrency(id, descr);
        }
        // The table is read again on the edited currency.
        Reopen(id);
    } else if (link == QLatin1String("delete")) {
        // Delete needs both a current currency and the user's confirmation.
        if (!id || !ui::Messages::confirm(QStringLiteral("Delete \"%1\"?").arg(descr), QMessageBox::No))
            return;
        m_setup->DeleteCurrency(id, descr);
        Reopen();
    } else if (link == QLatin1String("print")) {
        setupforms::previewReport(this, QStringLiteral("TCurrenciesRptForm"));
    } else if (link == QLatin1String("help")) {
        // Help is given by sending an F1 key press.
        SendKey(vk::F1);
    }
}

void TSetupCurrenciesForm::CloseBtnClick()
{
    accept();
}

// The reload runs before QDialog::done hides the dialog and sets its result, so code after exec
// already sees the reloaded currencies.
void TSetupCurrenciesForm::done(int result)
{
    // However the list closes, what follows reads the currencies as they now are.
    m_kv.LoadCurrencyMem();
    QDialog::done(result);
}
