#pragma once

#include "platform/db/MemTable.h"
#include "platform/db/Record.h"
#include "platform/db/TablesMark.h"
#include "setup/FieldInfo.h"
#include "time/AcctContext.h"
#include "time/BillableRow.h"
#include "time/MasterList.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class TKVAcctDM;
namespace db { class Database; class FolderDatabase; class RowEditor; class EditBuffer; }

// The time-log data module: the rules by which a time log gets its rates,
// tax, rounding codes, currencies and amounts as its employee, client,
// project, task and hours are chosen; its save with the billed and paid
// copies; its delete; and the selection of the time logs of a view.
// Each screen makes its own instance.
class TTimeDM : public QObject
{
    Q_OBJECT
public:
    TTimeDM(db::FolderDatabase &companyDb, AcctContext context, QObject *parent = nullptr);
    // On the open company of the start-up data module, with what it holds
    // of the company now.
    explicit TTimeDM(TKVAcctDM &acct, QObject *parent = nullptr);
    ~TTimeDM() override;

    AcctContext &context() { return m_ctx; }
    db::Database &database() const;

    // The fields as the screens show them, with their formats, widths and
    // edit masks: the time log (every column but OriginalID), the view state,
    // the edit buffer and the selected rows.
    FieldList TimeLogTblFields;
    FieldList TimeHdrMemFields;
    FieldList TimeDtlMemFields;
    FieldList TimeMemFields;
    // Dates are typed through a mask that fits the regional date format when
    // the date-mask preference asks for it, else with their separators.
    void DataModuleCreate();

    // Selection lists, the source of the defaults. Storing an id through
    // setValue moves the matching list to that id first; an id the list
    // does not offer (an inactive employee) takes its defaults from the row.
    MasterList EmployeeTbl{QStringLiteral("Employee"), QStringLiteral("EmpName")};
    MasterList ClientsTbl{QStringLiteral("Clients"), QStringLiteral("CltName")};
    MasterList JobsTbl{QStringLiteral("Jobs"), QStringLiteral("JobName")};
    MasterList TaskCodesTbl{QStringLiteral("TaskCode"), QStringLiteral("Descr")};
    void openEmployees(bool activeOnly);
    void openClients(); // active clients only
    void openTaskCodes();
    // The projects of a client: its open ones, or all of them (an existing
    // time log shows its closed project).
    void restrictJobs(int cltId, bool includeClosed = false);
    void openMasters(bool activeEmployeesOnly = true);

    // ---- the time log being entered or edited ----
    enum class State { Browse, Insert, Edit };
    State state() const;
    // A new row with Billed, Paid, NonBillable and DontShowOnInvoice false
    // (the row counts as changed), and no start/stop pairs in the buffer: a
    // total of an earlier log of the same editor never replaces its hours.
    void newTimeLog();
    // Locks and reads the row; false when it does not exist. LockError when
    // another editor holds it.
    bool editTimeLog(int id);
    // An opened row's empty Billed and Paid flags read as false from here
    // on and are stored so with it; no change of the user's, they leave
    // the row unmodified.
    void settleEmptyFlags();
    void cancelTimeLog();
    bool isModified() const;
    const Record &timeLog() const;
    QVariant value(const QString &field) const;
    // Stores a value and runs the field's rules, depth first.
    void setValue(const QString &field, const QVariant &value);
    // Stores the row with its billed and paid copies; returns its id.
    // StaleRowsError(changedByOtherMessage()) when another user changed or
    // deleted it meanwhile: nothing is stored, and ReloadTimeLog lets the
    // edit go on.
    int SaveTimeLog();
    // The last save's writes, for the open views to put the log in place
    // (TEnterTimeLogsForm::ShowTimeLog).
    db::WriteSpan lastSave() const;
    // After that refusal: the time log as it is stored now with what was
    // typed since it was opened put back over it where the log still lets
    // it change (a log billed meanwhile keeps only the description typed
    // here); a time log deleted meanwhile becomes a new one with the values
    // as they stand. Returns the message to show: that another user changed
    // the log, and what was loaded again for the edit to go on.
    QString ReloadTimeLog();
    // Whether the editor may still change `field` of the log as it stands:
    // a billed log takes a new description only, a paid one keeps its
    // employee, date, client, project, task and times.
    bool canChange(const QString &field) const;
    // Deletes the row; an id already gone is no error. A log billed by then
    // is kept: RefusedError(billedMessage()); so is one open in another
    // user's editor: RefusedError(beingEditedMessage()). Returns its writes.
    db::WriteSpan DeleteTimeLog(int id, const QString &empName);

    // ---- the edit buffer: hours text, start/stop pairs, timer picks ----
    const Record &timeDtl() const { return m_dtl; }
    QVariant dtlValue(const QString &field) const { return m_dtl.value(field); }
    // Stores a buffer value and runs its rule; a NoHoursStr that is no valid
    // hours text is refused with AppError("Invalid Entry for Hours"), one
    // whose amounts at the log's rates cannot be held with MoneyRangeError.
    void setDtlValue(const QString &field, const QVariant &value);
    void clearDtl();
    // The log's ten start and end times into the buffer's pairs (which work
    // out their durations and totals), and back. Loading them works no hours
    // out: the log's hours stand for its pairs as they are.
    void loadStartStopTimes();
    void storeStartStopTimes();
    // The start/stop dialog opens on the buffer's pairs: they are kept as
    // they are now, for a Cancel to put back. Times the log carries that
    // the buffer lacks (a timer's run) become its pairs first, so the dialog
    // shows what the log will be saved with.
    void openStartStopTimes();
    // What the start/stop dialog leaves, the one place its outcome is taken:
    // after OK with pairs other than it opened on, `total` (the total it
    // shows), the log takes the buffer's times and its hours follow them,
    // the total rounded by the log's codes, or no hours at all once its
    // pairs, as they were or as they are now, hold times of which none
    // counts (emptied, or a pair without its other time). After Cancel (no
    // total), and after OK on the pairs it opened on, the pairs, their
    // durations and totals are put back as they were when it opened, and
    // the log, its times, hours and amounts stay as they are: a later
    // change of client, employee or rounding code rounds the same total
    // again.
    void TakeStartStopTimes(std::optional<double> total);

    // The hours worked out again from the start/stop total by the log's two
    // rounding codes, or from the stopped timer's minutes the log was made
    // from while no hours were typed over them (nothing without either). Hours that come out as the
    // log holds them are not stored again, so an amount or tax typed over
    // them stays.
    void ApplyHoursRounding();
    // Leaving the employee or the client list: ApplyHoursRounding only when
    // the employee, the client, a rounding code or the start/stop total
    // changed since the hours were last worked out or the log was opened.
    // A list opened and left without a new pick, or a focus passing through
    // it, leaves the hours, amount and tax as they stand, typed or not.
    void ApplyHoursRoundingOnChange();
    // The log's Duration holds a stopped timer's seconds: its hours follow
    // and Duration becomes whole minutes. Its steps go to the debug log; they
    // are returned as well.
    QStringList ComputeTimeLogDurationFromTimer();
    // Leaving the timer dialog's hours text: the hours it reads become the
    // log's (the amounts and the employee's hours follow), unless it is the
    // text the hours show, which leaves them as they are (a minute stays
    // 1/60 h, not the 0.0167 it shows), as does an empty text. The text then
    // shows the hours.
    void UseHoursText();
    // The log's billing hours as it shows them beside its rate and amount:
    // with the decimals at which they multiply out (FormatHoursAt). The
    // hours text shown follows them while nothing is typed into it.
    QString hoursText() const;
    void SumStartStopTimes();

    // ---- the view's filter and sort state ----
    const Record &timeHdr() const { return m_hdr; }
    QVariant hdrValue(const QString &field) const { return m_hdr.value(field); }
    void setHdrValue(const QString &field, const QVariant &value);
    // The lines of the view's filter text for the view state: the names
    // are read by id as the text is made, not from lists read up front.
    QStringList FilterLines() const;

    // ---- selection ----
    // Ids of 0 or less do not restrict; sortFields are TimeMem field names
    // separated by ";". `breathe`, when given, is called every thousand
    // rows read, so that a view reading many keeps its window painting.
    void SelectTimeLogs(int empId, int cltId, int jobId, const QDate &fromDate, const QDate &thruDate,
                        bool billedOnly, bool unbilledOnly, bool ignoreDates, const QString &sortFields,
                        const std::function<void()> &breathe = {});
    // SelectTimeLogs with the view state.
    void SelectFromHeader(const std::function<void()> &breathe = {});
    // The selected rows, sorted; the views and the time-log reports read it.
    const db::MemTable &TimeMem() const { return m_timeMem; }
    // Lets the selected rows go (a view about to read others).
    void ReleaseTimeMem();

    // One time log saved or deleted since the rows were selected, put
    // right among them without reading the others again: read as the
    // last selection would read it now, it takes its sorted place, or
    // leaves the rows when it is gone or no longer one the selection
    // takes (its dates, filter or billed state). `removed` is the row it
    // held before (-1: none), `was` that row as it was held, `inserted` the
    // row it holds now (-1: none).
    struct RowMove
    {
        int removed = -1;
        int inserted = -1;
        Record was;
        bool any() const { return removed >= 0 || inserted >= 0; }
    };
    RowMove ReselectTimeLog(int id);
    // The amounts' texts of the selected rows written anew in the context
    // now in force (the base currency's template changed, the figures
    // not): nothing is read.
    void RewriteAmountTexts();

    static QString changedByOtherMessage();
    static QString deleteFailedMessage(const QString &empName);
    static QString billedMessage();
    static QString beingEditedMessage();
    static QString invalidHoursMessage();

private:
    void makeFields();
    db::RowEditor &editor();
    db::EditBuffer &buf();
    void registerHandlers();
    void onEmpIdChange();
    void onCltIdChange();
    void onJobIdChange();
    void onTaskIdChange();
    void onNoHoursChange();
    void onBillingRateChange();
    void onEmpNoHoursChange();
    void onPairChange(int pair);
    void applyCurrency(const QString &idField, const QString &rateField, int defaultCurrencyId);
    void setMoney(const QString &field, Money amount);
    void setRoundedHours(double noHours, double empNoHours);
    // The hours text as the hours show, and again after each change of
    // hours, rate or amount, unless the user typed a text of his own.
    void showHoursText();
    void followHoursText();
    Record masterRow(MasterList &list, int id);
    // The tax rate the settings give the log's client now: the company's
    // for a taxable client, none for another; nothing without a client.
    std::optional<double> clientsTaxRate(const AcctContext &ctx) const;

    db::FolderDatabase &m_companyDb;
    AcctContext m_ctx;
    std::unique_ptr<db::RowEditor> m_editor;
    Record m_dtl;
    Record m_hdr;
    db::MemTable m_timeMem;
    // What the last selection asked: its conditions and their values, and
    // the keys its rows are sorted by (ending in the date and the id).
    struct Selection
    {
        bool made = false;
        QString where;
        QVariantList params;
        db::SortKeys keys;
    };
    Selection m_selection;
    // Appends the rows of the time-log statement with `where` to `into`.
    void readTimeLogs(db::MemTable &into, const QString &where, const QVariantList &params, const QString &order,
                      const std::function<void()> &breathe);
    bool m_inDescrChange = false;
    billable::GivenTaxRate m_taxRate;
    billable::TaxAmount m_taxAmount;
    bool m_hoursTyped = false; // the hours text is one the user typed
    Record m_startStopAtOpen;  // the pairs as the start/stop dialog found them
    Record m_pairsShown;       // the ten times the start/stop dialog opened on
    // What the hours were last worked out from (or the log opened with):
    // employee, client, the two rounding codes and the start/stop total.
    QVariantList hoursBasis() const;
    void hoursWorkedOut();
    QVariantList m_hoursBasis;
    // The whole minutes of the stopped timer the log's hours come from,
    // until hours are typed over them: a client or employee chosen in the
    // dialog rounds them by its code, as one chosen before Start would.
    std::optional<int> m_timerMinutes;
    // The log's times into the buffer's pairs, nothing worked out.
    void loadPairs();
};
