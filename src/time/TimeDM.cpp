#include "time/TimeDM.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "platform/core/Errors.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/RowEditor.h"
#include "time/BillableRow.h"
#include "time/HoursRounding.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace {
const QString kTimeLog = QStringLiteral("TimeLog");

QString pairField(const char *base, int pair)
{
    return pair <= 1 ? QString::fromLatin1(base) : QString::fromLatin1(base) + QString::number(pair);
}

// "NoHours" for the first pair, "NoHours2" ... for the others.
QString pairHoursField(int pair) { return pairField("NoHours", pair); }

// Which pair a buffer field belongs to: 1..5 for StartTime/EndTime fields, else 0.
// The time log as a row billed to a client and paid to an employee.
const BillableColumns &timeLogColumns()
{
    static const BillableColumns columns = [] {
        BillableColumns c;
        c.noun = QStringLiteral("Time Log");
        c.quantity = QStringLiteral("NoHours");
        c.quantityBilled = QStringLiteral("NoHoursBilled");
        c.payQuantity = QStringLiteral("EmpNoHours");
        c.payRate = QStringLiteral("EmpRate");
        c.payAmount = QStringLiteral("EmpAmt");
        c.payQuantityPaid = QStringLiteral("EmpHoursPaid");
        c.payRatePaid = QStringLiteral("EmpRatePaid");
        c.payAmountPaid = QStringLiteral("EmpAmtPaid");
        // A paid log keeps its employee, date, client, project, task and
        // times, and what they set.
        c.fixedWhenPaid = {"EmpID",           "LogDate",         "CltID",      "JobID",           "TaskID",
                           "EmpRoundingFlag", "RoundingFlag",    "NonHourly",  "FlatRate",        "BillingCurrencyId",
                           "BillingExchangeRate", "PaymentCurrencyId", "PaymentExchangeRate"};
        for (int p = 1; p <= 5; ++p)
            c.fixedWhenPaid << pairField("StartTime", p) << pairField("EndTime", p);
        c.captions = {{"logdate", "Date"},         {"empid", "Employee"},     {"cltid", "Client"},
                      {"jobid", "Project"},        {"taskid", "Task"},        {"descr", "Description"},
                      {"nohours", "Hours"},        {"billingrate", "Rate"},   {"billingamt", "Amount"},
                      {"billingtaxrate", "Tax Rate"}, {"billingtaxamt", "Tax"}, {"billed", "Billed"},
                      {"paid", "Paid"},            {"empnohours", "Employee Hours"}, {"emprate", "Employee Rate"},
                      {"empamt", "Employee Amount"}};
        return c;
    }();
    return columns;
}

int pairOf(const QString &field)
{
    const QString f = field.toLower();
    for (const QString &prefix : {QStringLiteral("starttime"), QStringLiteral("endtime")}) {
        if (!f.startsWith(prefix))
            continue;
        const QString rest = f.mid(prefix.size());
        if (rest.isEmpty())
            return 1;
        bool ok = false;
        const int n = rest.toInt(&ok);
        if (ok && n >= 2 && n <= 5)
            return n;
    }
    return 0;
}

bool isSetTime(const QVariant &v)
{
    return v.isValid() && !v.isNull() && !v.toString().isEmpty();
}

// Whether a record holds any start or stop time of its five pairs.
bool holdsTimes(const Record &r)
{
    for (int p = 1; p <= 5; ++p)
        if (isSetTime(r.value(pairField("StartTime", p))) || isSetTime(r.value(pairField("EndTime", p))))
            return true;
    return false;
}

// The ten start and stop times of a record as times of day (invalid when empty).
QList<QTime> pairTimes(const Record &r)
{
    QList<QTime> times;
    for (int p = 1; p <= 5; ++p)
        times << r.time(pairField("StartTime", p)) << r.time(pairField("EndTime", p));
    return times;
}

// The buffer's start/stop pairs, their durations and hours, and the totals.
QStringList startStopFields()
{
    QStringList fields{QStringLiteral("TotalHours"), QStringLiteral("TotalDuration")};
    for (int p = 1; p <= 5; ++p)
        fields << pairField("StartTime", p) << pairField("EndTime", p) << pairField("Duration", p)
               << pairHoursField(p);
    return fields;
}
} // namespace

TTimeDM::TTimeDM(db::FolderDatabase &companyDb, AcctContext context, QObject *parent)
    : QObject(parent), m_companyDb(companyDb), m_ctx(std::move(context)),
      m_taxRate([this](const AcctContext &ctx) { return clientsTaxRate(ctx); })
{
    setObjectName(QStringLiteral("TimeDM"));
    makeFields();
    DataModuleCreate();
    clearDtl();
    for (const char *f : {"EmpId", "CltId", "JobId", "SortBy"})
        m_hdr.setValue(QString::fromLatin1(f), 0);
    for (const char *f : {"FromDate", "ThruDate", "SortByStr"})
        m_hdr.setValue(QString::fromLatin1(f), QVariant());
    for (const char *f : {"UnbilledOnly", "BilledOnly", "IgnoreDates"})
        m_hdr.setValue(QString::fromLatin1(f), false);
}

TTimeDM::TTimeDM(TKVAcctDM &acct, QObject *parent)
    : TTimeDM(acct.KVAcctDatabase, AcctContext::from(acct), parent)
{
}

TTimeDM::~TTimeDM() = default;

db::Database &TTimeDM::database() const
{
    return m_companyDb.db();
}

namespace {
const QString kChangedMeanwhile =
    QStringLiteral("Another user has Changed this Time Log entry\r\nwhile you were working with it.");
} // namespace

QString TTimeDM::changedByOtherMessage()
{
    return kChangedMeanwhile + QStringLiteral("\r\nPlease try again later.");
}

QString TTimeDM::deleteFailedMessage(const QString &empName)
{
    return QStringLiteral("An error occurred deleting Time Log for Employee: ") + empName
        + QStringLiteral("\r\nAnother user may have already deleted this Time Log.");
}

QString TTimeDM::beingEditedMessage()
{
    return billable::beingEditedMessage(QStringLiteral("Time Log"));
}

QString TTimeDM::billedMessage()
{
    return QStringLiteral("This Time Log has been BILLED.");
}

QString TTimeDM::invalidHoursMessage()
{
    return QStringLiteral("Invalid Entry for Hours");
}

// ---- selection lists ----

void TTimeDM::openEmployees(bool activeOnly)
{
    EmployeeTbl.open(m_companyDb, activeOnly ? QStringLiteral("COALESCE(Active, 0) <> 0") : QString());
}

void TTimeDM::openClients()
{
    ClientsTbl.open(m_companyDb, QStringLiteral("COALESCE(Active, 0) <> 0"));
}

void TTimeDM::openTaskCodes()
{
    TaskCodesTbl.open(m_companyDb);
}

void TTimeDM::restrictJobs(int cltId, bool includeClosed)
{
    JobsTbl.open(m_companyDb,
                 includeClosed ? QStringLiteral("CltID = ?") : QStringLiteral("CltID = ? AND COALESCE(Closed, 0) = 0"),
                 {cltId});
}

void TTimeDM::openMasters(bool activeEmployeesOnly)
{
    openEmployees(activeEmployeesOnly);
    openClients();
    restrictJobs(0);
    openTaskCodes();
}

Record TTimeDM::masterRow(MasterList &list, int id)
{
    if (id <= 0)
        return Record();
    if (list.isOpen() && list.locate(id))
        return list.current();
    return database()
        .queryOne(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(list.table()), {id})
        .value_or(Record());
}

std::optional<double> TTimeDM::clientsTaxRate(const AcctContext &ctx) const
{
    // The client as stored now: another user may have made it taxable or
    // not since the list was read.
    const int cltId = timeLog().id(QStringLiteral("CltID"));
    if (cltId <= 0)
        return std::nullopt;
    const std::optional<Record> clt =
        database().queryOne(QStringLiteral("SELECT Taxable FROM Clients WHERE ID = ?"), {cltId});
    if (!clt)
        return std::nullopt;
    return clt->flag(QStringLiteral("Taxable")) ? ctx.taxRate : 0.0;
}

// ---- the edit record ----

db::RowEditor &TTimeDM::editor()
{
    if (!m_editor) {
        m_editor = std::make_unique<db::RowEditor>(database(), kTimeLog, companySchema().table(kTimeLog));
        registerHandlers();
    }
    return *m_editor;
}

db::EditBuffer &TTimeDM::buf()
{
    return editor().buffer();
}

void TTimeDM::registerHandlers()
{
    db::EditBuffer &b = m_editor->buffer();
    b.onChange(QStringLiteral("EmpID"), [this](const QString &) { onEmpIdChange(); });
    b.onChange(QStringLiteral("CltID"), [this](const QString &) { onCltIdChange(); });
    b.onChange(QStringLiteral("JobID"), [this](const QString &) { onJobIdChange(); });
    b.onChange(QStringLiteral("TaskID"), [this](const QString &) { onTaskIdChange(); });
    b.onChange(QStringLiteral("NoHours"), [this](const QString &) { onNoHoursChange(); });
    b.onChange(QStringLiteral("BillingRate"), [this](const QString &) { onBillingRateChange(); });
    m_taxAmount.attach(b);
    b.onChange(QStringLiteral("BillingAmt"), [this](const QString &) { followHoursText(); });
    b.onChange(QStringLiteral("EmpNoHours"), [this](const QString &) { onEmpNoHoursChange(); });
    b.onChange(QStringLiteral("EmpRate"), [this](const QString &) { onEmpNoHoursChange(); });
    b.onChange(QStringLiteral("RoundingFlag"), [this](const QString &) { ApplyHoursRounding(); });
    b.onChange(QStringLiteral("EmpRoundingFlag"), [this](const QString &) { ApplyHoursRounding(); });
}

TTimeDM::State TTimeDM::state() const
{
    if (!m_editor)
        return State::Browse;
    switch (m_editor->state()) {
    case db::RowEditor::State::Insert: return State::Insert;
    case db::RowEditor::State::Edit: return State::Edit;
    default: return State::Browse;
    }
}

bool TTimeDM::isModified() const
{
    return m_editor && m_editor->buffer().isModified();
}

const Record &TTimeDM::timeLog() const
{
    static const Record empty;
    return m_editor ? m_editor->buffer().record() : empty;
}

QVariant TTimeDM::value(const QString &field) const
{
    return timeLog().value(field);
}

void TTimeDM::newTimeLog()
{
    m_ctx.followSettings();
    if (editor().isEditing())
        m_editor->cancel();
    m_editor->append();
    for (const char *f : {"Billed", "Paid", "NonBillable", "DontShowOnInvoice"})
        buf().setValue(QString::fromLatin1(f), false);
    for (const QString &f : startStopFields())
        m_dtl.setValue(f, QVariant());
    m_taxRate.forget();
    m_taxAmount.forget();
    m_timerMinutes.reset();
    hoursWorkedOut();
}

bool TTimeDM::editTimeLog(int id)
{
    m_ctx.followSettings();
    if (editor().isEditing())
        m_editor->cancel();
    try {
        m_editor->edit(id);
    } catch (const ChangedByOtherError &e) {
        if (e.kind() == ChangedByOtherError::Kind::Deleted)
            return false;
        throw;
    }
    m_taxRate.opened(buf(), m_ctx);
    m_taxAmount.opened(buf());
    m_timerMinutes.reset();
    return true;
}

void TTimeDM::settleEmptyFlags()
{
    for (const char *f : {"Billed", "Paid"})
        if (buf().isNull(QString::fromLatin1(f)))
            buf().setValueSilently(QString::fromLatin1(f), false);
}

void TTimeDM::cancelTimeLog()
{
    if (m_editor && m_editor->isEditing())
        m_editor->cancel();
}

void TTimeDM::setValue(const QString &field, const QVariant &value)
{
    if (!editor().isEditing())
        throw DbError(QStringLiteral("The time log is not being edited."));
    buf().setValue(field, value);
}

void TTimeDM::setMoney(const QString &field, Money amount)
{
    buf().setValue(field, QVariant::fromValue(amount));
}

void TTimeDM::applyCurrency(const QString &idField, const QString &rateField, int defaultCurrencyId)
{
    const AcctContext::Choice c = m_ctx.currencyFor(defaultCurrencyId);
    buf().setValue(idField, c.id);
    buf().setValue(rateField, c.rate);
}

void TTimeDM::onEmpIdChange()
{
    const Record emp = masterRow(EmployeeTbl, buf().id(QStringLiteral("EmpID")));
    if (emp.count() == 0)
        return;
    buf().setValue(QStringLiteral("EmpRate"), emp.real(QStringLiteral("HourlyRate")));
    buf().setValue(QStringLiteral("EmpRoundingFlag"), emp.integer(QStringLiteral("RoundingFlag")));
    if (!buf().flag(QStringLiteral("Paid")))
        applyCurrency(QStringLiteral("PaymentCurrencyId"), QStringLiteral("PaymentExchangeRate"),
                      emp.id(QStringLiteral("DefaultCurrencyId")));
}

void TTimeDM::onCltIdChange()
{
    const int cltId = buf().id(QStringLiteral("CltID"));
    const Record clt = masterRow(ClientsTbl, cltId);
    if (clt.count() > 0) {
        buf().setValue(QStringLiteral("BillingRate"), clt.real(QStringLiteral("BillingRate")));
        m_taxRate.give(buf(), m_ctx);
        buf().setValue(QStringLiteral("RoundingFlag"), clt.integer(QStringLiteral("RoundingFlag")));
    }
    buf().setValue(QStringLiteral("JobID"), 0);
    if (JobsTbl.isOpen())
        restrictJobs(cltId);
    if (!buf().flag(QStringLiteral("Billed")))
        applyCurrency(QStringLiteral("BillingCurrencyId"), QStringLiteral("BillingExchangeRate"),
                      clt.id(QStringLiteral("DefaultCurrencyId")));
}

void TTimeDM::onJobIdChange()
{
    const int jobId = buf().id(QStringLiteral("JobID"));
    if (jobId <= 0)
        return;
    const Record job = masterRow(JobsTbl, jobId);
    if (job.real(QStringLiteral("BillingRate")) != 0.0)
        buf().setValue(QStringLiteral("BillingRate"), job.real(QStringLiteral("BillingRate")));
}

void TTimeDM::onTaskIdChange()
{
    const Record task = masterRow(TaskCodesTbl, buf().id(QStringLiteral("TaskID")));
    if (task.count() == 0)
        return;
    buf().setValue(QStringLiteral("NonHourly"), task.flag(QStringLiteral("NonHourly")));
    buf().setValue(QStringLiteral("FlatRate"), task.flag(QStringLiteral("FlatRate")));

    // A task rate wins; without one the project's rate wins over the client's.
    if (task.real(QStringLiteral("Rate")) > 0) {
        buf().setValue(QStringLiteral("BillingRate"), task.real(QStringLiteral("Rate")));
    } else {
        const Record clt = masterRow(ClientsTbl, buf().id(QStringLiteral("CltID")));
        if (clt.count() > 0)
            buf().setValue(QStringLiteral("BillingRate"), clt.real(QStringLiteral("BillingRate")));
        const Record job = masterRow(JobsTbl, buf().id(QStringLiteral("JobID")));
        if (job.real(QStringLiteral("BillingRate")) != 0.0)
            buf().setValue(QStringLiteral("BillingRate"), job.real(QStringLiteral("BillingRate")));
    }

    const bool noHours = buf().isNull(QStringLiteral("NoHours")) || buf().real(QStringLiteral("NoHours")) == 0.0;
    if (task.flag(QStringLiteral("NonHourly")) && (noHours || buf().flag(QStringLiteral("FlatRate")))) {
        buf().setValue(QStringLiteral("NoHours"), 1.0);
        showHoursText();
        buf().setValue(QStringLiteral("EmpNoHours"), 0.0);
    }
    if (task.flag(QStringLiteral("UseAsDefaultDescr")))
        buf().setValue(QStringLiteral("Descr"), task.text(QStringLiteral("Descr")));
}

void TTimeDM::onNoHoursChange()
{
    // Rounded here as on save, so that the tax is always worked out from the
    // amount as it will be stored.
    setMoney(QStringLiteral("BillingAmt"),
             ExtendAmount(buf().real(QStringLiteral("BillingRate")), buf().real(QStringLiteral("NoHours"))));
    if (!buf().flag(QStringLiteral("NonHourly")))
        buf().setValue(QStringLiteral("EmpNoHours"), buf().real(QStringLiteral("NoHours")));
    followHoursText();
}

void TTimeDM::onBillingRateChange()
{
    setMoney(QStringLiteral("BillingAmt"),
             ExtendAmount(buf().real(QStringLiteral("BillingRate")), buf().real(QStringLiteral("NoHours"))));
    followHoursText();
}

void TTimeDM::onEmpNoHoursChange()
{
    setMoney(QStringLiteral("EmpAmt"),
             ExtendAmount(buf().real(QStringLiteral("EmpRate")), buf().real(QStringLiteral("EmpNoHours"))));
}

// ---- save and delete ----

int TTimeDM::SaveTimeLog()
{
    if (!editor().isEditing())
        throw DbError(QStringLiteral("The time log is not being edited."));
    const billable::TaxAmount::Saving saving(m_taxAmount);
    billable::takeRatesOfTheSave(buf(), m_ctx, &m_taxRate);
    billable::storeCopies(buf(), timeLogColumns());
    try {
        return int(m_editor->post());
    } catch (const ChangedByOtherError &) {
        // Only a real change or deletion by someone else gets this message;
        // any other failure is reported as what it is.
        throw StaleRowsError(changedByOtherMessage());
    }
}

db::WriteSpan TTimeDM::lastSave() const
{
    return m_editor ? m_editor->lastWrite() : db::WriteSpan();
}

QString TTimeDM::ReloadTimeLog()
{
    // The edit goes on with the log loaded again, so the message does not
    // ask to try again later.
    return kChangedMeanwhile + QStringLiteral("\r\n\r\n") + billable::reload(editor(), timeLogColumns());
}

bool TTimeDM::canChange(const QString &field) const
{
    return !m_editor || billable::canChange(m_editor->buffer(), timeLogColumns(), field);
}

db::WriteSpan TTimeDM::DeleteTimeLog(int id, const QString &empName)
{
    try {
        db::RowEditor deleter(database(), kTimeLog);
        deleter.setMessages({.locked = beingEditedMessage()});
        // Decided on the row as stored: the list the user picked it from may
        // be older than another user's invoice.
        deleter.remove(id, [](const Record &row) {
            if (row.flag(QStringLiteral("Billed")))
                throw RefusedError(billedMessage());
        });
        return deleter.lastWrite();
    } catch (const LockError &e) {
        // The row is there, open in another user's editor.
        throw RefusedError(e.message());
    } catch (const DbError &) {
        throwWriteFailure(deleteFailedMessage(empName));
    }
}

// ---- edit buffer ----

void TTimeDM::clearDtl()
{
    m_dtl = Record();
    for (const char *f : {"EmpID", "CltID", "JobID", "TaskId"})
        m_dtl.setValue(QString::fromLatin1(f), 0);
    for (const char *f : {"Descr", "NoHoursStr", "NoHours"})
        m_dtl.setValue(QString::fromLatin1(f), QVariant());
    for (int p = 1; p <= 5; ++p) {
        m_dtl.setValue(pairField("StartTime", p), QVariant());
        m_dtl.setValue(pairField("EndTime", p), QVariant());
        m_dtl.setValue(pairField("Duration", p), QVariant());
        if (p > 1)
            m_dtl.setValue(pairHoursField(p), QVariant());
    }
    m_dtl.setValue(QStringLiteral("TotalHours"), QVariant());
    m_dtl.setValue(QStringLiteral("TotalDuration"), QVariant());
    m_hoursTyped = false;
}

void TTimeDM::setDtlValue(const QString &field, const QVariant &value)
{
    const QString f = field.toLower();
    if (f == QLatin1String("nohoursstr")) {
        const QString text = value.toString().trimmed();
        if (!text.isEmpty()) {
            double hours = 0;
            const int code = int(ClientsTbl.current().integer(QStringLiteral("RoundingFlag")));
            if (!ParseHours(text, code, &hours))
                throw AppError(invalidHoursMessage());
            if (!WithinLargestAmount(hours))
                throw MoneyRangeError();
            // Hours whose amounts cannot be held are refused here, where the
            // text is typed, not when they reach the time log.
            if (m_editor && m_editor->isEditing()) {
                Money probe;
                for (const char *rate : {"BillingRate", "EmpRate"})
                    if (!Money::fromDouble(hours * buf().real(QString::fromLatin1(rate)), &probe))
                        throw MoneyRangeError();
            }
            m_dtl.setValue(QStringLiteral("NoHours"), hours);
        }
        m_dtl.setValue(QStringLiteral("NoHoursStr"), value);
        m_hoursTyped = !text.isEmpty() && text != hoursText();
        return;
    }
    m_dtl.setValue(field, value);
    if (f == QLatin1String("cltid")) {
        m_dtl.setValue(QStringLiteral("JobID"), 0);
        if (JobsTbl.isOpen())
            restrictJobs(m_dtl.id(QStringLiteral("CltID")));
    } else if (f == QLatin1String("descr")) {
        if (m_inDescrChange)
            return;
        m_inDescrChange = true;
        QString text = m_dtl.text(QStringLiteral("Descr"));
        // A line break of any kind becomes ". ": the timer's description is
        // one line.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(". "));
        text.replace(QLatin1Char('\n'), QStringLiteral(". "));
        text.replace(QLatin1Char('\r'), QStringLiteral(". "));
        setDtlValue(QStringLiteral("Descr"), text);
        m_inDescrChange = false;
    } else if (const int pair = pairOf(field)) {
        onPairChange(pair);
    }
}

void TTimeDM::onPairChange(int pair)
{
    const QString startField = pairField("StartTime", pair);
    const QString endField = pairField("EndTime", pair);
    if (!isSetTime(m_dtl.value(startField)) || !isSetTime(m_dtl.value(endField))) {
        // A pair is what its two times say: without both it counts no time,
        // whatever it counted before one of them was emptied.
        if (!m_dtl.isNull(pairField("Duration", pair)) || !m_dtl.isNull(pairHoursField(pair))) {
            m_dtl.setValue(pairField("Duration", pair), QVariant());
            m_dtl.setValue(pairHoursField(pair), QVariant());
            SumStartStopTimes();
        }
        return;
    }
    const ElapsedTime el = ComputeElapsedTime(m_dtl.time(startField), m_dtl.time(endField));
    m_dtl.setValue(pairField("Duration", pair), el.duration);
    m_dtl.setValue(pairHoursField(pair), el.decimalHours);
    // Every pair keeps the end as it was counted (09:00 to 01:00 is stored
    // as 09:00 to 13:00); the pair then reads the same again.
    if (el.correctedEnd)
        setDtlValue(endField, *el.correctedEnd);
    SumStartStopTimes();
}

void TTimeDM::SumStartStopTimes()
{
    QList<PairHours> pairs;
    bool counted = false;
    for (int p = 1; p <= 5; ++p) {
        PairHours ph;
        if (!m_dtl.isNull(pairHoursField(p)))
            ph.hours = m_dtl.real(pairHoursField(p));
        if (!m_dtl.isNull(pairField("Duration", p)))
            ph.duration = m_dtl.time(pairField("Duration", p));
        counted = counted || ph.hours || ph.duration;
        pairs << ph;
    }
    // No pair counting any time leaves no total, as before any was typed.
    if (!counted) {
        m_dtl.setValue(QStringLiteral("TotalHours"), QVariant());
        m_dtl.setValue(QStringLiteral("TotalDuration"), QVariant());
        return;
    }
    const StartStopTotals t = ::SumStartStopTimes(pairs);
    m_dtl.setValue(QStringLiteral("TotalHours"), t.totalHours);
    m_dtl.setValue(QStringLiteral("TotalDuration"), t.totalDuration);
}

void TTimeDM::loadPairs()
{
    for (int p = 1; p <= 5; ++p) {
        setDtlValue(pairField("StartTime", p), value(pairField("StartTime", p)));
        setDtlValue(pairField("EndTime", p), value(pairField("EndTime", p)));
    }
}

void TTimeDM::loadStartStopTimes()
{
    loadPairs();
    // The hours as the log holds them stand for its pairs as they are:
    // opening a log works nothing out again.
    hoursWorkedOut();
}

void TTimeDM::storeStartStopTimes()
{
    for (int p = 1; p <= 5; ++p) {
        setValue(pairField("StartTime", p), m_dtl.value(pairField("StartTime", p)));
        setValue(pairField("EndTime", p), m_dtl.value(pairField("EndTime", p)));
    }
}

void TTimeDM::openStartStopTimes()
{
    m_startStopAtOpen = Record();
    for (const QString &f : startStopFields())
        m_startStopAtOpen.setValue(f, m_dtl.value(f));
    // A timer's run is on the log, not in the buffer, whose total stays
    // the timer's elapsed time until pairs of the user's replace it.
    if (editor().isEditing() && !holdsTimes(m_dtl) && holdsTimes(timeLog()))
        loadPairs();
    m_pairsShown = Record();
    for (int p = 1; p <= 5; ++p)
        for (const char *base : {"StartTime", "EndTime"})
            m_pairsShown.setValue(pairField(base, p), m_dtl.value(pairField(base, p)));
}

void TTimeDM::TakeStartStopTimes(std::optional<double> total)
{
    // OK on the pairs the dialog opened on is no change: hours, amount and
    // tax typed over them stay.
    if (!total || pairTimes(m_dtl) == pairTimes(m_pairsShown)) {
        // Put back without the pair rules: a pair emptied again must not
        // keep the duration its typed times gave it. The total stays what
        // the pairs give, so that rounding it again later gives the hours
        // the log holds now.
        for (const QString &f : startStopFields())
            m_dtl.setValue(f, m_startStopAtOpen.value(f));
        return;
    }
    const bool hadTimes = holdsTimes(timeLog());
    m_dtl.setValue(QStringLiteral("TotalHours"), *total);
    storeStartStopTimes();
    // Hours that came from times which now count none go with them: the
    // log is not billed for pairs it no longer holds, nor for a pair that
    // lacks one of its times.
    if (MinutesFromHours(*total) == 0 && (hadTimes || holdsTimes(m_dtl))) {
        const RoundedHours none = RoundWorkedMinutes(0, 0, 0);
        setRoundedHours(none.noHours, none.empNoHours);
        hoursWorkedOut();
        return;
    }
    ApplyHoursRounding();
}

void TTimeDM::setRoundedHours(double noHours, double empNoHours)
{
    // Storing hours runs their rules, which work the amount and the tax
    // out again: hours that come out as they stand are left alone, so
    // that an amount or tax typed over them stays.
    const auto store = [this](const QString &field, double hours) {
        if (buf().isNull(field) || buf().real(field) != hours)
            buf().setValue(field, hours);
    };
    store(QStringLiteral("NoHours"), noHours);
    store(QStringLiteral("EmpNoHours"), empNoHours);
    showHoursText();
}

QString TTimeDM::hoursText() const
{
    const Record &log = timeLog();
    return FormatHoursAt(log.real(QStringLiteral("NoHours")), log.real(QStringLiteral("BillingRate")),
                         log.money(QStringLiteral("BillingAmt")));
}

void TTimeDM::showHoursText()
{
    m_dtl.setValue(QStringLiteral("NoHoursStr"), hoursText());
    m_hoursTyped = false;
}

void TTimeDM::followHoursText()
{
    // An empty text (no hours yet) stays empty.
    if (!m_hoursTyped && !m_dtl.text(QStringLiteral("NoHoursStr")).trimmed().isEmpty())
        showHoursText();
}

QVariantList TTimeDM::hoursBasis() const
{
    const Record &log = timeLog();
    return {log.id(QStringLiteral("EmpID")), log.id(QStringLiteral("CltID")),
            log.integer(QStringLiteral("RoundingFlag")), log.integer(QStringLiteral("EmpRoundingFlag")),
            m_dtl.isNull(QStringLiteral("TotalHours")) ? QVariant() : QVariant(m_dtl.real(QStringLiteral("TotalHours")))};
}

void TTimeDM::hoursWorkedOut()
{
    m_hoursBasis = hoursBasis();
}

void TTimeDM::ApplyHoursRoundingOnChange()
{
    if (editor().isEditing() && hoursBasis() != m_hoursBasis)
        ApplyHoursRounding();
}

void TTimeDM::ApplyHoursRounding()
{
    if (!editor().isEditing())
        return;
    hoursWorkedOut();
    std::optional<double> total;
    if (!m_dtl.isNull(QStringLiteral("TotalHours")))
        total = m_dtl.real(QStringLiteral("TotalHours"));
    const int code = int(buf().integer(QStringLiteral("RoundingFlag")));
    const int empCode = int(buf().integer(QStringLiteral("EmpRoundingFlag")));
    std::optional<RoundedHours> r = ::ApplyHoursRounding(total, code, empCode);
    // A timer's minutes are rounded by the codes of whoever is chosen, in
    // whatever order: the same work bills the same.
    if (!r && !total && m_timerMinutes)
        r = RoundWorkedMinutes(*m_timerMinutes, code, empCode);
    if (r)
        setRoundedHours(r->noHours, r->empNoHours);
}

QStringList TTimeDM::ComputeTimeLogDurationFromTimer()
{
    const TimerDuration d = ::ComputeTimeLogDurationFromTimer(
        qint64(buf().real(QStringLiteral("Duration"))), int(buf().integer(QStringLiteral("RoundingFlag"))),
        int(buf().integer(QStringLiteral("EmpRoundingFlag"))));
    m_timerMinutes.reset();
    if (d.hoursSet) {
        m_dtl.setValue(QStringLiteral("TotalDuration"), d.totalDuration);
        setRoundedHours(d.hours.noHours, d.hours.empNoHours);
        m_timerMinutes = d.durationMinutes;
        hoursWorkedOut();
    }
    buf().setValue(QStringLiteral("Duration"), d.durationMinutes);
    if (TDebugDM *debug = TDebugDM::instance()) {
        for (const QString &line : d.debugLines)
            debug->AddDebugLine(line);
    }
    return d.debugLines;
}

void TTimeDM::UseHoursText()
{
    const QString text = m_dtl.text(QStringLiteral("NoHoursStr")).trimmed();
    if (!text.isEmpty() && text != hoursText()) {
        // Typed hours are the person's: no later pick rounds the timer's
        // minutes over them.
        m_timerMinutes.reset();
        buf().setValue(QStringLiteral("NoHours"), m_dtl.real(QStringLiteral("NoHours")));
    }
    showHoursText();
}

// ---- view state ----

void TTimeDM::setHdrValue(const QString &field, const QVariant &value)
{
    m_hdr.setValue(field, value);
    if (field.compare(QLatin1String("CltId"), Qt::CaseInsensitive) == 0 && JobsTbl.isOpen())
        restrictJobs(m_hdr.id(QStringLiteral("CltId")));
}

QStringList TTimeDM::FilterLines() const
{
    ViewFilter f{QStringLiteral("Employee"), QStringLiteral("EmpName"), QStringLiteral("Employee")};
    f.readFrom(m_hdr, QStringLiteral("EmpId"));
    return viewFilterLines(database(), f);
}

void TTimeDM::SelectFromHeader(const std::function<void()> &breathe)
{
    SelectTimeLogs(m_hdr.id(QStringLiteral("EmpId")), m_hdr.id(QStringLiteral("CltId")), m_hdr.id(QStringLiteral("JobId")),
                   m_hdr.date(QStringLiteral("FromDate")), m_hdr.date(QStringLiteral("ThruDate")),
                   m_hdr.flag(QStringLiteral("BilledOnly")), m_hdr.flag(QStringLiteral("UnbilledOnly")),
                   m_hdr.flag(QStringLiteral("IgnoreDates")), m_hdr.text(QStringLiteral("SortByStr")), breathe);
}

// ---- selection ----

namespace {
const char *const kSelectTimeLogs =
    "SELECT TimeLog.LogDate, TimeLog.ID, TimeLog.CltId, Clients.CltName, TimeLog.JobId, Jobs.JobName, "
    "TimeLog.EmpId, Employee.EmpName, Employee.Initials, TimeLog.TaskId, TimeLog.Descr, "
    "TimeLog.StartTime, TimeLog.EndTime, TimeLog.StartTime2, TimeLog.EndTime2, TimeLog.StartTime3, "
    "TimeLog.EndTime3, TimeLog.StartTime4, TimeLog.EndTime4, TimeLog.StartTime5, TimeLog.EndTime5, "
    "TimeLog.NoHoursBilled, TimeLog.RateBilled, TimeLog.AmtBilled, TimeLog.NonHourly, TimeLog.Billed, "
    "TimeLog.InvId, TimeLog.BillingCurrencyId, TimeLog.BillingExchangeRate, "
    "TaskCode.ID AS TaskCodeId, TaskCode.Descr AS TaskCodeDescr, Invoices.InvNo AS InvoiceInvNo "
    "FROM TimeLog LEFT JOIN Clients ON TimeLog.CltId = Clients.ID "
    "LEFT JOIN Jobs ON TimeLog.JobId = Jobs.Id "
    "LEFT JOIN Employee ON TimeLog.EmpId = Employee.Id "
    "LEFT JOIN TaskCode ON TimeLog.TaskId = TaskCode.ID "
    "LEFT JOIN Invoices ON TimeLog.InvId = Invoices.ID ";

QStringList timeMemFields()
{
    QStringList f{"Id", "LogDate", "CltId", "CltName", "JobId", "JobName", "EmpId", "EmpName", "Initials", "TaskId",
                  "TaskDescr", "Descr", "NoHoursBilled", "RateBilled", "AmtBilled", "NonHourly", "Billed",
                  "CvtAmtBilled", "CvtRateBilled", "CurrencySymbol", "AmtBilledStr", "InvId", "InvNo"};
    for (int p = 1; p <= 5; ++p)
        f << pairField("StartTime", p) << pairField("EndTime", p);
    for (int p = 1; p <= 5; ++p)
        f << pairField("StartEndDescr", p);
    return f;
}

// The text read for each id: names repeat on every row of their client,
// project or employee, and are read and kept once (one copy shared by all
// their rows).
struct NameCache
{
    qint64 id = -1;
    const QString *last = nullptr;
    QHash<qint64, QString> texts;
    const QString &get(qint64 forId, const std::function<QString()> &read)
    {
        if (!last || forId != id) {
            id = forId;
            auto it = texts.constFind(forId);
            if (it == texts.cend())
                it = texts.insert(forId, read());
            last = &*it;
        }
        return *last;
    }
};
} // namespace

void TTimeDM::SelectTimeLogs(int empId, int cltId, int jobId, const QDate &fromDate, const QDate &thruDate,
                             bool billedOnly, bool unbilledOnly, bool ignoreDates, const QString &sortFields,
                             const std::function<void()> &breathe)
{
    // The rows held so far go first: a year read again is not held twice.
    m_timeMem = db::MemTable();
    m_selection = Selection();
    const QStringList fields = timeMemFields();
    db::MemTable selected(fields);

    ClearWhereClause();
    if (empId > 0)
        AddWhereParam(QStringLiteral("TimeLog.EmpId"), QStringLiteral("="), empId);
    if (cltId > 0)
        AddWhereParam(QStringLiteral("TimeLog.CltId"), QStringLiteral("="), cltId);
    if (jobId > 0)
        AddWhereParam(QStringLiteral("TimeLog.JobId"), QStringLiteral("="), jobId);
    if (!ignoreDates) {
        AddWhereParam(QStringLiteral("TimeLog.LogDate"), QStringLiteral(">="), db::dateText(fromDate));
        AddWhereParam(QStringLiteral("TimeLog.LogDate"), QStringLiteral("<="), db::dateText(thruDate));
    }
    // A time log whose Billed was never set is unbilled.
    if (unbilledOnly)
        AddWhereCondition(QStringLiteral("COALESCE(TimeLog.Billed, 0)"), QStringLiteral("="), QStringLiteral("0"));
    if (billedOnly)
        AddWhereCondition(QStringLiteral("COALESCE(TimeLog.Billed, 0)"), QStringLiteral("<>"), QStringLiteral("0"));

    // The rows are read in date and id order, which the dates' index gives
    // as it is, and sorted here by the fields asked for: a stable sort, so
    // that rows alike in those go by date and id. The database would sort
    // a year of rows first, before it gave the first one.
    db::SortKeys keys;
    for (const QString &k : sortFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys.append({k.trimmed()});
    const QString where = WhereClause;
    const QVariantList params = WhereParams;
    // Counted first (from the dates' index alone), the rows' columns are
    // made to their size once instead of growing, copied, as they come;
    // with room for the logs saved while the view is open, which would
    // otherwise copy every column whole at the first.
    const int count = database().scalar(QStringLiteral("SELECT COUNT(*) FROM TimeLog") + where, params).toInt();
    selected.reserve(count + count / 100 + 256);
    readTimeLogs(selected, where, params, QStringLiteral("TimeLog.LogDate, TimeLog.ID"), breathe);
    if (!keys.isEmpty() && selected.count() > 1)
        selected.sort(keys, breathe);
    // A log saved while the rows are shown takes its place among them.
    selected.keepOrderApart();
    m_timeMem = std::move(selected);
    keys.append({QStringLiteral("LogDate")});
    keys.append({QStringLiteral("Id")});
    m_selection = {true, where, params, keys};
}

void TTimeDM::ReleaseTimeMem()
{
    m_timeMem = db::MemTable();
    m_selection = Selection();
}

TTimeDM::RowMove TTimeDM::ReselectTimeLog(int id)
{
    RowMove move;
    if (!m_selection.made)
        return move;
    db::MemTable read(timeMemFields());
    readTimeLogs(read,
                 m_selection.where + (m_selection.where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
                     + QStringLiteral("TimeLog.ID = ? "),
                 m_selection.params + QVariantList{id}, QStringLiteral("TimeLog.ID"), {});
    const int idField = m_timeMem.fieldIndex(QStringLiteral("Id"));
    move.removed = m_timeMem.findInteger(idField, id);
    if (move.removed >= 0)
        move.was = m_timeMem.at(move.removed).toRecord();
    if (read.isEmpty()) {
        if (move.removed >= 0)
            m_timeMem.remove(move.removed);
        return move;
    }
    const Record log = read.at(0).toRecord();
    QVariantList key;
    for (const db::SortKey &k : std::as_const(m_selection.keys))
        key << log.value(k.field);
    // Where it stood, when it still sorts there (a description or hours
    // changed): the row is changed where it lies.
    if (move.removed >= 0) {
        const int at = move.removed;
        const db::SortKeys &keys = m_selection.keys;
        const bool afterPrevious = at == 0 || db::compareRecords(m_timeMem.at(at - 1).toRecord(), log, keys) < 0;
        const bool beforeNext =
            at + 1 >= m_timeMem.count() || db::compareRecords(log, m_timeMem.at(at + 1).toRecord(), keys) < 0;
        if (afterPrevious && beforeNext) {
            m_timeMem.update(at, log);
            move.inserted = at;
            return move;
        }
        m_timeMem.remove(at);
    }
    move.inserted = m_timeMem.lowerBound(m_selection.keys, key);
    m_timeMem.insert(move.inserted, log);
    return move;
}

void TTimeDM::RewriteAmountTexts()
{
    const int cvt = m_timeMem.fieldIndex(QStringLiteral("CvtAmtBilled"));
    const int text = m_timeMem.fieldIndex(QStringLiteral("AmtBilledStr"));
    QHash<qint64, QString> texts;
    for (int row = 0; row < m_timeMem.count(); ++row) {
        const Money amount = m_timeMem.moneyAt(row, cvt);
        auto it = texts.constFind(amount.raw());
        if (it == texts.cend())
            it = texts.insert(amount.raw(), m_ctx.amountText(amount));
        m_timeMem.setText(row, text, *it);
    }
}

void TTimeDM::readTimeLogs(db::MemTable &into, const QString &where, const QVariantList &params, const QString &order,
                           const std::function<void()> &breathe)
{
    SqlText = QString::fromLatin1(kSelectTimeLogs) + where + QStringLiteral(" ORDER BY ") + order + QLatin1Char(';');
    db::Cursor q(database(), SqlText, params);
    db::MemTable &t = into;
    // Each row goes straight into the table's columns, typed; a year is
    // over a hundred thousand rows.
    const auto out = [&t](const char *name) { return t.fieldIndex(QString::fromLatin1(name)); };
    const auto in = [&q](const char *name) { return q.columnOf(QString::fromLatin1(name)); };
    // Fields copied as they are, query column -> TimeMem field.
    const std::pair<int, int> copied[] = {
        {in("ID"), out("Id")}, {in("LogDate"), out("LogDate")}, {in("CltId"), out("CltId")},
        {in("JobId"), out("JobId")}, {in("EmpId"), out("EmpId")}, {in("TaskId"), out("TaskId")},
        {in("InvId"), out("InvId")}};
    const int qCltId = in("CltId"), qJobId = in("JobId"), qEmpId = in("EmpId");
    const int qCltName = in("CltName"), qJobName = in("JobName"), qEmpName = in("EmpName"), qInitials = in("Initials");
    const int oCltName = out("CltName"), oJobName = out("JobName"), oEmpName = out("EmpName"), oInitials = out("Initials");
    const int qTaskId = in("TaskId"), qTaskCodeId = in("TaskCodeId"), qTaskDescr = in("TaskCodeDescr");
    const int qDescr = in("Descr"), qHours = in("NoHoursBilled"), qRate = in("RateBilled"), qAmt = in("AmtBilled");
    const int qNonHourly = in("NonHourly"), qBilled = in("Billed"), qCurrency = in("BillingCurrencyId");
    const int qExchange = in("BillingExchangeRate"), qInvNo = in("InvoiceInvNo");
    const int oTaskDescr = out("TaskDescr"), oDescr = out("Descr"), oHours = out("NoHoursBilled");
    const int oRate = out("RateBilled"), oAmt = out("AmtBilled"), oNonHourly = out("NonHourly");
    const int oBilled = out("Billed"), oCvt = out("CvtAmtBilled"), oCvtRate = out("CvtRateBilled");
    const int oSymbol = out("CurrencySymbol");
    const int oAmtStr = out("AmtBilledStr"), oInvNo = out("InvNo");
    int qStart[5], qEnd[5], oStart[5], oEnd[5], oText[5];
    for (int p = 0; p < 5; ++p) {
        qStart[p] = q.columnOf(pairField("StartTime", p + 1));
        qEnd[p] = q.columnOf(pairField("EndTime", p + 1));
        oStart[p] = t.fieldIndex(pairField("StartTime", p + 1));
        oEnd[p] = t.fieldIndex(pairField("EndTime", p + 1));
        oText[p] = t.fieldIndex(pairField("StartEndDescr", p + 1));
    }
    const auto time = [](const QVariant &v) {
        return v.isNull() ? QTime() : QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss"));
    };
    const QString notAssigned = QStringLiteral("TASK NOT ASSIGNED");
    NameCache cltNames, jobNames, empNames, initials, taskNames;

    // Amounts repeat (hours times a few rates): each is written out once.
    QHash<qint64, QString> amountTexts;
    int sinceBreath = 0;
    while (q.next()) {
        if (breathe && ++sinceBreath == 1000) {
            sinceBreath = 0;
            breathe();
        }
        const int row = t.appendRow();
        for (const auto &[from, to] : copied)
            q.copyTo(t, row, to, from);
        t.setText(row, oCltName, cltNames.get(q.integer(qCltId), [&] { return q.text(qCltName); }));
        t.setText(row, oJobName, jobNames.get(q.integer(qJobId), [&] { return q.text(qJobName); }));
        t.setText(row, oEmpName, empNames.get(q.integer(qEmpId), [&] { return q.text(qEmpName); }));
        t.setText(row, oInitials, initials.get(q.integer(qEmpId), [&] { return q.text(qInitials); }));
        if (q.integer(qTaskId) > 0)
            t.setText(row, oTaskDescr, taskNames.get(q.integer(qTaskId), [&] {
                return q.isNull(qTaskCodeId) ? notAssigned : q.text(qTaskDescr);
            }));
        else
            t.setText(row, oTaskDescr, QString());
        t.setReal(row, oHours, q.real(qHours));
        t.setReal(row, oRate, q.real(qRate));
        const Money amtBilled = Money::fromRaw(q.integer(qAmt));
        t.setInteger(row, oAmt, amtBilled.raw());
        t.setValue(row, oNonHourly, int(q.integer(qNonHourly) != 0));
        const bool billed = q.integer(qBilled) != 0;
        t.setValue(row, oBilled, int(billed));

        const ConvertedAmount c = m_ctx.convertAmount(amtBilled, billed, q.real(qExchange),
                                                      int(q.integer(qCurrency)), ConvertUnbilledAt::CurrentRate);
        t.setInteger(row, oCvt, c.amount.raw());
        // The rate in the base currency too, so that a printed row's hours,
        // rate and amount are all in the currency its totals add up in.
        t.setReal(row, oCvtRate, q.real(qRate) * c.rate);
        t.setText(row, oSymbol, c.symbol);
        auto text = amountTexts.constFind(c.amount.raw());
        if (text == amountTexts.cend())
            text = amountTexts.insert(c.amount.raw(), m_ctx.amountText(c.amount));
        t.setText(row, oAmtStr, *text);
        t.setInteger(row, oInvNo, billed ? q.integer(qInvNo) : 0);

        QString startStopLines;
        for (int p = 0; p < 5; ++p) {
            if (q.isNull(qStart[p]) && q.isNull(qEnd[p])) {
                t.setText(row, oText[p], QString());
                continue;
            }
            q.copyTo(t, row, oStart[p], qStart[p]);
            q.copyTo(t, row, oEnd[p], qEnd[p]);
            const QString text = StartEndText(time(q.value(qStart[p])), time(q.value(qEnd[p])));
            t.setText(row, oText[p], text);
            if (m_ctx.trackStartStopTimes && !text.isEmpty())
                startStopLines += QStringLiteral("\r\n") + text;
        }
        if (startStopLines.isEmpty())
            q.copyTextTo(t, row, oDescr, qDescr);
        else
            t.setText(row, oDescr, q.text(qDescr) + startStopLines);
    }
}
