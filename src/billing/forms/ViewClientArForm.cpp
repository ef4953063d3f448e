/*
 * Shows one client's open receivable items. ShowFor takes a client id, an aging date and the total
 * due. It fills the name from ArRptDM.FindClient and the total from what it is given, selects the
 * open items and marks the view as shown. rereadKeepingPlace does nothing before that. Afterwards
 * it selects the items again and computes the total as the sum of their CvtBalance. The links lead
 * to the activity view for the same client and to the detail aging at the stored AgingDate. The
 * constructor's bool is not used.
 */
#include "billing/forms/ViewClientArForm.h"

#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"
#include "platform/core/MoneyTotal.h"
#include "billing/forms/PrintArDetailAgingForm.h"
#include "billing/forms/ViewClientArActyForm.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/WindowOpening.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>

TViewClientArForm::TViewClientArForm(const ArContext &context, bool)
    : TArViewBase(context, QStringLiteral("Client A/R"), 52010,
                  {{"activity", "Activity"}, {"print", "Print"}, {"help", "Help"}})
{
    auto *form = new QFormLayout;
    CltNameEdit = new QLineEdit(this);
    CltNameEdit->setObjectName(QStringLiteral("CltNameEdit"));
    // The client name is shown read-only, styled by makeReadOnlyBox.
    ui::makeReadOnlyBox(CltNameEdit);
    TotalDueEdit = new QLineEdit(this);
    TotalDueEdit->setObjectName(QStringLiteral("TotalDueEdit"));
    TotalDueEdit->setReadOnly(true);
    TotalDueEdit->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Client:"), CltNameEdit);
    form->addRow(QStringLiteral("Total Due:"), TotalDueEdit);
    static_cast<QBoxLayout *>(layout())->addLayout(form);

    OpenItemsGrid = makeGrid(QStringLiteral("OpenItemsGrid"), {});
    takeCurrencies();
    resize(640, 400);
}

void TViewClientArForm::shapeForCurrencies()
{
    db::GridColumn date(QStringLiteral("TransDate"), QStringLiteral("Date"));
    date.format = [](const db::Row &r) {
        return dateentry::toText(r.date(QStringLiteral("TransDate")), QStringLiteral("dd-MMM-yyyy"));
    };
    QVector<db::GridColumn> columns{db::GridColumn(QStringLiteral("DocNo"), QStringLiteral("Document No.")), date,
                                    db::GridColumn(QStringLiteral("TypeTransDescr"), QStringLiteral("Type")),
                                    moneyColumn(QStringLiteral("Amt"), QStringLiteral("Amt")),
                                    moneyColumn(QStringLiteral("Balance"), QStringLiteral("Balance"))};
    // With currencies, three columns follow: the currency, and the amount and balance converted to
    // local currency.
    if (withCurrency())
        columns << db::GridColumn(QStringLiteral("CurrencyCode"), QStringLiteral("Currency"))
                << moneyColumn(QStringLiteral("CvtAmt"), QStringLiteral("Local Amt."))
                << moneyColumn(QStringLiteral("CvtBalance"), QStringLiteral("Local Bal."));
    m_model->setColumns(columns);
}

void TViewClientArForm::ShowFor(int cltId, QDate agingDate, Money totalDue)
{
    // The client and date are kept for the links and for rereading.
    CltId = cltId;
    AgingDate = agingDate;
    // The total handed over, not a sum of the grid.
    TotalDueEdit->setText(FormatAmount(QString(), totalDue));
    // No client with that id (the "TOTAL:" row): the name stays empty.
    const std::optional<Record> client = ArRptDM.FindClient(cltId);
    CltNameEdit->setText(client ? client->text(QStringLiteral("CltName")) : QString());
    takeCurrencies();
    // Open items are selected by client alone, with no date limit.
    ArRptDM.SelectOpenItems(cltId);
    m_model->setTable(ArRptDM.CltArOpenQry);
    // From here on, rereadKeepingPlace has a client to read again.
    m_shown = true;
    ui::showWindow(this);
}

void TViewClientArForm::rereadKeepingPlace()
{
    if (!m_shown)
        return;
    // The current item's ID is read before the table is replaced, then chosen again at the end.
    const QVariant item = currentKey(OpenItemsGrid, QStringLiteral("ID"));
    takeCurrencies();
    ArRptDM.SelectOpenItems(CltId);
    m_model->setTable(ArRptDM.CltArOpenQry);
    // The aging's total of the client: every open item, whatever its date.
    MoneyTotal due;
    for (const db::Row &r : ArRptDM.CltArOpenQry)
        due += r.money(QStringLiteral("CvtBalance"));
    // A sum too large to hold shows MoneyTotal's own text rather than a wrong amount. For example,
    // items with balances 100.00 and -25.50 show 74.50.
    TotalDueEdit->setText(due.tooLarge() ? MoneyTotal::tooLargeText() : FormatAmount(QString(), due.value()));
    selectKey(OpenItemsGrid, QStringLiteral("ID"), item);
}

void TViewClientArForm::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("activity")) {
        // The member for the switch as it is now.
        m_ctx.billing.followSettings();
        // The member is chosen after followSettings, so it matches the current currency switch.
        auto *view = m_ctx.billing.multiCurrency ? new TViewClientArActyWithCurrencyForm(m_ctx)
                                                 : new TViewClientArActyForm(m_ctx);
        view->ShowFor(CltId);
    } else if (anchor == QLatin1String("print")) {
        (new TPrintArDetailAgingForm(m_ctx))->ShowFor(CltId, AgingDate);
    } else if (anchor == QLatin1String("help")) {
        help();
    } else if (anchor == QLatin1String("close")) {
        close();
    }
}
