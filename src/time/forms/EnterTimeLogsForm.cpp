#include "time/forms/EnterTimeLogsForm.h"

#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "app/ViewTables.h"
#include "platform/core/DateEntry.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/ui/FormUtils.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "print/forms/ExportGridsForm.h"
#include "time/HoursCounted.h"
#include "time/TimeDM.h"
#include "time/forms/FieldSource.h"
#include "time/forms/FilterTimeLogsForm.h"
#include "platform/ui/HtmlCellDelegate.h"

#include <algorithm>

#include <QCheckBox>
#include <QHash>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct SortOrder
{
    const char *item;
    const char *fields;
    const char *report;
};

const SortOrder kOrders[] = {
    {"Employee, Date", "EmpName;LogDate", "TTimeLogsByEmployeeDateRptForm"},
    {"Client, Date", "CltName;LogDate", "TTimeLogsByClientDateRptForm"},
    {"Client, Employee, Date", "CltName;EmpName;LogDate", "TTimeLogsByClientEmployeeRptForm"},
    {"Client, Project, Date", "CltName;JobName;LogDate", "TTimeLogsByClientJobRptForm"},
    {"Client, Project, Employee, Date", "CltName;JobName;EmpName;LogDate", "TTimeLogsByClientJobEmployeeRptForm"},
    {"Client, Project, Task, Date", "CltName;JobName;TaskDescr;LogDate", "TTimeLogsByClientJobTaskRptForm"},
    {"Client, Project, Employee, Task, Date", "CltName;JobName;EmpName;TaskDescr;LogDate",
     "TTimeLogsByClientJobEmployeeTaskRptForm"},
    {"Date", "LogDate", "TTimeLogsByDateRptForm"},
};
constexpr int kOrderCount = int(std::size(kOrders));

// A remembered order the list does not have (a hand-edited settings file)
// is shown as the first one.
int validSort(int sortBy)
{
    return sortBy >= 0 && sortBy < kOrderCount ? sortBy : 0;
}

} // namespace

struct TEnterTimeLogsForm::Sums
{
    int sortBy = 0;
    int empId = -1, cltId = -1, jobId = -1, taskId = -1;
    QDate logDate; // none before the first row
    Totals group, total;
};

// What tells a time log's group.
struct TEnterTimeLogsForm::Key
{
    int empId, cltId, jobId, taskId;
    QDate logDate;
};

const QStringList &TEnterTimeLogsForm::SortItems()
{
    static const QStringList items = [] {
        QStringList l;
        for (const SortOrder &o : kOrders)
            l << QString::fromLatin1(o.item);
        return l;
    }();
    return items;
}

QString TEnterTimeLogsForm::SortFields(int sortBy)
{
    return QString::fromLatin1(kOrders[validSort(sortBy)].fields);
}

QString TEnterTimeLogsForm::ReportClass(int sortBy)
{
    return QString::fromLatin1(kOrders[validSort(sortBy)].report);
}

TEnterTimeLogsForm::TEnterTimeLogsForm(TKVAcctDM &kvacct, bool wide, QWidget *parent)
    : TItemListView(kvacct,
                    {QStringLiteral("Time Logs"),
                     {"refresh", "top", "bottom", "new", "edit", "delete", "filter", "print", "export", "worksheet",
                      "help"},
                     HelpContext,
                     100,
                     wide,
                     true,
                     wide ? QStringLiteral("Or, press the \"F4\" key.\r\nOr. \"Double Click\" on the line you wish to edit.")
                          : QStringLiteral("Or, press the \"F4\" key")},
                    parent),
      m_wide(wide ? 1 : 0)
{
    watchTables(viewtables::timeLogs());
    ShowTaskCheckBox = new QCheckBox(QStringLiteral("Show Task Information"), this);
    ShowTaskCheckBox->setObjectName(QStringLiteral("ShowTaskCheckBox"));
    ShowDescrCheckBox = new QCheckBox(QStringLiteral("Show Descriptions from the Time Logs"), this);
    ShowDescrCheckBox->setObjectName(QStringLiteral("ShowDescrCheckBox"));
    criteriaExtras()->addWidget(ShowTaskCheckBox);
    criteriaExtras()->addWidget(ShowDescrCheckBox);
    for (QCheckBox *c : {ShowTaskCheckBox, ShowDescrCheckBox}) {
        watchKeys(c);
        connect(c, &QCheckBox::clicked, this, [this] { RefreshTimeLogs(); });
    }
    SortByComboBox->addItems(SortItems());

    // Columns: indicator, date, employee, client and project (one or two),
    // description, hours, amount, invoice number, then the hidden row kind,
    // id, hours number, amount number and a spare.
    const int w = m_wide;
    const int kindCol = 8 + w;
    const QString kindField = QStringLiteral("C%1").arg(kindCol);
    const auto cell = [&](const QString &title, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
        db::GridColumn c(QString(), title, a);
        c.html = true;
        c.rowMarkup = [kindField](const db::Row &r) {
            return r.integer(kindField) == 2 ? HtmlRightBold(QStringLiteral("%1")) : QStringLiteral("%1");
        };
        return c;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QVector<db::GridColumn> cols{db::GridColumn(QString(), QString()), cell(QStringLiteral("Date")),
                                 cell(QStringLiteral("Emp."))};
    QVector<int> widths{18, 65, 34};
    if (wide) {
        cols << cell(QStringLiteral("Client")) << cell(QStringLiteral("Project"));
        widths << 120 << 120;
    } else {
        cols << cell(QStringLiteral("Client / Project"));
        widths << 120;
    }
    cols << cell(QStringLiteral("Task / Description")) << cell(QStringLiteral("Hours"), right)
         << cell(QStringLiteral("Amount"), right) << cell(wide ? QStringLiteral("Invoice No.") : QStringLiteral("Inv. No."), right);
    widths << 154 << 62 << 84 << (wide ? 47 : 34);
    for (int i = 0; i < 5; ++i)
        cols << db::GridColumn(QString(), QString());
    setItemCells(cols, kindCol);
    setColumns(cols, widths, kindCol, kindCol, kindCol + 1);
    FitColumnToDates(DataGrid, 1);

    m_dm = new TTimeDM(kvacct, this);
    m_hdr = new TFieldSource([this](const QString &f) { return m_dm->hdrValue(f); },
                             [this](const QString &f, const QVariant &v) { setHdr(f, v); }, this);

    const TTimeLogSettings &s = kvacct.TimeLogSettings;
    const QDate today = QDate::currentDate();
    setHdr(QStringLiteral("FromDate"), s.FromDate.isValid() ? s.FromDate : QDate(today.year(), today.month(), 1));
    setHdr(QStringLiteral("ThruDate"), s.ThruDate.isValid() ? s.ThruDate : today);
    setHdr(QStringLiteral("EmpId"), s.EmpId);
    setHdr(QStringLiteral("CltId"), s.CltId);
    setHdr(QStringLiteral("JobId"), s.JobId);
    setHdr(QStringLiteral("SortBy"), validSort(s.SortBy));
    setHdr(QStringLiteral("BilledOnly"), s.BilledOnly);
    setHdr(QStringLiteral("UnbilledOnly"), s.UnbilledOnly);
    setHdr(QStringLiteral("IgnoreDates"), s.IgnoreDates);
    SortByComboBox->setCurrentIndex(validSort(s.SortBy));
    bindDates(m_hdr, findField(m_dm->TimeHdrMemFields, QStringLiteral("FromDate"))->editMask);
    UpdateFilterText();
    ShowTaskCheckBox->setChecked(s.ShowTaskInfo);
    ShowDescrCheckBox->setChecked(s.ShowDescr);
}

TEnterTimeLogsForm::~TEnterTimeLogsForm() = default;

void TEnterTimeLogsForm::setHdr(const QString &field, const QVariant &value)
{
    m_dm->setHdrValue(field, value);
}

void TEnterTimeLogsForm::UpdateFilterText()
{
    const Record &h = m_dm->timeHdr();
    FilterMemo->clear();
    FilterMemo->setPlainText(m_dm->FilterLines().join(QLatin1Char('\n')));
    setHdr(QStringLiteral("SortByStr"), SortFields(h.integer(QStringLiteral("SortBy"))));
}

QString TEnterTimeLogsForm::descriptionCell(const QString &task, const QString &descr) const
{
    if (!m_showTask || task.isEmpty())
        return descr;
    return m_showDescr ? task + QLatin1Char('\n') + descr : task;
}

QString TEnterTimeLogsForm::dayText(const QString &storedDate) const
{
    auto it = m_dayTexts.constFind(storedDate);
    if (it == m_dayTexts.cend())
        it = m_dayTexts.insert(storedDate, dateentry::toText(db::dateFromText(storedDate)));
    return *it;
}

QString TEnterTimeLogsForm::hoursText(const db::Row &r) const
{
    // With the decimals at which they times the log's rate are its amount.
    const HoursKey key{r.real(m_f.hours), r.real(m_f.rate), r.money(m_f.amt).raw()};
    auto it = m_hoursTexts.constFind(key);
    if (it == m_hoursTexts.cend())
        it = m_hoursTexts.insert(key, FormatHoursAt(key.hours, key.rate, Money::fromRaw(key.amount)));
    return *it;
}

void TEnterTimeLogsForm::setItemCells(QVector<db::GridColumn> &cols, int kindCol) const
{
    // A time log's row is drawn from the log itself: the grid keeps no copy
    // of its cells.
    const auto cell = [&cols](int col, std::function<QVariant(const db::Row &)> value) {
        cols[col].sourceValue = std::move(value);
    };
    cell(1, [this](const db::Row &r) { return dayText(r.text(m_f.logDate)); });
    cell(2, [this](const db::Row &r) { return r.text(m_f.initials); });
    if (m_wide) {
        cell(3, [this](const db::Row &r) { return r.text(m_f.cltName); });
        cell(4, [this](const db::Row &r) { return r.text(m_f.jobName); });
    } else {
        cell(3, [this](const db::Row &r) { return r.text(m_f.cltName) + QLatin1Char('\n') + r.text(m_f.jobName); });
    }
    cell(DescrCol(), [this](const db::Row &r) { return descriptionCell(r.text(m_f.task), r.text(m_f.descr)); });
    cell(HoursCol(), [this](const db::Row &r) { return hoursText(r); });
    // An export writes the hours as stored, all their decimals.
    cols[HoursCol()].sourceNumber = [this](const db::Row &r) { return r.real(m_f.hours); };
    cell(AmountCol(), [this](const db::Row &r) { return r.text(m_f.amtStr); });
    cell(InvNoCol(), [this](const db::Row &r) {
        const qint64 invNo = r.integer(m_f.invNo);
        return invNo > 0 ? QString::number(invNo) : QString();
    });
    cell(kindCol, [](const db::Row &) { return 1; });
    cell(kindCol + 1, [this](const db::Row &r) { return int(r.integer(m_f.id)); });
    cell(kindCol + 2, [this](const db::Row &r) { return CountedHours(r.flag(m_f.nonHourly), r.real(m_f.hours)); });
    cell(kindCol + 3, [this](const db::Row &r) { return r.money(m_f.amt).toDouble(); });
}

bool TEnterTimeLogsForm::IsNewGroup(const Key &row, const Sums &s) const
{
    const bool emp = row.empId != s.empId;
    const bool clt = row.cltId != s.cltId;
    const bool job = row.jobId != s.jobId;
    const bool task = row.taskId != s.taskId;
    switch (s.sortBy) {
    case 0: return emp;
    case 1: return clt;
    case 2: return clt || emp;
    case 3: return clt || job;
    case 4: return clt || job || emp;
    case 5: return clt || job || task;
    case 6: return clt || job || task || emp;
    case 7: return row.logDate != s.logDate;
    default: return false;
    }
}

// A total that cannot be held says so; the rows are still shown.
QString TEnterTimeLogsForm::hoursTotalText(const Totals &t) const
{
    return t.hours.tooLarge() ? MoneyTotal::tooLargeText() : FormatHours(t.hours.value(), true);
}

QString TEnterTimeLogsForm::amountTotalText(const Totals &t) const
{
    return t.amount.tooLarge() ? MoneyTotal::tooLargeText()
                               : FormatAmount(m_kvacct.BaseCurrencySymbol, t.amount.value());
}

void TEnterTimeLogsForm::AddGroupTotalRow(Rows &rows, Sums &s)
{
    if (s.empId < 0)
        return;
    const int row = rows.next();
    rows.set(row, HoursCol(), hoursTotalText(s.group));
    rows.set(row, AmountCol(), amountTotalText(s.group));
    rows.set(row, m_kindCol, 2);
    rows.set(rows.next(), m_kindCol, 2);
    s.group = Totals();
}

void TEnterTimeLogsForm::AddFinalTotalRow(Rows &rows, const Sums &s)
{
    if (rows.lastItemRow == 0)
        return;
    const int row = rows.next();
    rows.set(row, DescrCol(), QStringLiteral("FINAL TOTALS:"));
    rows.set(row, HoursCol(), hoursTotalText(s.total));
    rows.set(row, AmountCol(), amountTotalText(s.total));
    rows.set(row, m_kindCol, 2);
}

void TEnterTimeLogsForm::RefreshTimeLogs()
{
    m_showTask = ShowTaskCheckBox->isChecked();
    m_showDescr = ShowDescrCheckBox->isChecked();
    setDescriptionHeader(DescrCol(), m_showTask ? (m_showDescr ? QStringLiteral("Task / Description")
                                                               : QStringLiteral("Task"))
                                                : QStringLiteral("Description"));
    // Currencies and rates as the company has them now, not as they were
    // when the view opened: a currency added or a company made
    // multi-currency since is converted like any other, never added into
    // the local total as it stands.
    m_dm->context() = AcctContext::from(m_kvacct);
    {
        Reading reading(*this);
        m_dm->SelectFromHeader(reading.breather());
        showTimeMem(reading.breather());
    }

    TTimeLogSettings &remembered = m_kvacct.TimeLogSettings;
    remembered.FromDate = FromDateEdit->date();
    remembered.ThruDate = ThruDateEdit->date();
    remembered.ShowTaskInfo = ShowTaskCheckBox->isChecked();
    remembered.ShowDescr = ShowDescrCheckBox->isChecked();
}

TEnterTimeLogsForm::Key TEnterTimeLogsForm::keyOf(const db::Row &r, QHash<QString, QDate> &days) const
{
    Key key{int(r.integer(m_f.empId)), int(r.integer(m_f.cltId)), int(r.integer(m_f.jobId)),
            int(r.integer(m_f.taskId)), QDate()};
    // The date tells the groups of the one order by date alone.
    if (m_sortBy == 7) {
        const QString dayText = r.text(m_f.logDate);
        auto day = days.constFind(dayText);
        if (day == days.cend())
            day = days.insert(dayText, db::dateFromText(dayText));
        key.logDate = *day;
    }
    return key;
}

double TEnterTimeLogsForm::countedHours(const db::Row &r) const
{
    return CountedHours(r.flag(m_f.nonHourly), r.real(m_f.hours));
}

void TEnterTimeLogsForm::layOut(Rows &rows, int from, int to, Sums &s, const std::function<void()> &breathe)
{
    const db::MemTable &logs = m_dm->TimeMem();
    const TimeFields &f = m_f;
    // A year has a few hundred days: each is read once.
    QHash<QString, QDate> days;
    for (int i = from; i <= to; ++i) {
        if (breathe && (i - from) % 1000 == 999)
            breathe();
        const db::Row r = logs.at(i);
        const Key key = keyOf(r, days);
        if (IsNewGroup(key, s))
            AddGroupTotalRow(rows, s);
        s.empId = key.empId;
        s.cltId = key.cltId;
        s.jobId = key.jobId;
        s.taskId = key.taskId;
        s.logDate = key.logDate;
        const double hours = countedHours(r);
        s.group.hours += hours;
        s.total.hours += hours;
        const Money amount = r.money(f.cvt);
        s.group.amount += amount;
        s.total.amount += amount;
        rows.lastItemRow = rows.nextItem(i);
    }
    AddGroupTotalRow(rows, s);
}

void TEnterTimeLogsForm::showTimeMem(const std::function<void()> &breathe)
{
    Sums s;
    s.sortBy = int(m_dm->timeHdr().integer(QStringLiteral("SortBy")));
    Rows rows = emptyRows();
    const db::MemTable &logs = m_dm->TimeMem();
    rows.source = logs;
    // Fields by position, found once: a year is over a hundred thousand rows.
    const auto at = [&logs](const char *name) { return logs.fieldIndex(QString::fromLatin1(name)); };
    m_f = {at("Id"),        at("LogDate"),       at("EmpId"),        at("CltId"),    at("JobId"),
           at("TaskId"),    at("NonHourly"),     at("NoHoursBilled"), at("CvtAmtBilled"), at("Initials"),
           at("CltName"),   at("JobName"),       at("TaskDescr"),    at("Descr"),    at("AmtBilledStr"),
           at("InvNo"),     at("AmtBilled"),     at("RateBilled")};
    m_sortBy = s.sortBy;
    if (!logs.isEmpty())
        layOut(rows, 0, logs.count() - 1, s, breathe);
    AddFinalTotalRow(rows, s);
    m_totals = s.total;
    showRows(std::move(rows));
}

bool TEnterTimeLogsForm::sameGroup(int a, int b) const
{
    const db::MemTable &logs = m_dm->TimeMem();
    const auto same = [&](int field) { return logs.integerAt(a, field) == logs.integerAt(b, field); };
    // Each id read only where the order's groups go by it: the groups of
    // years are tens of thousands of rows.
    const auto emp = [&] { return same(m_f.empId); };
    const auto clt = [&] { return same(m_f.cltId); };
    const auto job = [&] { return same(m_f.jobId); };
    const auto task = [&] { return same(m_f.taskId); };
    switch (m_sortBy) {
    case 0: return emp();
    case 1: return clt();
    case 2: return clt() && emp();
    case 3: return clt() && job();
    case 4: return clt() && job() && emp();
    case 5: return clt() && job() && task();
    case 6: return clt() && job() && task() && emp();
    case 7: return logs.textAt(a, m_f.logDate) == logs.textAt(b, m_f.logDate);
    default: return true;
    }
}

TEnterTimeLogsForm::GroupIds TEnterTimeLogsForm::idsOf(const Record &log) const
{
    return {log.integer(QStringLiteral("EmpId")), log.integer(QStringLiteral("CltId")),
            log.integer(QStringLiteral("JobId")), log.integer(QStringLiteral("TaskId")),
            log.text(QStringLiteral("LogDate"))};
}

TEnterTimeLogsForm::GroupIds TEnterTimeLogsForm::idsOf(int row) const
{
    const db::MemTable &logs = m_dm->TimeMem();
    return {logs.integerAt(row, m_f.empId), logs.integerAt(row, m_f.cltId), logs.integerAt(row, m_f.jobId),
            logs.integerAt(row, m_f.taskId), logs.textAt(row, m_f.logDate)};
}

bool TEnterTimeLogsForm::sameGroup(const GroupIds &a, const GroupIds &b) const
{
    const bool emp = a.emp == b.emp, clt = a.clt == b.clt, job = a.job == b.job, task = a.task == b.task;
    switch (m_sortBy) {
    case 0: return emp;
    case 1: return clt;
    case 2: return clt && emp;
    case 3: return clt && job;
    case 4: return clt && job && emp;
    case 5: return clt && job && task;
    case 6: return clt && job && task && emp;
    case 7: return a.day == b.day;
    default: return true;
    }
}

bool TEnterTimeLogsForm::showInItsGroup(const TTimeDM::RowMove &move)
{
    const int n = m_dm->TimeMem().count();
    const int removed = move.removed, inserted = move.inserted;
    // The grid row of a log of the group once the grid follows the change.
    int gridRow = -1;
    if (removed >= 0 && inserted == removed) {
        // Changed where it lies, in the group it was in.
        if (!sameGroup(idsOf(move.was), idsOf(inserted)))
            return false;
        gridRow = m_model->rowShowing(removed);
        if (gridRow < 0)
            return false;
        m_model->sourceRowChanged(gridRow);
    } else if (removed < 0 && inserted >= 0) {
        // New next to a log of its group: after the log before it, or
        // before the log after it (which the grid still numbers as the
        // new log's row).
        const bool withBefore = inserted > 0 && sameGroup(inserted - 1, inserted);
        const bool withAfter = inserted + 1 < n && sameGroup(inserted, inserted + 1);
        if (!withBefore && !withAfter)
            return false;
        const int at = withBefore ? m_model->rowShowing(inserted - 1) : m_model->rowShowing(inserted);
        if (at < 0)
            return false;
        gridRow = withBefore ? at + 1 : at;
        m_model->replaceRows(gridRow, 0, {inserted}, db::MemTable(), {-1, inserted});
    } else if (removed >= 0 && inserted < 0) {
        // Gone from among other logs of its group (the rows after it now
        // one up).
        const GroupIds was = idsOf(move.was);
        const bool withBefore = removed > 0 && sameGroup(was, idsOf(removed - 1));
        const bool withAfter = removed < n && sameGroup(was, idsOf(removed));
        if (!withBefore && !withAfter)
            return false;
        const int at = m_model->rowShowing(removed);
        if (at < 0)
            return false;
        m_model->replaceRows(at, 1, {}, db::MemTable(), {removed, -1});
        gridRow = withBefore ? at - 1 : at;
    } else {
        // Moved: the groups it left and joined are laid out again.
        return false;
    }
    // The group's logs are the run of them around that row; its total the
    // row after them.
    int first = gridRow, last = gridRow;
    while (first > 0 && m_model->sourceRow(first - 1) >= 0)
        --first;
    while (last + 1 < m_model->rowCount() && m_model->sourceRow(last + 1) >= 0)
        ++last;
    const int totalRow = last + 1;
    Totals group;
    const db::MemTable &logs = m_dm->TimeMem();
    for (int i = m_model->sourceRow(first); i <= m_model->sourceRow(last); ++i) {
        group.hours += CountedHours(logs.flagAt(i, m_f.nonHourly), logs.realAt(i, m_f.hours));
        group.amount += logs.moneyAt(i, m_f.cvt);
    }
    m_model->setOwnValue(totalRow, HoursCol(), hoursTotalText(group));
    m_model->setOwnValue(totalRow, AmountCol(), amountTotalText(group));
    return true;
}

void TEnterTimeLogsForm::ShowTimeLog(int id, const db::WriteSpan &write)
{
    // Before the first read, and while the rows are being read, there is
    // nothing to put right: the read takes the log as it is.
    if (reading() || m_f.id < 0)
        return;
    // Anything else written since the read (another program's log, a client
    // or an employee renamed, logs billed) and the rows are read again, the
    // log with them: the rows put in place are laid out by what the view
    // holds of the rest.
    if (!tookWrite(write)) {
        keepingRow([] {});
        return;
    }
    const int before = m_dm->TimeMem().count();
    TTimeDM::RowMove move;
    m_model->changeSource(m_dm->TimeMem(), [&] { move = m_dm->ReselectTimeLog(id); });
    if (!move.any())
        return;
    const db::MemTable &logs = m_dm->TimeMem();
    const int n = logs.count();
    if (before == 0 || n == 0) {
        // The first row or the last: the grid is made afresh, a few rows.
        showTimeMem();
        return;
    }
    const int removed = move.removed, inserted = move.inserted;
    // The final totals without the log as it was, with it as it is.
    if (removed >= 0) {
        m_totals.hours -= CountedHours(move.was.flag(QStringLiteral("NonHourly")),
                                       move.was.real(QStringLiteral("NoHoursBilled")));
        m_totals.amount -= move.was.money(QStringLiteral("CvtAmtBilled"));
    }
    if (inserted >= 0) {
        const db::Row now = logs.at(inserted);
        m_totals.hours += countedHours(now);
        m_totals.amount += now.money(m_f.cvt);
    }
    if (showInItsGroup(move)) {
        showFinalTotals();
        return;
    }
    // The rows next to where the log went and came, in whole groups: the
    // rest of the grid stays as it is.
    int lo = n - 1, hi = 0;
    const auto touch = [&](int row) {
        row = std::clamp(row, 0, n - 1);
        lo = std::min(lo, row);
        hi = std::max(hi, row);
    };
    if (removed >= 0) {
        const auto after = [inserted](int y) { return inserted >= 0 && y >= inserted ? y + 1 : y; };
        touch(after(removed - 1));
        touch(after(removed));
    }
    if (inserted >= 0) {
        touch(inserted - 1);
        touch(inserted);
        touch(inserted + 1);
    }
    int first = lo, last = hi;
    while (first > 0 && sameGroup(first - 1, first))
        --first;
    while (last < n - 1 && sameGroup(last, last + 1))
        ++last;
    // Where those groups stood in the grid: from the row after the total
    // and blank row of the group before them, up to the first row of the
    // group after them (or the final totals). The grid still numbers the
    // logs as they were before the change.
    const auto was = [removed, inserted](int y) {
        const int x = inserted >= 0 && y > inserted ? y - 1 : y;
        return removed >= 0 && x >= removed ? x + 1 : x;
    };
    const int gridRows = m_model->rowCount();
    const int startRow = first == 0 ? 0 : m_model->rowShowing(was(first - 1)) + 3;
    const int endRow = last == n - 1 ? gridRows - 1 : m_model->rowShowing(was(last + 1));
    if (startRow < 0 || endRow < startRow || (first > 0 && startRow < 3)) {
        showTimeMem();
        return;
    }
    Rows rows;
    rows.table = db::MemTable(m_model->table().fields());
    Sums s;
    s.sortBy = m_sortBy;
    layOut(rows, first, last, s);
    rows.map.resize(rows.counter);
    m_model->replaceRows(startRow, endRow - startRow, rows.map, rows.table, {removed, inserted});
    showFinalTotals();
}

void TEnterTimeLogsForm::showFinalTotals()
{
    const int finalRow = m_model->rowCount() - 1;
    m_model->setOwnValue(finalRow, HoursCol(), hoursTotalText(m_totals));
    m_model->setOwnValue(finalRow, AmountCol(), amountTotalText(m_totals));
}

void TEnterTimeLogsForm::ShowForCurrencies()
{
    AcctContext now = AcctContext::from(m_kvacct);
    // The converted figures are made as the rows are read: they are read
    // again when they would come out otherwise (multiple currencies
    // switched, a rate changed). A new template, a currency added or a
    // client given another currency leave every figure as it is: only the
    // texts are written anew.
    if (m_f.id < 0 || !m_dm->context().readsAlike(now)) {
        RefreshTimeLogs();
        return;
    }
    const ui::BusyCursor hourglass;
    m_dm->context() = std::move(now);
    m_model->changeSource(m_dm->TimeMem(), [this] { m_dm->RewriteAmountTexts(); });
    showTimeMem();
}

void TEnterTimeLogsForm::SortChanged(int index)
{
    m_kvacct.TimeLogSettings.SortBy = index;
    setHdr(QStringLiteral("SortBy"), index);
    UpdateFilterText();
    RefreshTimeLogs();
    DataGrid->setFocus();
}

// The editor shows each log it saves in the open views (ShowTimeLog): the
// rows are not read again after it.
void TEnterTimeLogsForm::NewTimeLog()
{
    keepingRow(
        [this] {
            runScreen(QStringLiteral("TEditBillingTimeForm"), QStringLiteral("New"), [this](QObject *editor) {
                QMetaObject::invokeMethod(editor, "NewTimeLogForEmployee",
                                          Q_ARG(int, m_dm->timeHdr().id(QStringLiteral("EmpId"))),
                                          Q_ARG(QDate, m_dm->timeHdr().date(QStringLiteral("ThruDate"))));
            });
            // Written meanwhile by another program or screen: read again.
            if (dataChanged())
                RefreshTimeLogs();
        },
        false);
}

void TEnterTimeLogsForm::EditSelectedTimeLog()
{
    const int row = SelectedRow();
    if (RowKind(row) != 1)
        return;
    const int id = RowId(row);
    const QString text = CellText(row, DescrCol());
    keepingRow(
        [&] {
            runScreen(QStringLiteral("TEditBillingTimeForm"), QStringLiteral("Edit"), [&](QObject *editor) {
                QMetaObject::invokeMethod(editor, "EditTimeLog", Q_ARG(int, id), Q_ARG(QString, text));
            });
            // A log another user deleted or billed meanwhile shows as it is
            // now, saved here or not: the editor showed each save, and
            // anything written since reads the view again.
            if (dataChanged())
                RefreshTimeLogs();
        },
        false);
}

void TEnterTimeLogsForm::DeleteSelectedTimeLog()
{
    const int row = SelectedRow();
    if (RowKind(row) != 1)
        return;
    const int id = RowId(row);
    const db::MemTable &logs = m_dm->TimeMem();
    const int at = logs.locate({QStringLiteral("Id")}, {id});
    if (at >= 0 && logs.at(at).flag(QStringLiteral("Billed"))) {
        ui::Messages::warning(TTimeDM::billedMessage(), QStringLiteral("Warning"));
        return;
    }
    if (!ui::Messages::confirm(QStringLiteral("Delete \"") + CellText(row, DescrCol()) + QStringLiteral("\"?")))
        return;
    db::WriteSpan write;
    try {
        write = m_dm->DeleteTimeLog(id, at >= 0 ? logs.at(at).text(QStringLiteral("EmpName")) : QString());
    } catch (const RefusedError &e) {
        // Billed by someone else since the list was read.
        ui::Messages::warning(e.message(), QStringLiteral("Warning"));
    }
    ShowTimeLog(id, write);
}

void TEnterTimeLogsForm::ShowFilter()
{
    {
        TFilterTimeLogsForm dialog(m_kvacct, this);
        ui::execModal(&dialog);
        if (dialog.ResultEmpId >= 0) {
            setHdr(QStringLiteral("EmpId"), dialog.ResultEmpId);
            setHdr(QStringLiteral("CltId"), dialog.ResultCltId);
            setHdr(QStringLiteral("JobId"), dialog.ResultJobId);
            setHdr(QStringLiteral("UnbilledOnly"), dialog.ResultUnbilledOnly);
            setHdr(QStringLiteral("BilledOnly"), dialog.ResultBilledOnly);
            setHdr(QStringLiteral("IgnoreDates"), dialog.ResultIgnoreDates);
        }
    }
    UpdateFilterText();
    RefreshTimeLogs();
}

void TEnterTimeLogsForm::PrintTimeLogReport()
{
    const int sortBy = m_dm->timeHdr().integer(QStringLiteral("SortBy"));
    runScreen(ReportClass(sortBy), QStringLiteral("Print"), [this](QObject *report) {
        QMetaObject::invokeMethod(report, "PrintTimeLogs", Q_ARG(TTimeDM *, m_dm));
    });
}

void TEnterTimeLogsForm::ExportTimeLogs()
{
    TExportGridsForm form;
    form.AddNumericColumn(HoursCol());
    // Every amount, the totals included, is in the local currency's template.
    form.AddAmountColumn(AmountCol(), m_kvacct.BaseCurrencySymbol);
    form.AddNumericColumn(InvNoCol());
    form.ExecuteExport(DataGrid, QStringLiteral("Time Logs"));
}
