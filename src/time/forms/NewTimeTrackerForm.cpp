/*
 * Runs a window of stopwatch timers for time logging. The combos and the description pick the
 * employee, client, project, task and text through a data source bound by tag, and Start or Add
 * turns the current picks into a new grid row, one row per timer. Timers are numbered from 1
 * (timer t is grid row t - 1); the first TimerCount rows are timers and the rest are blank. Each
 * timer's state lives in its visible and hidden cells and in item data roles on them, and each
 * tick of the QTimer recomputes the durations of running rows. Pause, Resume, Stop/Log and
 * Stop/Cancel act on the selected timer; removing the last timer closes the window, which stops
 * the ticks and clears TimerRunning.
 */
#include "time/forms/NewTimeTrackerForm.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/Guarded.h"
#include "app/forms/MainWindowLink.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/HtmlCellDelegate.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SendKeys.h"
#include "time/TimeDM.h"
#include "time/forms/EditBillingTimeFromTimerForm.h"
#include "time/forms/TimeLogSources.h"
#include "platform/ui/LinkHeader.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Item data roles on the ColRunStart cell: the clock's elapsed milliseconds and the wall time when
// the current run began, both set by setRunStart.
const int kRunStartMs = Qt::UserRole;
const int kRunStartWall = Qt::UserRole + 1;
// The milliseconds of the earlier runs, kept exactly beside their seconds.
const int kEarlierMs = Qt::UserRole + 2;
// When the last run ended: a timer logged after its run stopped ends there.
const int kRunStopWall = Qt::UserRole + 3;

// Tag 1 and a data field make the combo one of the tag-1 controls that SetDataSourceByTag binds to
// m_source in the constructor.
QComboBox *listCombo(QWidget *parent, const char *name, const char *field)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    ui::setTag(c, 1);
    ui::setDataField(c, QString::fromLatin1(field));
    return c;
}

// Gives two lines when both are set: "A" and "B" give "A\nB". With one empty, the other comes back
// alone.
QString joinLines(const QString &a, const QString &b)
{
    if (!a.isEmpty() && !b.isEmpty())
        return a + QLatin1Char('\n') + b;
    return a + b;
}

// The date-time as a day number since 30 December 1899 with its fraction.
QString dayNumberText(const QDateTime &t)
{
    // Example: noon on 31 December 1899 is 1 day plus 43200000 / 86400000, giving
    // "1.500000000000".
    const double days = double(QDate(1899, 12, 30).daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
    return QString::number(days, 'f', 12);
}

// Signals are blocked, so clearing and refilling never reports a pick. Each item holds its
// record's ID as data. A current id missing from the list makes findData return -1, which leaves
// no item selected.
void fillCombo(QComboBox *combo, const MasterList &list, const char *nameField, int current)
{
    const QSignalBlocker block(combo);
    combo->clear();
    for (const Record &r : list.rows())
        combo->addItem(r.text(QString::fromLatin1(nameField)), r.id(QStringLiteral("ID")));
    combo->setCurrentIndex(combo->findData(current));
}

// Help text beside the buttons: this one for start/stop mode, where Add is off, and the next one
// for the other mode; see ApplyStartStopMode.
const char kStartStopText[] =
    "<FONT color=\"#0000FF\" face=\"Arial\">Optionally select the items above. Not all are needed to start a "
    "timer.<BR><BR>Then select \"Start\" to start the timer.</FONT>";
const char kStartAddText[] =
    "<FONT color=\"#0000FF\" face=\"Arial\">Optionally select the items above. Not all are needed to start a "
    "timer.<BR><BR>Then select \"Start\" or \"Add\".  \"Start\" will start the timer, while \"Add\" will add to "
    "the list below.</FONT>";
// The links start 10 px in, three blanks apart.
const char kStartStopLinks[] =
    "<div style=\"margin-left: 10px; white-space: pre\"><a href=\"stop\">Stop/Log</a>   "
    "<a href=\"cancel\">Stop/Cancel</a>   <a href=\"help\">Help</a></div>";
// Start/stop mode has no Pause or Resume link; this set has all five links.
const char kAllLinks[] =
    "<div style=\"margin-left: 10px; white-space: pre\"><a href=\"pause\">Pause</a>   "
    "<a href=\"resume\">Resume</a>   <a href=\"stop\">Stop/Log</a>   <a href=\"cancel\">Stop/Cancel</a>   "
    "<a href=\"help\">Help</a></div>";

} // namespace

// Creates the widgets, fixes the column widths and hides the columns from ColEmpId on, then opens
// the lists and binds the picks. The end keeps an order: the detail record is cleared and given
// the current employee before the source and the combos read it.
TNewTimeTrackerForm::TNewTimeTrackerForm(TKVAcctDM &kvacct, QWidget *parent)
    : QWidget(parent), m_kvacct(kvacct), m_dm(std::make_unique<TTimeDM>(kvacct))
{
    setObjectName(QStringLiteral("NewTimeTrackerForm"));
    setWindowTitle(QStringLiteral("Timer"));
    ui::setHelpContext(this, HelpContext);

    EmpIdCombo = listCombo(this, "EmpIdCombo", "EmpID");
    CltIDCombo = listCombo(this, "CltIDCombo", "CltID");
    JobIDCombo = listCombo(this, "JobIDCombo", "JobID");
    TaskIDCombo = listCombo(this, "TaskIDCombo", "TaskId");
    DescrMemo = new ui::MemoEdit(this);
    DescrMemo->setObjectName(QStringLiteral("DescrMemo"));
    ui::setTag(DescrMemo, 1);
    ui::setDataField(DescrMemo, QStringLiteral("Descr"));
    StartBtn = new QPushButton(QStringLiteral("&Start"), this);
    StartBtn->setObjectName(QStringLiteral("StartBtn"));
    AddBtn = new QPushButton(QStringLiteral("&Add"), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    PauseOtherTimersCheckBox = new QCheckBox(QStringLiteral("Pause other Timers"), this);
    PauseOtherTimersCheckBox->setObjectName(QStringLiteral("PauseOtherTimersCheckBox"));
    HTMLabel2 = new QLabel(this);
    HTMLabel2->setObjectName(QStringLiteral("HTMLabel2"));
    HTMLabel2->setWordWrap(true);
    HTMLabel1 = new ui::LinkLabel(QStringLiteral("<A href=\"close\">Close</A>"), this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    AdvPanel1 = new ui::LinkLabel(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setTextFormat(Qt::RichText);

    // The grid starts with 100 rows, so it shows blank lines; only the first TimerCount rows are
    // timers.
    DataGrid = new QTableWidget(100, ColumnCount, this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Employee"), QStringLiteral("Client / Project"),
                                         QStringLiteral("Task / Description"), QString(), QStringLiteral("Started at"),
                                         QStringLiteral("Duration")});
    DataGrid->verticalHeader()->hide();
    DataGrid->verticalHeader()->setDefaultSectionSize(21);
    DataGrid->horizontalHeader()->setFixedHeight(37);
    DataGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DataGrid->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView { color: blue; font-weight: bold; font-family: Arial; }"));
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::tabLeavesGrid(DataGrid);
    // Names and descriptions wrap in their columns, a long unbroken word
    // too, and the rows grow to show them whole.
    wrapTextInRows(DataGrid);
    // Widths of the seven labelled columns, in header order.
    const int widths[] = {18, 100, 203, 197, 45, 60, 69};
    for (int c = 0; c < 7; ++c)
        DataGrid->setColumnWidth(c, widths[c]);
    // A timer's state, start and duration are read at a glance at any size
    // of the window: their columns keep room for their widest values and
    // the names give way.
    for (const char *state : {"Running", "Paused"})
        FitColumnToSample(DataGrid, ColState, QString::fromLatin1(state));
    FitColumnToSample(DataGrid, ColStartedAt, QStringLiteral("00:00:00"));
    FitColumnToSample(DataGrid, ColDuration, QStringLiteral("000:00:00"));
    for (int c = ColEmpId; c < ColumnCount; ++c)
        DataGrid->setColumnHidden(c, true);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(TickMs);

    auto *picks = new QGridLayout;
    int row = 0;
    for (auto [caption, w] : {std::pair<const char *, QWidget *>{"Employee:", EmpIdCombo}, {"Client:", CltIDCombo},
                              {"Project:", JobIDCombo}, {"Task:", TaskIDCombo}, {"Description:", DescrMemo}}) {
        picks->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0, Qt::AlignRight);
        picks->addWidget(w, row++, 1);
    }
    auto *side = new QVBoxLayout;
    side->addWidget(StartBtn);
    side->addWidget(AddBtn);
    side->addWidget(PauseOtherTimersCheckBox);
    side->addWidget(HTMLabel2);
    side->addStretch();
    side->addWidget(HTMLabel1);
    auto *top = new QHBoxLayout;
    top->addLayout(picks, 1);
    top->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(AdvPanel1);
    layout->addWidget(DataGrid, 1);

    // Creation: the window's own data module and its lists.
    m_dm->openMasters(true);
    // A blank detail record takes the current employee when one is set, and the employee table is
    // moved to that employee.
    m_dm->clearDtl();
    if (m_kvacct.CurrentEmpId > 0) {
        m_dm->setDtlValue(QStringLiteral("EmpID"), m_kvacct.CurrentEmpId);
        m_dm->EmployeeTbl.locate(m_kvacct.CurrentEmpId);
    }
    m_source = new TimeDtlSource(*m_dm, this);
    // Any change through the source calls fillLists, which rebuilds the combos only when the lists
    // themselves changed.
    connect(m_source, &ui::DataSource::changed, this, [this] { fillLists(); });
    fillLists();
    SetDataSourceByTag(this, m_source, 1);
    ApplyStartStopMode();

    // Only these two combos take Delete to mean "none"; see eventFilter.
    JobIDCombo->installEventFilter(this);
    TaskIDCombo->installEventFilter(this);
    connect(StartBtn, &QPushButton::clicked, this, guarded([this] { StartBtnClick(); }));
    connect(AddBtn, &QPushButton::clicked, this, guarded([this] { AddBtnClick(); }));
    connect(AdvPanel1, &QLabel::linkActivated, this, [this](const QString &a) { LinkClick(a); });
    // A link with no hint hides any tooltip shown.
    connect(AdvPanel1, &QLabel::linkHovered, this, [this](const QString &a) {
        const QString hint = LinkHint(a);
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(QCursor::pos(), hint, AdvPanel1);
    });
    connect(HTMLabel1, &QLabel::linkActivated, this, [this] { CloseLinkClick(); });
    connect(Timer, &QTimer::timeout, this, [this] { UpdateRunningTimers(); });
}

TNewTimeTrackerForm::~TNewTimeTrackerForm() = default;

// The four tables' id lists, joined with |, form a signature. When it equals the last one, the
// combos are left alone, so an edit of the detail record through m_source does not clear and
// refill them. Each combo then shows the detail record's current id.
void TNewTimeTrackerForm::fillLists()
{
    const QString signature = m_dm->EmployeeTbl.idList() + QLatin1Char('|') + m_dm->ClientsTbl.idList()
                              + QLatin1Char('|') + m_dm->JobsTbl.idList() + QLatin1Char('|')
                              + m_dm->TaskCodesTbl.idList();
    if (signature == m_listSignature)
        return;
    m_listSignature = signature;
    const Record &dtl = m_dm->timeDtl();
    fillCombo(EmpIdCombo, m_dm->EmployeeTbl, "EmpName", dtl.id(QStringLiteral("EmpID")));
    fillCombo(CltIDCombo, m_dm->ClientsTbl, "CltName", dtl.id(QStringLiteral("CltID")));
    fillCombo(JobIDCombo, m_dm->JobsTbl, "JobName", dtl.id(QStringLiteral("JobID")));
    fillCombo(TaskIDCombo, m_dm->TaskCodesTbl, "Descr", dtl.id(QStringLiteral("TaskId")));
}

// list picks one of the four tables in the order employee, client, job, task, matching names[].
// Ids of 0 or below, and ids not found, give an empty name.
QString TNewTimeTrackerForm::listName(int list, int id) const
{
    if (id <= 0)
        return QString();
    const MasterList *lists[] = {&m_dm->EmployeeTbl, &m_dm->ClientsTbl, &m_dm->JobsTbl, &m_dm->TaskCodesTbl};
    const char *names[] = {"EmpName", "CltName", "JobName", "Descr"};
    for (const Record &r : lists[list]->rows())
        if (r.id(QStringLiteral("ID")) == id)
            return r.text(QString::fromLatin1(names[list]));
    return QString();
}

// Start/stop mode turns off Add and turns off and unchecks the Pause-others box; in the other mode
// the box is checked and can be changed. The help text and the set of links follow the mode.
void TNewTimeTrackerForm::ApplyStartStopMode()
{
    const bool startStop = m_dm->context().trackStartStopTimes;
    AddBtn->setEnabled(!startStop);
    PauseOtherTimersCheckBox->setChecked(!startStop);
    PauseOtherTimersCheckBox->setEnabled(!startStop);
    HTMLabel2->setText(QString::fromLatin1(startStop ? kStartStopText : kStartAddText));
    AdvPanel1->setText(QString::fromLatin1(startStop ? kStartStopLinks : kAllLinks));
}

// ---- grid cells ----

QString TNewTimeTrackerForm::cell(int timer, int column) const
{
    // Timer t reads grid row t - 1. A missing item reads as empty, so number() gives 0 for it.
    const QTableWidgetItem *item = DataGrid->item(timer - 1, column);
    return item ? item->text() : QString();
}

// Items are made on their first write, and the two time columns are right-aligned then. Every
// value is stored as text.
void TNewTimeTrackerForm::setCell(int timer, int column, const QVariant &value)
{
    QTableWidgetItem *item = DataGrid->item(timer - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        if (column == ColStartedAt || column == ColDuration)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DataGrid->setItem(timer - 1, column, item);
    }
    item->setText(value.toString());
}

// Parses the text as a 64-bit integer; empty or non-numeric text gives 0.
qint64 TNewTimeTrackerForm::number(int timer, int column) const
{
    return cell(timer, column).toLongLong();
}

// Returns 0 when no row is current. A current blank row past TimerCount still gives its number,
// which validSelection rejects.
int TNewTimeTrackerForm::selectedTimer() const
{
    const int row = DataGrid->currentRow();
    return row < 0 ? 0 : row + 1;
}

void TNewTimeTrackerForm::selectTimer(int timer)
{
    DataGrid->setCurrentCell(timer - 1, ColEmployee);
}

// Blank rows below the timers don't count.
bool TNewTimeTrackerForm::validSelection() const
{
    const int t = selectedTimer();
    return TimerCount > 0 && t >= 1 && t <= TimerCount;
}

// The run start is kept three ways: the day-number text in the cell, the elapsed-clock
// milliseconds that runMs measures from, and the wall time that StopAndLogTimer passes on. setCell
// goes first because it makes the item the data is set on.
void TNewTimeTrackerForm::setRunStart(int timer)
{
    const QDateTime now = m_clock.now();
    setCell(timer, ColRunStart, dayNumberText(now));
    QTableWidgetItem *item = DataGrid->item(timer - 1, ColRunStart);
    item->setData(kRunStartMs, m_clock.elapsedMs());
    item->setData(kRunStartWall, now);
}

// ---- timers ----

void TNewTimeTrackerForm::newTimer(bool running)
{
    // A new timer always leaves at least one row after it: timer 100 grows the grid to 101 rows.
    ++TimerCount;
    const int t = TimerCount;
    if (DataGrid->rowCount() < t + 1)
        DataGrid->setRowCount(t + 1);
    // The timer copies the current picks: names for the visible columns, and ids and the
    // description for the log.
    const Record &dtl = m_dm->timeDtl();
    const int empId = dtl.id(QStringLiteral("EmpID"));
    const int cltId = dtl.id(QStringLiteral("CltID"));
    const int jobId = dtl.id(QStringLiteral("JobID"));
    const int taskId = dtl.id(QStringLiteral("TaskId"));
    const QString descr = dtl.text(QStringLiteral("Descr"));
    setCell(t, ColEmployee, listName(0, empId));
    setCell(t, ColClientProject, joinLines(listName(1, cltId), listName(2, jobId)));
    setCell(t, ColTaskDescr, joinLines(listName(3, taskId), descr));
    setCell(t, ColEmpId, empId);
    setCell(t, ColCltId, cltId);
    setCell(t, ColJobId, jobId);
    setCell(t, ColTaskId, taskId);
    setCell(t, ColDescr, descr);

    setCell(t, ColStartedAt, m_clock.now().toString(QStringLiteral("HH:mm:ss")));
    setRunStart(t);
    setCell(t, ColDuration, QStringLiteral("00:00:00"));
    setCell(t, ColRunning, running ? 1 : 0);
    for (int c : {ColEarlierSeconds, ColRunSeconds, ColTotalSeconds})
        setCell(t, c, 0);
    // Set after setCell has created the item; earlierMs reads it as the exact sum of the earlier
    // runs.
    DataGrid->item(t - 1, ColEarlierSeconds)->setData(kEarlierMs, qint64(0));
    setCell(t, ColState, running ? QStringLiteral("Running") : QStringLiteral("Paused"));
    // Rows grow to fit two-line names and descriptions.
    DataGrid->resizeRowToContents(t - 1);
    selectTimer(t);

    // The other picks stay for the next timer.
    m_source->setValue(QStringLiteral("Descr"), QString());
    EmpIdCombo->setFocus();

    // Every new timer, a paused one from Add too, sets TimerRunning and starts the ticks;
    // updateTimer skips the rows that are not running.
    m_kvacct.TimerRunning = 1;
    Timer->start();
    mainwindow::timerStarted();
}

// The other timers are paused before the new one exists, so the new one keeps running.
void TNewTimeTrackerForm::StartBtnClick()
{
    if (PauseOtherTimersCheckBox->isChecked())
        PauseAllTimers();
    newTimer(true);
}

void TNewTimeTrackerForm::AddBtnClick()
{
    newTimer(false);
}

qint64 TNewTimeTrackerForm::earlierMs(int timer) const
{
    const QTableWidgetItem *item = DataGrid->item(timer - 1, ColEarlierSeconds);
    return item ? item->data(kEarlierMs).toLongLong() : 0;
}

// Returns 0 when the row has no run-start item; otherwise TimerRunMs measures from the stored
// elapsed milliseconds to now.
qint64 TNewTimeTrackerForm::runMs(int timer) const
{
    const QTableWidgetItem *start = DataGrid->item(timer - 1, ColRunStart);
    return start ? TimerRunMs(start->data(kRunStartMs).toLongLong(), m_clock.elapsedMs()) : 0;
}

void TNewTimeTrackerForm::updateTimer(int timer)
{
    if (number(timer, ColRunning) != 1)
        return;
    // The runs are added up in milliseconds; only the sum becomes seconds.
    const qint64 earlier = TimerSeconds(earlierMs(timer));
    const qint64 total = TimerSeconds(earlierMs(timer) + runMs(timer));
    setCell(timer, ColTotalSeconds, total);
    // Run seconds are the total minus the earlier seconds, so the two cells add up to the total
    // written here.
    setCell(timer, ColRunSeconds, total - earlier);
    setCell(timer, ColDuration, TimerDurationText(total));
}

// Only running rows change. Stopping Timer and starting it again begins a fresh interval from the
// end of the pass.
void TNewTimeTrackerForm::UpdateRunningTimers()
{
    Timer->stop();
    for (int t = 1; t <= TimerCount; ++t)
        updateTimer(t);
    Timer->start();
}

// Paused rows are left alone. The run's milliseconds are folded into the earlier total, exact in
// the role and converted by TimerSeconds in the cell, and the stop wall time is kept for logging.
// The total-seconds cell keeps the value updateTimer just wrote.
void TNewTimeTrackerForm::pauseRow(int timer)
{
    if (number(timer, ColRunning) != 1)
        return;
    // The run counts up to the pause itself, not to the last tick.
    updateTimer(timer);
    const qint64 earlier = earlierMs(timer) + runMs(timer);
    setCell(timer, ColEarlierSeconds, TimerSeconds(earlier));
    DataGrid->item(timer - 1, ColEarlierSeconds)->setData(kEarlierMs, earlier);
    setCell(timer, ColRunSeconds, 0);
    setCell(timer, ColRunning, 0);
    setCell(timer, ColState, QStringLiteral("Paused"));
    DataGrid->item(timer - 1, ColRunStart)->setData(kRunStopWall, m_clock.now());
}

void TNewTimeTrackerForm::PauseTimer()
{
    // Nothing happens when the current row is not a timer.
    if (!validSelection())
        return;
    Timer->stop();
    pauseRow(selectedTimer());
    Timer->start();
}

void TNewTimeTrackerForm::PauseAllTimers()
{
    if (TimerCount <= 0)
        return;
    Timer->stop();
    for (int t = 1; t <= TimerCount; ++t)
        pauseRow(t);
    Timer->start();
}

// Only a paused timer resumes; a running one keeps its run. With Pause others checked, the rest
// are paused first, and this timer is skipped there because it is paused. A new run start is
// taken, so the wall start logged later is that of this latest run, while the earlier milliseconds
// stay.
void TNewTimeTrackerForm::ResumeTimer()
{
    if (!validSelection())
        return;
    const int t = selectedTimer();
    Timer->stop();
    if (number(t, ColRunning) == 0) {
        if (PauseOtherTimersCheckBox->isChecked())
            PauseAllTimers();
        setRunStart(t);
        setCell(t, ColRunning, 1);
        setCell(t, ColRunSeconds, 0);
        setCell(t, ColState, QStringLiteral("Running"));
        selectTimer(t);
    }
    Timer->start();
}

void TNewTimeTrackerForm::StopAndLogTimer()
{
    if (!validSelection())
        return;
    const int t = selectedTimer();
    // Stopped as a pause stops it: should the log be cancelled, the timer
    // stays listed with all its time, to be logged again. Only Stop/Cancel
    // throws a timer away.
    Timer->stop();
    pauseRow(t);
    Timer->start();
    // The total is read after pauseRow; for a timer that was already paused, it is the total from
    // that pause.
    const qint64 seconds = number(t, ColTotalSeconds);
    if (TDebugDM *debug = TDebugDM::instance())
        debug->AddDebugLine(objectName() + QStringLiteral(" / #Seconds=") + QString::number(seconds));
    const QTableWidgetItem *run = DataGrid->item(t - 1, ColRunStart);
    const QDateTime start = run->data(kRunStartWall).toDateTime();
    // A timer paused earlier logs its stop at that pause; when no stop time was kept, the stop is
    // now.
    const QDateTime stop = run->data(kRunStopWall).isValid() ? run->data(kRunStopWall).toDateTime() : m_clock.now();
    TEditBillingTimeFromTimerForm dialog(m_kvacct);
    bool logged = false;
    // Errors from the log dialog are shown to the user and count as not logged, so the timer
    // stays.
    try {
        dialog.NewTimeLogFromTimer(int(number(t, ColEmpId)), int(number(t, ColCltId)), int(number(t, ColJobId)),
                                   int(number(t, ColTaskId)), cell(t, ColDescr), seconds, start, stop);
        logged = dialog.result() == QDialog::Accepted;
    } catch (const std::exception &e) {
        ui::Messages::showUnhandled(e);
    }
    if (logged)
        RemoveTimerRow(t);
    else
        selectTimer(t);
}

// Asks first. The ticks start again only when timers remain, because RemoveTimerRow closes the
// window after the last one.
void TNewTimeTrackerForm::CancelTimer()
{
    if (!validSelection())
        return;
    if (!ui::Messages::confirm(QStringLiteral("Cancel Timer?")))
        return;
    Timer->stop();
    RemoveTimerRow(selectedTimer());
    if (TimerCount > 0)
        Timer->start();
}

// The row goes and a blank one is appended, so the grid keeps its row count; the timers after it
// move up one number. Removing the last timer closes the window.
void TNewTimeTrackerForm::RemoveTimerRow(int timer)
{
    if (timer < 1 || timer > TimerCount)
        return;
    DataGrid->removeRow(timer - 1);
    DataGrid->insertRow(DataGrid->rowCount());
    --TimerCount;
    if (TimerCount <= 0)
        close();
}

// ---- links, closing ----

void TNewTimeTrackerForm::LinkClick(const QString &anchor)
{
    // Help is sent as an F1 key press; unknown anchors do nothing.
    if (anchor == QLatin1String("pause"))
        PauseTimer();
    else if (anchor == QLatin1String("resume"))
        ResumeTimer();
    else if (anchor == QLatin1String("stop"))
        StopAndLogTimer();
    else if (anchor == QLatin1String("cancel"))
        CancelTimer();
    else if (anchor == QLatin1String("help"))
        SendKey(vk::F1);
}

// There is no hint when Hints is off, and none for help.
QString TNewTimeTrackerForm::LinkHint(const QString &anchor) const
{
    if (!m_kvacct.Hints)
        return QString();
    if (anchor == QLatin1String("resume"))
        return QStringLiteral("Select \"Resume\" to resume a paused Timer.");
    if (anchor == QLatin1String("pause"))
        return QStringLiteral("Select \"Pause\" to pause a running Timer.");
    if (anchor == QLatin1String("stop"))
        return QStringLiteral("Select \"Stop/Log\" to stop a Timer and log the information into the Time Logs");
    if (anchor == QLatin1String("cancel"))
        return QStringLiteral("Select \"Stop/Cancel\" to stop a Timer.  NO information will be saved.");
    return QString();
}

void TNewTimeTrackerForm::CloseLinkClick()
{
    // newTimer sets TimerRunning for paused timers too, so the question also comes up when no
    // timer is running.
    if (m_kvacct.TimerRunning >= 1 && !ui::Messages::confirm(QStringLiteral("Stop ALL Timers?")))
        return;
    close();
}

// However the window closes, the ticks stop and the shared TimerRunning flag goes to 0 before the
// main window is told. Timers still listed are not logged.
void TNewTimeTrackerForm::closeEvent(QCloseEvent *event)
{
    Timer->stop();
    m_kvacct.TimerRunning = 0;
    mainwindow::timersClosed();
    QWidget::closeEvent(event);
}

// After the base handling, the visible grid columns are stretched to the new width, starting from
// column 0.
void TNewTimeTrackerForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    StretchVisibleGridColumns(0, DataGrid);
}

// Delete in the project or task combo clears its choice, writes 0 to its field and consumes the
// key. Every other event goes to the base filter.
bool TNewTimeTrackerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && (watched == JobIDCombo || watched == TaskIDCombo)) {
        auto *combo = static_cast<QComboBox *>(watched);
        combo->setCurrentIndex(-1);
        m_source->setValue(ui::dataField(combo), 0);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
