/*
 * Shows one client's receivable activity between two dates. ParamsDS holds the client id and both
 * dates in a parameters record bound to the combo and the two date edits. Reload passes the three
 * values to ArRptDM.SelectActivity and hands ArActyQry to the grid. Entering a date, picking a
 * client or leaving the combo goes through trigger, which reloads only when the values differ from
 * those m_shown last read. The constructor's bool is not used. Each step follows withCurrency() at
 * the moment it runs, and the step keys and the combo's focus-out act only while it is false.
 */
#include "billing/forms/ViewClientArActyForm.h"

#include "app/ViewTables.h"

#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"
#include "billing/forms/PrintArActyForm.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FocusLeaving.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "platform/ui/WindowOpening.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QToolButton>

TViewClientArActyForm::TViewClientArActyForm(const ArContext &context, bool)
    : TArViewBase(context, QStringLiteral("Client A/R Activity"), 52010, {{"print", "Print"}, {"help", "Help"}}),
      ParamsDM(*context.companyDb, context.billing.dateMask)
{
    // The clients must be open before the combo is filled from ClientsTbl.
    ParamsDM.OpenClients();
    ParamsDS = new ui::RecordSource(ParamsDM.ParamsMem, this);
    m_shown.watch([this]() -> db::Database & { return m_ctx.companyDb->db(); }, viewtables::receivables());
    const QDate today = QDate::currentDate();
    // The range starts on 1 January of the current year and ends today.
    ParamsDS->setValue(QStringLiteral("FromDate"), QDate(today.year(), 1, 1));
    ParamsDS->setValue(QStringLiteral("ThruDate"), today);

    auto *grid = new QGridLayout;
    CltIDCombo = new QComboBox(this);
    CltIDCombo->setObjectName(QStringLiteral("CltIDCombo"));
    for (const Record &r : ParamsDM.ClientsTbl)
        CltIDCombo->addItem(r.text(QStringLiteral("CltName")), r.id(QStringLiteral("ID")));
    // No client is chosen at first, so nothing is read until one is chosen or ShowFor is called.
    CltIDCombo->setCurrentIndex(-1);
    ui::setTag(CltIDCombo, 1);
    ui::setDataField(CltIDCombo, QStringLiteral("CltId"));
    CltIDCombo->installEventFilter(this);
    grid->addWidget(new QLabel(QStringLiteral("Client:"), this), 0, 0);
    grid->addWidget(CltIDCombo, 0, 1, 1, 5);
    // Builds a label, a date edit and a picker button in row 1, starting at col. From takes
    // columns 0 to 2 and Thru 3 to 5, under the combo, which spans columns 1 to 5.
    const auto dateEdit = [&](const QString &label, const QString &name, const QString &field, int col,
                              QToolButton *&btn) {
        auto *edit = new ui::DateEdit(this);
        edit->setObjectName(name + QStringLiteral("Edit"));
        edit->setEditMask(ParamsDM.editMask(field));
        ui::setTag(edit, 1);
        ui::setDataField(edit, field);
        edit->installEventFilter(this);
        // An entered date goes through trigger, which reloads only when something changed.
        connect(edit, &ui::DateEdit::dateEntered, this, [this] { trigger(); });
        btn = new QToolButton(this);
        btn->setObjectName(name + QStringLiteral("Btn"));
        ui::makeDateButton(btn);
        connect(btn, &QToolButton::clicked, this, [this, edit] {
            if (const std::optional<QDate> d = ui::selectADate(this))
                edit->setDate(*d);
            edit->setFocus();
            edit->selectAll();
        });
        grid->addWidget(new QLabel(label, this), 1, col);
        grid->addWidget(edit, 1, col + 1);
        grid->addWidget(btn, 1, col + 2);
        return edit;
    };
    FromDateEdit = dateEdit(QStringLiteral("From:"), QStringLiteral("FromDate"), QStringLiteral("FromDate"), 0,
                            FromDateBtn);
    ThruDateEdit = dateEdit(QStringLiteral("Thru:"), QStringLiteral("ThruDate"), QStringLiteral("ThruDate"), 3,
                            ThruDateBtn);
    static_cast<QBoxLayout *>(layout())->addLayout(grid);

    ActivityGrid = makeGrid(QStringLiteral("ActivityGrid"), {});
    takeCurrencies();
    SetDataSourceByTag(this, ParamsDS, 1);
    // activated fires only when the user chooses a client, not when the binding sets the combo.
    connect(CltIDCombo, &QComboBox::activated, this, [this] { trigger(); });
    resize(760, 420);
}

void TViewClientArActyForm::shapeForCurrencies()
{
    db::GridColumn date(QStringLiteral("TransDate"), QStringLiteral("Date"));
    // Dates show as dd-MMM-yyyy whatever the locale.
    date.format = [](const db::Row &r) {
        return dateentry::toText(r.date(QStringLiteral("TransDate")), QStringLiteral("dd-MMM-yyyy"));
    };
    QVector<db::GridColumn> columns{date, db::GridColumn(QStringLiteral("TypeTransDescr"), QStringLiteral("Type")),
                                    db::GridColumn(QStringLiteral("DocNo"), QStringLiteral("Document No.")),
                                    db::GridColumn(QStringLiteral("ApplyToNo"), QStringLiteral("Applied To"))};
    // With currencies, the currency column sits between "Applied To" and the amounts.
    if (withCurrency())
        columns << db::GridColumn(QStringLiteral("CurrencyCode"), QStringLiteral("Currency"));
    columns << moneyColumn(QStringLiteral("Amt"), QStringLiteral("Amount"))
            << moneyColumn(QStringLiteral("CashAmt"), QStringLiteral("Cash Amt"))
            << moneyColumn(QStringLiteral("DiscAmt"), QStringLiteral("Discount"))
            << moneyColumn(QStringLiteral("AdjAmt"), QStringLiteral("Adj."))
            << db::GridColumn(QStringLiteral("CommentsStr"), QStringLiteral("Comments"));
    m_model->setColumns(columns);
}

void TViewClientArActyForm::rereadKeepingPlace()
{
    // Nothing read yet: nothing to read again.
    if (!m_read)
        return;
    // The current row's ID is read before Reload replaces the table, then chosen again afterwards.
    const QVariant row = currentKey(ActivityGrid, QStringLiteral("ID"));
    Reload();
    selectKey(ActivityGrid, QStringLiteral("ID"), row);
}

QDate TViewClientArActyForm::param(const QString &field) const
{
    return ParamsDS->record().date(field);
}

void TViewClientArActyForm::ShowFor(int cltId)
{
    // The id is written to the record first, because Reload reads it from there and the binding
    // shows it in the combo.
    ParamsDS->setValue(QStringLiteral("CltId"), cltId);
    Reload();
    ui::showWindow(this);
}

void TViewClientArActyForm::Reload()
{
    takeCurrencies();
    // The values are recorded before the read, so trigger compares against what this load asked
    // for.
    m_shown.read(shownFor());
    m_read = true;
    ArRptDM.SelectActivity(ParamsDS->record().id(QStringLiteral("CltId")), param(QStringLiteral("FromDate")),
                           param(QStringLiteral("ThruDate")));
    m_model->setTable(ArRptDM.ArActyQry);
}

QVariantList TViewClientArActyForm::shownFor() const
{
    // The order, client then From then Thru, must stay the same here and in m_shown, because
    // differs compares the values position by position.
    return {ParamsDS->record().id(QStringLiteral("CltId")), param(QStringLiteral("FromDate")),
            param(QStringLiteral("ThruDate"))};
}

void TViewClientArActyForm::trigger()
{
    // A client or a date entered as it was, or the client list left
    // untouched, reads nothing again.
    if (!m_shown.differs(shownFor()))
        return;
    // With currencies, ShowFor also reloads and shows the window. Without them, only the data is
    // read again.
    if (withCurrency())
        ShowFor(ParamsDS->record().id(QStringLiteral("CltId")));
    else
        Reload();
}

void TViewClientArActyForm::AdvPanel1AnchorClick(const QString &anchor)
{
    // The report gets the same client and range that the grid is showing.
    if (anchor == QLatin1String("print"))
        (new TPrintArActyForm(m_ctx))
            ->ShowFor(ParamsDS->record().id(QStringLiteral("CltId")), param(QStringLiteral("FromDate")),
                      param(QStringLiteral("ThruDate")));
    else if (anchor == QLatin1String("help"))
        help();
    else if (anchor == QLatin1String("close"))
        close();
}

bool TViewClientArActyForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<ui::DateEdit *>(watched);
    // Only a date edit's step keys are handled, and only without currencies. A step moves the date
    // by the given days, selects to the end if the edit has focus, and consumes the key.
    if (edit && !withCurrency() && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (const int days = edit->stepOf(k)) {
            edit->setDate(edit->date().addDays(days));
            if (edit->hasFocus())
                SendShiftEndKeys();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving the combo checks for a new client only without currencies, and only for the
        // focus reasons focusLeavesTheField accepts.
        if (ui::focusLeavesTheField(reason) && watched == CltIDCombo && !withCurrency())
            trigger();
    }
    // Every event that was not consumed above still goes on to the base.
    return TArViewBase::eventFilter(watched, event);
}

TViewClientArActyForm::~TViewClientArActyForm()
{
    ui::forgetDateEntries(this);
}
