/*
 * A modal dialog that enters or edits one expense, for an employee or for a vendor as the kind
 * given at construction decides. The constructor builds the widgets, opens the lists the combos
 * offer and names a record field for each bound widget. run binds those widgets once to a
 * TFieldSource that reads and writes the expense record of the expenses data module. newItem and
 * editItem prepare that record before calling run. OK and Save & More check and save it, then
 * close or start a new record carrying saved fields over; an event filter steps dates, clears
 * combos and checks client and project on focus-out.
 */
#include "time/forms/ExpenseEditor.h"

#include "app/KVAcctDM.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/ui/WindowOpening.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "time/forms/FieldSource.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These names choose how the setter parses a typed value and how display formats it; every other
// field is stored and shown as given.
const QStringList kMoneyFields{"BillingAmt", "BillingTaxAmt"};
const QStringList kUnitsFields{"NoUnits"};
const QStringList kRateFields{"BillingRate", "BillingTaxRate"};

// Compares without case, so "billingamt" matches "BillingAmt".
bool isOne(const QStringList &list, const QString &field)
{
    return list.contains(field, Qt::CaseInsensitive);
}

} // namespace

// vendor(), derived from the kind, picks the title, help context, size, party combo name, label
// and the party list opened; the data module is a child of this dialog.
TExpenseEditor::TExpenseEditor(TKVAcctDM &kvacct, TExpensesDM::Kind kind, QWidget *parent)
    : QDialog(parent), m_kvacct(kvacct), m_kind(kind), m_dm(new TExpensesDM(kvacct, this))
{
    setWindowTitle(vendor() ? QStringLiteral("Vendor Expense") : QStringLiteral("Employee Expense"));
    ui::setHelpContext(this, vendor() ? 41070 : 41050);
    resize(vendor() ? QSize(585, 330) : QSize(569, 326));

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The dialog filters each combo's events, which is how Delete and focus-out on the project,
    // type and client combos reach eventFilter.
    const auto combo = [&](const QString &name, const QString &label) {
        auto *c = new QComboBox(this);
        c->setObjectName(name);
        c->setMaxVisibleItems(15);
        c->installEventFilter(this);
        form->addRow(label, c);
        return c;
    };
    PartyCombo = combo(vendor() ? QStringLiteral("VenIdCombo") : QStringLiteral("EmpIdCombo"),
                       vendor() ? QStringLiteral("Vendor:") : QStringLiteral("Employee:"));
    ExpDateEdit = new ui::DateEdit(this);
    ExpDateEdit->setObjectName(QStringLiteral("ExpDateEdit"));
    // ExpDate must be among ExpensesTblFields, since the field found there is dereferenced without
    // a check.
    ExpDateEdit->setEditMask(findField(m_dm->ExpensesTblFields, QStringLiteral("ExpDate"))->editMask);
    ExpDateEdit->installEventFilter(this);
    ExpDateBtn = new QToolButton(this);
    ExpDateBtn->setObjectName(QStringLiteral("ExpDateBtn"));
    ui::makeDateButton(ExpDateBtn);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(ExpDateEdit);
    dateRow->addWidget(ExpDateBtn);
    form->addRow(QStringLiteral("Expense Date:"), dateRow);
    CltIDCombo = combo(QStringLiteral("CltIDCombo"), QStringLiteral("Client Name:"));
    JobIDCombo = combo(QStringLiteral("JobIDCombo"), QStringLiteral("Project:"));
    ExpIDCombo = combo(QStringLiteral("ExpIDCombo"), QStringLiteral("Type Expense:"));
    DescrMemo = new ui::MemoEdit(this);
    DescrMemo->setObjectName(QStringLiteral("DescrMemo"));
    DescrMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DescrMemo->setTabChangesFocus(true);
    form->addRow(QStringLiteral("Description:"), DescrMemo);
    layout->addLayout(form);

    auto *group = new QGroupBox(QStringLiteral(" Bill to Client "), this);
    auto *billing = new QFormLayout(group);
    const auto edit = [&](const QString &name, const QString &label) {
        auto *e = new QLineEdit(group);
        e->setObjectName(name);
        billing->addRow(label, e);
        return e;
    };
    NoUnitsEdit = edit(QStringLiteral("NoUnitsEdit"), QStringLiteral("No. Units:"));
    BillingRateEdit = edit(QStringLiteral("BillingRateEdit"), QStringLiteral("Rate:"));
    BillingAmtEdit = edit(QStringLiteral("BillingAmtEdit"), QStringLiteral("Amount:"));
    BillingTaxRateEdit = edit(QStringLiteral("BillingTaxRateEdit"), QStringLiteral("Tax Rate:"));
    BillingTaxAmtEdit = edit(QStringLiteral("BillingTaxAmtEdit"), QStringLiteral("Tax:"));
    BillingCurrencyLabel = new QLabel(group);
    BillingCurrencyLabel->setTextFormat(Qt::PlainText); // a description as typed
    BillingCurrencyLabel->setObjectName(QStringLiteral("BillingCurrencyLabel"));
    BillingCurrencyLabel->setStyleSheet(QStringLiteral("color: blue; font-weight: bold"));
    if (m_kvacct.MultiCurrencyFlag) {
        // The currency shows once a client is chosen: its line is there,
        // empty, from the start, so the dialog keeps its size and its
        // buttons stay put.
        ui::keepLineRoom(BillingCurrencyLabel);
    } else {
        BillingCurrencyLabel->hide();
    }
    billing->addRow(BillingCurrencyLabel);
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    SaveBtn = new QPushButton(QStringLiteral("&Save && More"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    // With click focus only, Save & More takes focus just when clicked.
    SaveBtn->setFocusPolicy(Qt::ClickFocus);
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // As the default button, OK is what Enter in a field presses.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton *b : {SaveBtn, OkBtn, CancelBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(SaveBtn, &QPushButton::clicked, this, &TExpenseEditor::SaveBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &TExpenseEditor::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TExpenseEditor::CancelBtnClick);
    // A date picked here goes through m_source like a typed one, so it is stored, marks the dialog
    // touched and reloads the widgets; focus returns to the date field either way, with its text
    // selected.
    connect(ExpDateBtn, &QToolButton::clicked, this, [this] {
        if (const std::optional<QDate> d = ui::selectADate(this))
            m_source->setValue(QStringLiteral("ExpDate"), *d);
        ExpDateEdit->setFocus();
        ExpDateEdit->selectAll();
    });

    // Only active parties are offered.
    if (vendor())
        m_dm->openVendors(true);
    else
        m_dm->openEmployees(true);
    // Projects start restricted for client 0; editItem and a save conflict restrict them to the
    // record's client before fillJobs reads them.
    m_dm->openClients();
    m_dm->openExpCodes();
    m_dm->restrictJobs(0);

    // Each change is stored in the record, marks the dialog touched, refills the projects after a
    // client change and reloads every bound widget, so a value the data module derives from it
    // shows at once.
    m_source = new TFieldSource([this](const QString &f) { return m_dm->value(m_kind, f); },
                                [this](const QString &f, const QVariant &v) {
                                    // Typed numbers are read the one way every number field
                                    // reads them; text that is none is refused (an emptied
                                    // field counts 0).
                                    QVariant value = v;
                                    // An emptied money field stores an empty Money and an emptied
                                    // rate or units field 0.0.
                                    const QString typed = v.toString();
                                    const bool empty = typed.trimmed().isEmpty();
                                    if (isOne(kMoneyFields, f))
                                        value = QVariant::fromValue(empty ? Money() : TypedAmount(typed));
                                    else if (isOne(kRateFields, f))
                                        value = empty ? 0.0 : TypedRate(typed);
                                    else if (isOne(kUnitsFields, f))
                                        value = empty ? 0.0 : TypedUnits(typed);
                                    m_dm->setValue(m_kind, f, value);
                                    m_touched = true;
                                    // Only a client change refills the project list; fillJobs then
                                    // reselects the record's project, or none when it is not among
                                    // the rows.
                                    if (f.compare(QLatin1String("CltId"), Qt::CaseInsensitive) == 0)
                                        fillJobs();
                                    m_source->reload();
                                },
                                this);
    // Money is shown with an empty first argument to FormatAmount, and units are formatted against
    // the record's BillingRate and BillingAmt.
    m_source->display = [this](const QString &f) {
        const Record &r = m_dm->record(m_kind);
        if (isOne(kMoneyFields, f))
            return FormatAmount(QString(), r.money(f));
        if (isOne(kRateFields, f))
            return FormatRate(r.real(f));
        if (isOne(kUnitsFields, f))
            return FormatUnitsAt(r.real(f), r.real(QStringLiteral("BillingRate")),
                                 r.money(QStringLiteral("BillingAmt")));
        return r.text(f);
    };
    // Each item carries the row ID as its data, which fillJobs matches with findData.
    const auto fill = [](QComboBox *c, const MasterList &list, const QString &name) {
        for (const Record &r : list.rows())
            c->addItem(r.text(name), r.id(QStringLiteral("ID")));
    };
    fill(PartyCombo, vendor() ? m_dm->VendorsTbl : m_dm->EmployeeTbl,
         vendor() ? QStringLiteral("VenName") : QStringLiteral("EmpName"));
    fill(CltIDCombo, m_dm->ClientsTbl, QStringLiteral("CltName"));
    fill(ExpIDCombo, m_dm->ExpCodesTbl, QStringLiteral("Descr"));
    // Tag 1 and a data field mark each widget; the binding itself waits for the first run, after
    // newItem or editItem has made or loaded a record.
    const std::pair<QWidget *, QString> bound[] = {
        {PartyCombo, partyField()},       {ExpDateEdit, "ExpDate"},        {CltIDCombo, "CltId"},
        {JobIDCombo, "JobId"},            {ExpIDCombo, "ExpId"},           {DescrMemo, "Descr"},
        {NoUnitsEdit, "NoUnits"},         {BillingRateEdit, "BillingRate"}, {BillingAmtEdit, "BillingAmt"},
        {BillingTaxRateEdit, "BillingTaxRate"}, {BillingTaxAmtEdit, "BillingTaxAmt"}};
    for (const auto &[w, field] : bound) {
        ui::setTag(w, 1);
        ui::setDataField(w, field);
    }
    // m_bound keeps these widgets in this order for the binding in run and the enabling in
    // showWhatMayChange.
    m_bound.clear();
    for (const auto &[w, field] : bound)
        m_bound << w;
}

TExpenseEditor::~TExpenseEditor() = default;

QString TExpenseEditor::partyField() const
{
    return vendor() ? QStringLiteral("VenId") : QStringLiteral("EmpId");
}

void TExpenseEditor::fillJobs()
{
    // The blocker stops the combo's signals while the list is cleared and refilled.
    const QSignalBlocker block(JobIDCombo);
    JobIDCombo->clear();
    for (const Record &r : m_dm->JobsTbl.rows())
        JobIDCombo->addItem(r.text(QStringLiteral("JobName")), r.id(QStringLiteral("ID")));
    // findData gives -1 when the record's JobId is not among the rows, which leaves no project
    // selected.
    JobIDCombo->setCurrentIndex(JobIDCombo->findData(m_dm->record(m_kind).id(QStringLiteral("JobId"))));
}

void TExpenseEditor::run()
{
    // Binding happens once per dialog; later runs refresh the lists, enabling and values only.
    if (!m_wasBound) {
        m_wasBound = true;
        for (QWidget *w : m_bound)
            ui::bindControl(w, m_source);
    }
    fillJobs();
    showWhatMayChange();
    m_source->reload();
    // Cleared after the refresh, so Cancel asks only about changes made from here on.
    m_touched = false;
    ui::execModal(this);
}

void TExpenseEditor::newItem(int partyId, const QDate &date)
{
    m_dm->newRecord(m_kind);
    // A party of 0 or less is left for the user to choose.
    if (partyId > 0)
        m_dm->setValue(m_kind, partyField(), partyId);
    m_dm->setValue(m_kind, QStringLiteral("ExpDate"), date);
    run();
}

void TExpenseEditor::editItem(int id, const QString &text)
{
    // When the expense is not found, a warning naming text shows and the dialog is not opened.
    if (!m_dm->editRecord(m_kind, id)) {
        ui::Messages::warning(QStringLiteral("Could not locate Expense: ") + text, QStringLiteral("Warning"));
        return;
    }
    m_dm->restrictJobs(m_dm->record(m_kind).id(QStringLiteral("CltId")));
    showBillingCurrency();
    run();
}

void TExpenseEditor::showBillingCurrency()
{
    // Without multi-currency the label stays hidden and untouched; a currency ID not in
    // CurrencyMem empties it.
    if (!m_kvacct.MultiCurrencyFlag)
        return;
    const TCurrencyRow *c = m_kvacct.CurrencyMem.find(m_dm->record(m_kind).id(QStringLiteral("BillingCurrencyId")));
    BillingCurrencyLabel->setText(c ? c->Descr : QString());
}

void TExpenseEditor::CltIDComboExit()
{
    showBillingCurrency();
}

void TExpenseEditor::JobIDComboExit()
{
    const int jobId = m_dm->record(m_kind).id(QStringLiteral("JobId"));
    // Only a warning: a closed project stays selected and can be saved.
    if (jobId > 0 && m_dm->JobsTbl.locate(jobId) && m_dm->JobsTbl.current().flag(QStringLiteral("Closed")))
        ui::Messages::warning(QStringLiteral("Warning, this Job has been closed."), QStringLiteral("Warning"));
}

bool TExpenseEditor::checksPass()
{
    // A value being typed is stored first; one the field refused keeps the
    // focus and nothing is saved.
    if (!ui::commitTyping(this))
        return false;
    // Taking focus to OK ends editing in the current field; leaving the client or project combo
    // this way runs its exit check in eventFilter.
    OkBtn->setFocus();
    const Record &r = m_dm->record(m_kind);
    const auto fail = [](const QString &text, QWidget *focus) {
        ui::Messages::warning(text, QStringLiteral("Warning"));
        focus->setFocus();
        return false;
    };
    // Checks run party, client, then project; the first to fail warns, focuses its widget and
    // stops the save.
    if (r.id(partyField()) <= 0)
        return fail(vendor() ? QStringLiteral("Please select an Vendor") : QStringLiteral("Please select an Employee"),
                    PartyCombo);
    const int cltId = r.id(QStringLiteral("CltId"));
    if (cltId <= 0)
        return fail(QStringLiteral("Please select a Client"), CltIDCombo);
    // A client missing from ClientsTbl counts as not requiring a project.
    const bool jobsRequired = m_dm->ClientsTbl.locate(cltId)
                              && m_dm->ClientsTbl.current().flag(QStringLiteral("JobsRequired"));
    if (jobsRequired && r.id(QStringLiteral("JobId")) <= 0)
        return fail(QStringLiteral("Please select a Project for this Client"), JobIDCombo);
    return true;
}

bool TExpenseEditor::save()
{
    // Only ChangedByOtherError is handled here; any other error passes to the caller.
    try {
        if (vendor())
            m_dm->SaveVendorExpense();
        else
            m_dm->SaveExpense();
        return true;
    } catch (const ChangedByOtherError &e) {
        // The row as the other user left it, with what was typed here kept
        // where it still applies; the next OK saves that.
        const QString reloaded = m_dm->reloadRecord(m_kind);
        m_dm->restrictJobs(m_dm->record(m_kind).id(QStringLiteral("CltId")));
        fillJobs();
        showWhatMayChange();
        showBillingCurrency();
        m_source->reload();
        ui::Messages::warning(e.message() + QStringLiteral("\r\n\r\n") + reloaded, QStringLiteral("Warning"));
        return false;
    }
}

void TExpenseEditor::showWhatMayChange()
{
    // A billed expense takes a new description only.
    for (QWidget *w : std::as_const(m_bound))
        w->setEnabled(m_dm->canChange(m_kind, ui::dataField(w)));
    // The date button follows the date edit, so a locked date cannot be changed by picking either.
    ExpDateBtn->setEnabled(ExpDateEdit->isEnabled());
}

void TExpenseEditor::OkBtnClick()
{
    if (!checksPass())
        return;
    // A zero billing amount needs a confirmation; declining puts the cursor in the units field and
    // saves nothing.
    if (m_dm->record(m_kind).money(QStringLiteral("BillingAmt")).isZero()
        && !ui::Messages::confirm(QStringLiteral("The Billing Amount is ZERO.  Do you wish to continue?"))) {
        ui::focusForTyping(NoUnitsEdit);
        return;
    }
    if (!save())
        return;
    done(QDialog::Accepted);
}

void TExpenseEditor::SaveBtnClick()
{
    if (!checksPass())
        return;
    // Copied before the save, since newRecord replaces the record the carried fields come from.
    const Record saved = m_dm->record(m_kind);
    if (!save())
        return;
    m_dm->newRecord(m_kind);
    // Vendor entries carry the party, date, client, project, type, description and rates over;
    // employee entries only the party and date. Null fields keep the new record's own values.
    const QStringList carried = vendor() ? QStringList{"VenId", "ExpDate", "CltId", "JobId", "ExpId", "Descr",
                                                       "BillingRate", "BillingTaxRate", "VenRate"}
                                         : QStringList{"EmpId", "ExpDate"};
    for (const QString &f : carried)
        if (!saved.isNull(f))
            m_dm->setValue(m_kind, f, saved.value(f));
    fillJobs();
    showWhatMayChange();
    m_source->reload();
    m_touched = false;
    // Focus returns to the party combo for the next entry.
    PartyCombo->setFocus();
}

void TExpenseEditor::CancelBtnClick()
{
    // Cancel asks only when a widget changed something since the last refresh, the record is not
    // being browsed and the data module reports it modified; otherwise it discards silently.
    if (m_touched && m_dm->state(m_kind) != TExpensesDM::State::Browse && m_dm->isModified(m_kind)
        && !ui::Messages::confirm(QStringLiteral("Discard Changes?")))
        return;
    m_dm->cancelRecord(m_kind);
    done(QDialog::Rejected);
}

bool TExpenseEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // stepOf gives the days a key moves the date, 0 for other keys or widgets; a step of -1
        // stores the day before through m_source, and the key is consumed.
        if (const int days = watched == ExpDateEdit ? ExpDateEdit->stepOf(k) : 0) {
            const QDate d = m_dm->record(m_kind).date(QStringLiteral("ExpDate"));
            m_source->setValue(QStringLiteral("ExpDate"), d.addDays(days));
            if (ExpDateEdit->hasFocus())
                SendShiftEndKeys();
            return true;
        }
        // Delete on the project or type combo clears its selection and stores 0, and the key goes
        // no further.
        if (k->key() == Qt::Key_Delete && (watched == JobIDCombo || watched == ExpIDCombo)) {
            auto *c = static_cast<QComboBox *>(watched);
            c->setCurrentIndex(-1);
            m_source->setValue(ui::dataField(c), 0);
            return true;
        }
    }
    // Client and project are checked as focus leaves them.
    if (event->type() == QEvent::FocusOut && (watched == CltIDCombo || watched == JobIDCombo)) {
        // Leaving toward Cancel checks nothing.
        if (focusWidget() == CancelBtn || CancelBtn->underMouse())
            return false;
        if (watched == CltIDCombo)
            CltIDComboExit();
        else
            JobIDComboExit();
    }
    // All other events take the default handling.
    return QDialog::eventFilter(watched, event);
}
