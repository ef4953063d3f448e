/*
 * A dialog for creating or editing one time log, built in code in two modes. Editor mode adds Save
 * & More and Save & Next Day. FromTimer mode binds hours to the detail's text and adds a locked
 * duration. Widgets tagged 1 bind to the log source and those tagged 2 to the detail source, both
 * over a time data module the dialog owns. Each entry point prepares the module's row and then
 * runs the dialog modally. Focus leaving a list runs its rule through the event filter. Saving
 * commits typing, checks required fields, saves, and tells open time-log views. Cancel and the
 * destructor call cancelTimeLog.
 */
#include "time/forms/EditBillingTimeForm.h"

#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "app/forms/Guarded.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "platform/ui/WindowOpening.h"
#include "time/TimeDM.h"
#include "time/forms/EnterStartStopTimesForm.h"
#include "time/forms/TimeLogSources.h"
#include "platform/ui/LinkHeader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Background for locked line edits, so they look different from editable ones.
const QColor kReadOnlyColour(197, 220, 245);

// Sets the object name and returns the widget, so creating, naming and assigning fit in one
// expression.
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A list bound to a data field, with a tag that SetDataSourceByTag later uses to attach a data
// source.
QComboBox *listCombo(QWidget *parent, const char *name, const char *field, int tag)
{
    auto *c = named(new QComboBox(parent), name);
    ui::setTag(c, tag);
    ui::setDataField(c, QString::fromLatin1(field));
    return c;
}

// Like listCombo, for right-aligned figure edits.
QLineEdit *boundEdit(QWidget *parent, const char *name, const char *field, int tag)
{
    auto *e = named(new QLineEdit(parent), name);
    ui::setTag(e, tag);
    ui::setDataField(e, QString::fromLatin1(field));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

// The items of a selection list: its rows by name, each carrying its id.
void fillCombo(QComboBox *combo, const MasterList &list, const char *nameField, const QVariant &current)
{
    // Signals are blocked while the list is cleared and refilled, so neither the clearing nor the
    // new selection emits change signals.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const Record &r : list.rows())
        combo->addItem(r.text(QString::fromLatin1(nameField)), r.id(QStringLiteral("ID")));
    // Selects the item whose id equals the current value. A null value looks for id 0; when no
    // item matches, findData gives -1 and the list shows no selection.
    combo->setCurrentIndex(combo->findData(current.isNull() ? QVariant(0) : QVariant(current.toInt())));
}

} // namespace

// Editor mode unless a mode is given.
TEditBillingTimeForm::TEditBillingTimeForm(TKVAcctDM &kvacct, QWidget *parent)
    : TEditBillingTimeForm(kvacct, Mode::Editor, parent)
{
}

TEditBillingTimeForm::TEditBillingTimeForm(TKVAcctDM &kvacct, Mode mode, QWidget *parent)
    : QDialog(parent), m_kvacct(kvacct), m_mode(mode), m_dm(std::make_unique<TTimeDM>(kvacct))
{
    // Timer mode gets its own object name and a white window background.
    const bool fromTimer = mode == Mode::FromTimer;
    setObjectName(fromTimer ? QStringLiteral("EditBillingTimeFromTimerForm") : QStringLiteral("EditBillingTimeForm"));
    setWindowTitle(QStringLiteral("Time Logs"));
    ui::setHelpContext(this, HelpContext);
    if (fromTimer) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

    EmpIdCombo = listCombo(this, "EmpIdCombo", "EmpID", 1);
    CltIDCombo = listCombo(this, "CltIDCombo", "CltID", 1);
    JobIDCombo = listCombo(this, "JobIDCombo", "JobID", 1);
    TaskIDCombo = listCombo(this, "TaskIDCombo", "TaskID", 1);
    DescrMemo = named(new ui::MemoEdit(this), "DescrMemo");
    DescrMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::setTag(DescrMemo, 1);
    ui::setDataField(DescrMemo, QStringLiteral("Descr"));
    LogDateEdit = named(new ui::DateEdit(this), "LogDateEdit");
    // The date edit takes its mask from the module's LogDate field in the table list.
    LogDateEdit->setEditMask(findField(m_dm->TimeLogTblFields, QStringLiteral("LogDate"))->editMask);
    ui::setTag(LogDateEdit, 1);
    ui::setDataField(LogDateEdit, QStringLiteral("LogDate"));
    LogDateBtn = named(new QPushButton(this), "LogDateBtn");
    ui::makeDateButton(LogDateBtn);
    BillingHoursLbl = named(new QLabel(QStringLiteral("Billing Hours:"), this), "BillingHoursLbl");
    // From a timer, hours bind to the detail's NoHoursStr text with tag 2. In the editor they bind
    // to the log's NoHours with tag 1.
    NoHoursEdit = fromTimer ? boundEdit(this, "NoHoursEdit", "NoHoursStr", 2) : boundEdit(this, "NoHoursEdit", "NoHours", 1);
    if (fromTimer) {
        // A duration edit exists only in timer mode; code below tests DurationEdit before using
        // it.
        DurationEdit = boundEdit(this, "DurationEdit", "TotalDuration", 2);
        setLocked(DurationEdit, true);
    }

    BillingGroupBox = named(new QGroupBox(QStringLiteral(" Billing "), this), "BillingGroupBox");
    BillingRateEdit = boundEdit(BillingGroupBox, "BillingRateEdit", "BillingRate", 1);
    BillingTaxRateEdit = boundEdit(BillingGroupBox, "BillingTaxRateEdit", "BillingTaxRate", 1);
    BillingAmtEdit = boundEdit(BillingGroupBox, "BillingAmtEdit", "BillingAmt", 1);
    BillingTaxAmtEdit = boundEdit(BillingGroupBox, "BillingTaxAmtEdit", "BillingTaxAmt", 1);
    BillingOverrideCheckBox = named(new QCheckBox(QStringLiteral("Override"), BillingGroupBox), "BillingOverrideCheckBox");
    auto *billing = new QGridLayout(BillingGroupBox);
    billing->addWidget(new QLabel(QStringLiteral("Rate:"), BillingGroupBox), 0, 0);
    billing->addWidget(BillingRateEdit, 0, 1);
    billing->addWidget(new QLabel(QStringLiteral("Tax Rate:"), BillingGroupBox), 0, 2);
    billing->addWidget(BillingTaxRateEdit, 0, 3);
    billing->addWidget(new QLabel(QStringLiteral("Amount:"), BillingGroupBox), 1, 0);
    billing->addWidget(BillingAmtEdit, 1, 1);
    billing->addWidget(new QLabel(QStringLiteral("Tax:"), BillingGroupBox), 1, 2);
    billing->addWidget(BillingTaxAmtEdit, 1, 3);
    billing->addWidget(BillingOverrideCheckBox, 2, 0, 1, 2);
    // The four billing figures start locked; the Override box unlocks them.
    lockBilling(true);

    StartStopTimesBtn = named(new QPushButton(QStringLiteral("Start/Stop &Times"), this), "StartStopTimesBtn");
    JobCommentsBtn = named(new QPushButton(QStringLiteral("Notes"), this), "JobCommentsBtn");
    JobCommentsBtn->setToolTip(QStringLiteral("Enter/View/Print Project Notes"));
    OkBtn = named(new QPushButton(QStringLiteral("&OK"), this), "OkBtn");
    OkBtn->setDefault(true);
    // These two buttons exist only in the editor; the layout loop and the connections below skip
    // them when they are null.
    if (!fromTimer) {
        SaveMoreBtn = named(new QPushButton(QStringLiteral("&Save && More"), this), "SaveMoreBtn");
        SaveNextDayBtn = named(new QPushButton(QStringLiteral("Save && &Next Day"), this), "SaveNextDayBtn");
    }
    CancelBtn = named(new QPushButton(QStringLiteral("&Cancel"), this), "CancelBtn");
    HTMLabel1 = named(new ui::LinkLabel(QStringLiteral("<a href=\"help\">More Information</a>"), this), "HTMLabel1");

    auto *grid = new QGridLayout(this);
    int row = 0;
    // Adds a caption in column 0, the control in column 1 and an optional extra widget in column
    // 2, then moves to the next grid row.
    const auto line = [&](const QString &caption, QWidget *w, QWidget *extra = nullptr) {
        grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignRight);
        grid->addWidget(w, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    line(QStringLiteral("Employee:"), EmpIdCombo);
    line(QStringLiteral("Client Name:"), CltIDCombo);
    line(QStringLiteral("Project:"), JobIDCombo, JobCommentsBtn);
    line(QStringLiteral("Task:"), TaskIDCombo);
    line(QStringLiteral("Description:"), DescrMemo);
    line(QStringLiteral("Log Date:"), LogDateEdit, LogDateBtn);
    grid->addWidget(BillingHoursLbl, row, 0, Qt::AlignRight);
    grid->addWidget(NoHoursEdit, row, 1);
    grid->addWidget(StartStopTimesBtn, row++, 2);
    if (DurationEdit)
        line(QStringLiteral("Duration from Timer:"), DurationEdit);
    grid->addWidget(BillingGroupBox, row++, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(HTMLabel1);
    buttons->addStretch();
    for (QPushButton *b : {OkBtn, SaveMoreBtn, SaveNextDayBtn, CancelBtn})
        if (b)
            buttons->addWidget(b);
    grid->addLayout(buttons, row, 0, 1, 3);

    // FormCreate
    m_dm->openMasters(true);
    // The sources must exist before the lists are filled and the tagged widgets bound to them.
    m_logSource = new TimeLogSource(*m_dm, this);
    m_dtlSource = new TimeDtlSource(*m_dm, this);
    // The lists follow the data module first, so that a bound list finds the
    // row it is to show.
    connect(m_logSource, &ui::DataSource::changed, this, [this] { fillLists(); });
    // The timer's hours text follows the log's hours, rate and amount.
    connect(m_logSource, &ui::DataSource::changed, m_dtlSource, &TimeDtlSource::refresh);
    // The first fill happens here; after that, fillLists rebuilds only when a list's ids change.
    fillLists();
    // Tag 1 controls show the log row and tag 2 controls show the detail row.
    SetDataSourceByTag(this, m_logSource, 1);
    SetDataSourceByTag(this, m_dtlSource, 2);

    // Focus-out and key presses of these controls go through eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(EmpIdCombo), static_cast<QWidget *>(CltIDCombo),
                       static_cast<QWidget *>(JobIDCombo), static_cast<QWidget *>(TaskIDCombo),
                       static_cast<QWidget *>(LogDateEdit), static_cast<QWidget *>(NoHoursEdit),
                       static_cast<QWidget *>(DescrMemo)})
        w->installEventFilter(this);
    if (DurationEdit)
        DurationEdit->installEventFilter(this);

    connect(TaskIDCombo, &QComboBox::activated, this, guarded([this] { TaskIDComboClick(); }));
    connect(BillingOverrideCheckBox, &QCheckBox::clicked, this, guarded([this] { BillingOverrideCheckBoxClick(); }));
    connect(LogDateBtn, &QPushButton::clicked, this, guarded([this] { LogDateBtnClick(); }));
    connect(StartStopTimesBtn, &QPushButton::clicked, this, guarded([this] { StartStopTimesBtnClick(); }));
    connect(JobCommentsBtn, &QPushButton::clicked, this, guarded([this] { JobCommentsBtnClick(); }));
    connect(OkBtn, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    if (SaveMoreBtn) {
        connect(SaveMoreBtn, &QPushButton::clicked, this, guarded([this] { SaveMoreBtnClick(); }));
        connect(SaveNextDayBtn, &QPushButton::clicked, this, guarded([this] { SaveNextDayBtnClick(); }));
    }
    connect(CancelBtn, &QPushButton::clicked, this, guarded([this] { CancelBtnClick(); }));
    // The help link simulates an F1 key press.
    connect(HTMLabel1, &QLabel::linkActivated, this, [] { SendKey(vk::F1); });
}

TEditBillingTimeForm::~TEditBillingTimeForm()
{
    // An edit that was neither saved nor cancelled releases its lock.
    if (m_dm)
        m_dm->cancelTimeLog();
}

// Every change of the log source calls this, so it compares a joined signature of the employee,
// client, project and task ids and rebuilds the four lists only when that signature differs. Each
// rebuilt list then selects the log's current id.
void TEditBillingTimeForm::fillLists()
{
    const QString signature = m_dm->EmployeeTbl.idList() + QLatin1Char('|') + m_dm->ClientsTbl.idList()
                              + QLatin1Char('|') + m_dm->JobsTbl.idList() + QLatin1Char('|')
                              + m_dm->TaskCodesTbl.idList();
    if (signature == m_listSignature)
        return;
    m_listSignature = signature;
    fillCombo(EmpIdCombo, m_dm->EmployeeTbl, "EmpName", m_dm->value(QStringLiteral("EmpID")));
    fillCombo(CltIDCombo, m_dm->ClientsTbl, "CltName", m_dm->value(QStringLiteral("CltID")));
    fillCombo(JobIDCombo, m_dm->JobsTbl, "JobName", m_dm->value(QStringLiteral("JobID")));
    fillCombo(TaskIDCombo, m_dm->TaskCodesTbl, "Descr", m_dm->value(QStringLiteral("TaskID")));
}

// Locking means read-only, no focus and the locked colour. Unlocking restores the application
// palette's base colour, not whatever colour the edit had before.
void TEditBillingTimeForm::setLocked(QLineEdit *edit, bool locked)
{
    edit->setReadOnly(locked);
    edit->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, locked ? kReadOnlyColour : QApplication::palette().color(QPalette::Base));
    edit->setPalette(pal);
}

void TEditBillingTimeForm::lockBilling(bool locked)
{
    for (QLineEdit *e : {BillingRateEdit, BillingTaxRateEdit, BillingAmtEdit, BillingTaxAmtEdit})
        setLocked(e, locked);
}

// Both sources refresh, so the controls show the row the entry point prepared before the dialog
// runs.
void TEditBillingTimeForm::showModal()
{
    m_logSource->refresh();
    m_dtlSource->refresh();
    ui::execModal(this);
}

// ---- entry points ----

void TEditBillingTimeForm::NewTimeLogForEmployee(int empId, QDate logDate)
{
    setWindowTitle(QStringLiteral("New Time Log"));
    m_dm->newTimeLog();
    // An empId below 1 falls back to the current employee. The id is stored whenever it is
    // positive, but the employee's hourly rate is copied only when that employee is found in the
    // list. The four state flags then start false.
    const int id = empId < 1 ? m_kvacct.CurrentEmpId : empId;
    const bool listed = m_dm->EmployeeTbl.locate(id);
    if (id > 0)
        m_dm->setValue(QStringLiteral("EmpID"), id);
    if (listed)
        m_dm->setValue(QStringLiteral("EmpRate"), m_dm->EmployeeTbl.current().real(QStringLiteral("HourlyRate")));
    m_dm->setValue(QStringLiteral("LogDate"), logDate);
    for (const char *f : {"Billed", "Paid", "NonBillable", "DontShowOnInvoice"})
        m_dm->setValue(QString::fromLatin1(f), false);
    UpdateBillingCaption();
    showModal();
}

// The client name argument is not used. The project is stored only when both the client and the
// project are found, and the date is today.
void TEditBillingTimeForm::NewTimeLogForProject(int cltId, const QString &, int jobId)
{
    setWindowTitle(QStringLiteral("New Time Log"));
    m_dm->newTimeLog();
    const int empId = m_kvacct.CurrentEmpId;
    if (empId > 0 && m_dm->EmployeeTbl.locate(empId))
        m_dm->setValue(QStringLiteral("EmpID"), empId);
    if (m_dm->ClientsTbl.locate(cltId)) {
        m_dm->setValue(QStringLiteral("CltID"), cltId);
        // A closed project is not in the client's list: no project then.
        if (m_dm->JobsTbl.locate(jobId))
            m_dm->setValue(QStringLiteral("JobID"), jobId);
    }
    m_dm->setValue(QStringLiteral("LogDate"), QDate::currentDate());
    for (const char *f : {"Billed", "Paid", "NonBillable", "DontShowOnInvoice"})
        m_dm->setValue(QString::fromLatin1(f), false);
    UpdateBillingCaption();
    showModal();
}

// An exception while loading is reported and the dialog is not shown; a log that is not found
// gives a warning with the caller's text. Otherwise the project list is restricted to the log's
// client, the lists are positioned on the log's ids and refilled, and then hours text, field
// locks, flags and start/stop times are set up.
void TEditBillingTimeForm::EditTimeLog(int id, const QString &notFoundText)
{
    bool found = false;
    try {
        found = m_dm->editTimeLog(id);
    } catch (const std::exception &e) {
        ui::Messages::showUnhandled(e);
        return;
    }
    if (!found) {
        ui::Messages::warning(QStringLiteral("Could not locate Time Log: ") + notFoundText);
        return;
    }
    const Record &log = m_dm->timeLog();
    m_dm->restrictJobs(log.id(QStringLiteral("CltID")), true);
    m_dm->EmployeeTbl.locate(log.id(QStringLiteral("EmpID")));
    m_dm->ClientsTbl.locate(log.id(QStringLiteral("CltID")));
    m_dm->JobsTbl.locate(log.id(QStringLiteral("JobID")));
    m_dm->TaskCodesTbl.locate(log.id(QStringLiteral("TaskID")));
    fillLists();

    // The detail's hours text starts from the module's hoursText for the loaded log.
    m_dm->setDtlValue(QStringLiteral("NoHoursStr"), m_dm->hoursText());
    showWhatMayChange();
    // Opened and left as it was, the row closes without "Discard Changes?".
    if (!log.flag(QStringLiteral("Billed")) && !log.flag(QStringLiteral("Paid")))
        m_dm->settleEmptyFlags();
    m_dm->loadStartStopTimes();
    UpdateBillingCaption();
    showModal();
}

// Each control is enabled by whether the module lets its field change; the Override box follows
// BillingRate. Flat rate also locks hours, and flat rate or non-hourly disables start/stop times
// whatever the module allows.
void TEditBillingTimeForm::showWhatMayChange()
{
    const Record &log = m_dm->timeLog();
    const bool flatRate = log.flag(QStringLiteral("FlatRate"));
    const bool nonHourly = log.flag(QStringLiteral("NonHourly"));
    setLocked(NoHoursEdit, flatRate);
    BillingHoursLbl->setText(nonHourly ? QStringLiteral("Qty:") : QStringLiteral("Billing Hours:"));
    // A billed log takes a new description only; a paid one keeps its
    // employee, date, client, project, task and times.
    const std::pair<QWidget *, const char *> controls[] = {
        {EmpIdCombo, "EmpID"},          {LogDateEdit, "LogDate"},           {LogDateBtn, "LogDate"},
        {CltIDCombo, "CltID"},          {JobIDCombo, "JobID"},              {TaskIDCombo, "TaskID"},
        {StartStopTimesBtn, "StartTime"}, {NoHoursEdit, "NoHours"},         {BillingRateEdit, "BillingRate"},
        {BillingTaxRateEdit, "BillingTaxRate"}, {BillingAmtEdit, "BillingAmt"}, {BillingTaxAmtEdit, "BillingTaxAmt"},
        {BillingOverrideCheckBox, "BillingRate"}};
    for (const auto &[control, field] : controls)
        control->setEnabled(m_dm->canChange(QString::fromLatin1(field)));
    if (flatRate || nonHourly)
        StartStopTimesBtn->setEnabled(false);
}

// With several currencies, the caption names the billing currency; when that currency is not
// found, the caption keeps its current text.
void TEditBillingTimeForm::UpdateBillingCaption()
{
    const AcctContext &ctx = m_dm->context();
    if (!ctx.multiCurrency) {
        BillingGroupBox->setTitle(QStringLiteral(" Billing "));
        return;
    }
    if (const CurrencyInfo *c = ctx.findCurrency(m_dm->timeLog().id(QStringLiteral("BillingCurrencyId"))))
        BillingGroupBox->setTitle(QStringLiteral(" Billing (") + c->descr + QStringLiteral(") "));
}

// ---- leaving controls ----

bool TEditBillingTimeForm::eventFilter(QObject *watched, QEvent *event)
{
    // A focus-out runs the control's exit rule unless focus is going to Cancel, so cancelling does
    // not first raise a rule's warning. m_exitHandled tells commitTyping that the rule has already
    // run.
    auto *w = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::FocusOut && w) {
        // A list's own popup opening is no leaving: the focus comes back.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason
            && QApplication::focusWidget() != CancelBtn) {
            leaving(w);
            m_exitHandled = true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // In the date edit, a key that stepOf turns into a day count moves the date and is
        // consumed; other keys go on to the edit.
        if (watched == LogDateEdit && LogDateEditKeyPress(LogDateEdit->stepOf(key)))
            return true;
        // Delete on project or task clears the selection and stores 0 in the bound field.
        if ((watched == JobIDCombo || watched == TaskIDCombo) && key->key() == Qt::Key_Delete) {
            auto *combo = static_cast<QComboBox *>(watched);
            combo->setCurrentIndex(-1);
            m_logSource->setValue(ui::dataField(combo), 0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEditBillingTimeForm::leaving(QWidget *control)
{
    // The task's exit rule runs only in the editor.
    if (control == EmpIdCombo)
        EmpIdComboExit();
    else if (control == CltIDCombo)
        CltIDComboExit();
    else if (control == JobIDCombo)
        JobIDComboExit();
    else if (control == TaskIDCombo && m_mode == Mode::Editor)
        TaskIDComboExit();
}

bool TEditBillingTimeForm::commitTyping()
{
    // A refused entry keeps the focus and stops the command: nothing is
    // saved while the screen shows something the row does not hold.
    if (!ui::commitTyping(this))
        return false;
    // After typing commits, moving the focus to OK runs the focused control's exit rule, as
    // leaving it by hand would. Nothing runs when the focus is already on OK or outside the
    // dialog.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused) || focused == OkBtn)
        return true;
    m_exitHandled = false;
    OkBtn->setFocus();
    // Without an active window the focus does not move and no focus-out
    // runs: the leaving rules run here instead.
    if (!m_exitHandled)
        leaving(focused);
    return true;
}

void TEditBillingTimeForm::EmpIdComboExit()
{
    // The module applies its hours rounding before the bound controls reread the row.
    m_dm->ApplyHoursRoundingOnChange();
    m_logSource->refresh();
}

void TEditBillingTimeForm::CltIDComboExit()
{
    m_dm->ApplyHoursRoundingOnChange();
    UpdateBillingCaption();
    m_logSource->refresh();
}

void TEditBillingTimeForm::JobIDComboExit()
{
    // Warns only when the project list is positioned on the chosen project and that project is
    // closed; a project that is not current in the list is not checked.
    if (m_dm->JobsTbl.hasCurrent() && m_dm->value(QStringLiteral("JobID")).toInt() == m_dm->JobsTbl.currentId()
        && m_dm->JobsTbl.current().flag(QStringLiteral("Closed")))
        ui::Messages::warning(QStringLiteral("Warning, this Project has been closed."));
}

void TEditBillingTimeForm::TaskIDComboExit()
{
    // The label changes only when a task is chosen; with no task it keeps its text.
    if (m_dm->timeLog().id(QStringLiteral("TaskID")) > 0)
        BillingHoursLbl->setText(m_dm->timeLog().flag(QStringLiteral("NonHourly")) ? QStringLiteral("Qty:")
                                                                                   : QStringLiteral("Billing Hours:"));
}

// Applies the chosen task's kind in the editor. Flat rate locks hours and disables start/stop.
// Otherwise hours unlock and start/stop is enabled, unless the task is non-hourly, which disables
// it and relabels hours as quantity. Timer mode, or no task, changes nothing.
void TEditBillingTimeForm::TaskIDComboClick()
{
    if (m_mode != Mode::Editor || m_dm->timeLog().id(QStringLiteral("TaskID")) <= 0)
        return;
    if (m_dm->timeLog().flag(QStringLiteral("FlatRate"))) {
        setLocked(NoHoursEdit, true);
        StartStopTimesBtn->setEnabled(false);
        return;
    }
    setLocked(NoHoursEdit, false);
    StartStopTimesBtn->setEnabled(true);
    if (m_dm->timeLog().flag(QStringLiteral("NonHourly"))) {
        StartStopTimesBtn->setEnabled(false);
        BillingHoursLbl->setText(QStringLiteral("Qty:"));
    } else {
        BillingHoursLbl->setText(QStringLiteral("Billing Hours:"));
    }
}

void TEditBillingTimeForm::BillingOverrideCheckBoxClick()
{
    // Checking the box unlocks the four billing figures and moves focus to the rate; unchecking
    // locks them again.
    const bool on = BillingOverrideCheckBox->isChecked();
    lockBilling(!on);
    if (on)
        BillingRateEdit->setFocus();
}

bool TEditBillingTimeForm::LogDateEditKeyPress(int days)
{
    // 0 means the key is not a date step, so it goes on to the edit. With no valid date the key is
    // still consumed, but the date stays empty.
    if (days == 0)
        return false;
    const QDate date = m_dm->timeLog().date(QStringLiteral("LogDate"));
    if (date.isValid())
        m_logSource->setValue(QStringLiteral("LogDate"), date.addDays(days));
    SendShiftEndKeys();
    return true;
}

void TEditBillingTimeForm::LogDateBtnClick()
{
    // A cancelled picker returns no value and leaves the date alone. A picked date is stored and
    // selected in the edit, ready to be typed over.
    if (const std::optional<QDate> picked = ui::selectADate(this)) {
        m_logSource->setValue(QStringLiteral("LogDate"), *picked);
        LogDateEdit->setFocus();
        LogDateEdit->selectAll();
    }
}

// The module gets the entered total only when the times dialog was accepted, and no value
// otherwise. Both sources refresh afterwards, so hours and duration show the result.
void TEditBillingTimeForm::StartStopTimesBtnClick()
{
    TEnterStartStopTimesForm dialog(this);
    dialog.EditStartStopTimes(*m_dm);
    m_dm->TakeStartStopTimes(dialog.result() == QDialog::Accepted ? std::optional(dialog.ResultTotalHours)
                                                                   : std::nullopt);
    m_logSource->refresh();
    m_dtlSource->refresh();
}

// Notes open only for a chosen project, and only when the registry can create the notes screen.
// The project name is passed only when the list is positioned on that project.
void TEditBillingTimeForm::JobCommentsBtnClick()
{
    const int jobId = m_dm->timeLog().id(QStringLiteral("JobID"));
    if (jobId <= 0)
        return;
    QObject *screen = ScreenRegistry::instance().create(QStringLiteral("TEditJobsCommentsForm"));
    if (!screen) {
        ui::Messages::info(QStringLiteral("\"Project Notes\" is not available yet."), QStringLiteral("Not Available"));
        return;
    }
    // The QPointer becomes null if the screen deleted itself during the call, so the delete below
    // never runs on a destroyed object.
    QPointer<QObject> guard(screen);
    const QString jobName = m_dm->JobsTbl.currentId() == jobId ? m_dm->JobsTbl.current().text(QStringLiteral("JobName"))
                                                               : QString();
    QMetaObject::invokeMethod(screen, "EditJobNotes", Q_ARG(int, jobId), Q_ARG(QString, jobName));
    delete guard.data();
}

// ---- saving ----

bool TEditBillingTimeForm::checkRequired()
{
    // Checks employee, then client, then a project when the client requires one, stopping at the
    // first failure with a warning and focus on that list. Only a null client id fails the client
    // check.
    const Record &log = m_dm->timeLog();
    if (log.id(QStringLiteral("EmpID")) <= 0) {
        ui::Messages::warning(QStringLiteral("Please select an Employee"));
        EmpIdCombo->setFocus();
        return false;
    }
    if (log.isNull(QStringLiteral("CltID"))) {
        ui::Messages::warning(QStringLiteral("Please select a Client"));
        CltIDCombo->setFocus();
        return false;
    }
    const bool clientListed = m_dm->ClientsTbl.currentId() == log.id(QStringLiteral("CltID"));
    // The project rule applies only when the client list is positioned on the log's client.
    if (clientListed && m_dm->ClientsTbl.current().flag(QStringLiteral("JobsRequired"))
        && log.id(QStringLiteral("JobID")) <= 0) {
        ui::Messages::warning(QStringLiteral("Please select a Project for this Client"));
        JobIDCombo->setFocus();
        return false;
    }
    return true;
}

// Each open view of the two named classes that has a ShowTimeLog(int, db::WriteSpan) method is
// passed the saved log; views without that method are skipped.
void TEditBillingTimeForm::ShowTimeLogInViews(int id, const db::WriteSpan &write)
{
    for (const char *name : {"TEnterTimeLogs800Form", "TEnterTimeLogsWithCurrencyForm"}) {
        QWidget *view = FindFormByClassName(QLatin1String(name));
        if (view && view->metaObject()->indexOfMethod("ShowTimeLog(int,db::WriteSpan)") >= 0)
            QMetaObject::invokeMethod(view, "ShowTimeLog", Q_ARG(int, id), Q_ARG(db::WriteSpan, write));
    }
}

void TEditBillingTimeForm::OkBtnClick()
{
    if (!commitTyping() || !checkRequired())
        return;
    const Record &log = m_dm->timeLog();
    const bool zeroAmount = log.money(QStringLiteral("BillingAmt")).isZero();
    const bool zeroHours = log.real(QStringLiteral("NoHours")) == 0.0;
    // From a timer only the amount counts: hours of 0 with an amount do not ask.
    if ((zeroAmount || (m_mode == Mode::Editor && zeroHours))
        && !ui::Messages::confirm(QStringLiteral("The Billing Amount is ZERO.  Do you wish to continue?"))) {
        ui::focusForTyping(NoHoursEdit);
        return;
    }
    // A failed save keeps the dialog open for another try.
    if (!saveTimeLog())
        return;
    // Set before accept, as cancelAndClose does before closing.
    m_closing = true;
    accept();
}

// StaleRowsError means the stored row changed after it was opened. The log is reloaded, the screen
// is rebuilt from it, ReloadTimeLog's message is shown, and false keeps the dialog open. Other
// exceptions are not caught here.
bool TEditBillingTimeForm::saveTimeLog()
{
    try {
        const int id = m_dm->SaveTimeLog();
        // Every save shows in the open views at once: after Save & More
        // the dialog may yet be cancelled, and the views not asked again.
        // Only the log saved is read: a view of years is not read again.
        ShowTimeLogInViews(id, m_dm->lastSave());
        return true;
    } catch (const StaleRowsError &) {
        const QString reloaded = m_dm->ReloadTimeLog();
        const Record &log = m_dm->timeLog();
        const QString hours = m_dm->hoursText();
        if (m_dm->dtlValue(QStringLiteral("NoHoursStr")).toString() != hours)
            m_dm->setDtlValue(QStringLiteral("NoHoursStr"), hours);
        m_dm->restrictJobs(log.id(QStringLiteral("CltID")), true);
        fillLists();
        // Billed (or paid, or voided) meanwhile, the log is edited as it
        // would open now.
        showWhatMayChange();
        m_dm->loadStartStopTimes();
        m_logSource->refresh();
        m_dtlSource->refresh();
        UpdateBillingCaption();
        ui::Messages::warning(reloaded);
        return false;
    }
}

// Saves, then starts a new log that copies the saved one's employee, client, project, task,
// description and figures, dated daysLater after it: 0 for Save & More and 1 for Save & Next Day.
// The lists are positioned on the saved ids before the values are stored.
void TEditBillingTimeForm::saveAndNext(int daysLater)
{
    if (!commitTyping() || !checkRequired())
        return;
    if (!saveTimeLog())
        return;
    // As stored: the save takes rates of its moment.
    const Record kept = m_dm->timeLog();

    const int empId = kept.id(QStringLiteral("EmpID"));
    const int cltId = kept.id(QStringLiteral("CltID"));
    const int jobId = kept.id(QStringLiteral("JobID"));
    const int taskId = kept.id(QStringLiteral("TaskID"));
    m_dm->EmployeeTbl.locate(empId);
    m_dm->ClientsTbl.locate(cltId);
    // A task of 0 leaves the task list where it was.
    if (taskId > 0)
        m_dm->TaskCodesTbl.locate(taskId);
    // The new row is started only after the saved values are copied into kept.
    m_dm->newTimeLog();
    m_dm->setValue(QStringLiteral("EmpID"), empId);
    m_dm->setValue(QStringLiteral("LogDate"), kept.date(QStringLiteral("LogDate")).addDays(daysLater));
    m_dm->setValue(QStringLiteral("CltID"), cltId);
    if (jobId > 0)
        m_dm->JobsTbl.locate(jobId);
    m_dm->setValue(QStringLiteral("JobID"), jobId);
    m_dm->setValue(QStringLiteral("TaskID"), taskId);
    m_dm->setValue(QStringLiteral("Descr"), kept.value(QStringLiteral("Descr")));
    m_dm->setValue(QStringLiteral("Billed"), false);
    m_dm->setValue(QStringLiteral("Paid"), false);
    // Each store runs its rule; the last store of each value wins, so the new
    // row carries exactly what the saved one had.
    for (const char *f : {"NoHours", "BillingRate", "BillingAmt", "BillingTaxRate", "BillingTaxAmt", "EmpNoHours",
                          "EmpRate", "EmpAmt"})
        m_dm->setValue(QString::fromLatin1(f), kept.value(QString::fromLatin1(f)));

    // A billed or paid row was opened locked; the new one is neither.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != DurationEdit)
            w->setEnabled(true);
    // The lists are refilled and the controls reread the new row; focus returns to the employee
    // for the next entry.
    fillLists();
    m_logSource->refresh();
    EmpIdCombo->setFocus();
}

void TEditBillingTimeForm::SaveMoreBtnClick()
{
    saveAndNext(0);
}

void TEditBillingTimeForm::SaveNextDayBtnClick()
{
    saveAndNext(1);
}

// m_closing is set before QDialog::reject, so the reject override closes directly instead of
// asking again.
void TEditBillingTimeForm::cancelAndClose()
{
    m_dm->cancelTimeLog();
    m_closing = true;
    QDialog::reject();
}

void TEditBillingTimeForm::CancelBtnClick()
{
    // Asks only when the module reports changes; refusing keeps the dialog open.
    if (m_dm->isModified() && !ui::Messages::confirm(QStringLiteral("Discard Changes?")))
        return;
    cancelAndClose();
}

// Escape and the window's close button arrive here as reject. Unless a close is already under way,
// they go through the same confirmation as Cancel.
void TEditBillingTimeForm::reject()
{
    if (m_closing) {
        QDialog::reject();
        return;
    }
    CancelBtnClick();
}
