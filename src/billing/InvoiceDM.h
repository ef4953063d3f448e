#pragma once

#include "billing/BillingContext.h"
#include "platform/core/Money.h"
#include "platform/db/ChangeMark.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/MemTable.h"

#include <QDate>
#include <QPair>
#include <QSet>
#include <QStringList>

namespace db { class Database; class FolderDatabase; struct StoredRow; }
class TKVAcctDM;

// The making of one invoice: its header, the client's unbilled time logs and
// expenses converted into the client's currency, the selection list of the
// invoice wizard, the work detail and project comments, the posting of the
// invoice, and the repair of lost open items. Each screen that needs one
// makes its own.
class TInvoiceDM
{
public:
    TInvoiceDM(db::FolderDatabase &companyDb, BillingContext context);
    // On the open company, with the steps going to the run's debug log.
    explicit TInvoiceDM(TKVAcctDM &kvacct);
    TInvoiceDM(const TInvoiceDM &) = delete;
    TInvoiceDM &operator=(const TInvoiceDM &) = delete;

    BillingContext &context() { return m_ctx; }
    db::Database &database() const;

    // Set from the wizard's "Close Projects once Invoiced"; read by posting.
    bool CloseJobs = false;
    // The answers of CheckSelectedJobs.
    bool NoJobSelected = false;
    int SelectedJobCount = 0;

    // The header of the invoice being built: one row, always in edit state.
    // Storing CltId narrows JobsTbl to that client's projects.
    db::EditBuffer InvHdrMem;
    // Starts a new header row: every amount 0, the zero date as due date.
    void NewInvoiceHeader();

    // The edit mask of a date field of the header (FromDate, ThruDate,
    // InvDate, DueDate, CutoffDate) or of the lines (LogDate, ExpDate): fitted
    // to the regional date format with the date-mask preference, else none.
    QString editMask(const QString &dateField) const;

    db::MemTable InvTimeLogMem;
    db::MemTable InvExpensesMem;
    db::MemTable SelInvMem;
    db::MemTable WorkDtlMem;
    db::MemTable InvCmtsMem;
    // Active clients by name; the header client's projects by name.
    db::MemTable ClientsTbl;
    db::MemTable JobsTbl;
    // Employees by name (ID, Initials, EmpName), for the creation screens.
    db::MemTable EmployeeTbl;
    void refreshClients();
    void OpenEmployees();

    // A client id above 0 loads that client's lines, 0 or less every
    // client's; a project id above 0 only that project's lines, 0 all of
    // them, below 0 only the lines without a project; a null (or invalid)
    // cutoff means no cutoff, otherwise lines dated after it are skipped.
    void LoadUnbilledTimeLogs(int cltId, int jobId, const QDate &cutoff, bool sortByTask);
    // Adds to the totals that LoadUnbilledTimeLogs left in the header.
    void LoadUnbilledExpenses(int cltId, int jobId, const QDate &cutoff);

    // Overrides on a line: storing NoHoursBilled / NoUnitsBilled or
    // RateBilled extends the amount and its tax again, storing
    // TaxRateBilled the tax; any other field is stored as given.
    void SetTimeLogField(int row, const QString &field, const QVariant &value);
    void SetExpenseField(int row, const QString &field, const QVariant &value);

    void BuildSelectionList(int cltId, const QDate &cutoff);
    void CheckSelectedJobs();
    void BuildWorkDetail(int cltId, bool selectedOnly, const QDate &cutoff, bool sortByTask);
    // Puts the work detail in task order (by date within a task) or in date order.
    void SortWorkDetail(bool sortByTask);
    void BuildJobComments();

    // Posts the invoice in one transaction; invoiceType is the plain code of
    // the creating screen (1, 3, 20, 22, 23; 9 keeps the header amounts).
    // Returns the new invoice's id. Raises AppError "An error occurred
    // posting New Invoice." and leaves the tables as before on any failure,
    // with the line named when someone else billed, changed or deleted it
    // since it was loaded.
    // StaleRowsError names such a line, or says that the currencies or
    // exchange rates (or the client's currency) changed after the lines were
    // converted, so that the invoice is always in the one currency its lines
    // are in; ReloadStaleLines then lets the invoice go on. With no line
    // selected it writes nothing at all and raises RefusedError with
    // nothingToInvoiceMessage().
    int PostInvoice(int invoiceType);
    static QString nothingToInvoiceMessage();
    // What ReloadStaleLines found: one sentence per line that was not as
    // loaded, and the lines (TypeExpense or RecordTimeLog, id) it shows
    // afresh.
    struct StaleLines
    {
        QStringList said;
        QSet<QPair<int, int>> reloaded;
    };
    // After a refused posting: every loaded line compared with its row as
    // stored now. A line deleted or billed by someone else leaves the
    // invoice, and so does one changed so that it no longer belongs to it; a
    // line changed meanwhile is loaded again as it is stored and keeps only
    // whether it was selected; the other lines keep what was entered on
    // them. New lines of others are not added. The header stays as it was
    // (posting totals the lines itself).
    // When the currencies or exchange rates changed since the lines were
    // loaded, or a client of the lines was given another currency, every
    // line is converted again into its client's currency at the current
    // rates, keeping whether it was selected and every figure entered over
    // its loaded one (the amount and tax follow those as an override makes
    // them), and the first sentences say what changed.
    StaleLines ReloadStaleLines();
    // The number the last PostInvoice gave, and the TypeInvoice it stored.
    int postedInvoiceNo() const { return m_postedInvNo; }
    int postedInvoiceType() const { return m_postedType; }

    // The terms phrases of a new invoice: the client's own, unless both are
    // null, then the company's from Defaults (left as they are when Defaults
    // has no row).
    void SetTermsPhrases(int cltId);
    // The comments a new invoice starts with: the client's, then the
    // project's (jobId above 0) and the company's, each one that is not blank
    // after a blank line when something came before it.
    QString InvoiceCommentsFor(int cltId, int jobId, const QString &companyComments);
    // Gives a line back its loaded values and description; the quantity and
    // rate are stored first, so the override events run on the way.
    void RestoreTimeLogLine(int row);
    void RestoreExpenseLine(int row);
    // The header totals follow an override of one line.
    void AddToHeaderTotals(Money amtChange, Money taxChange);
    // The currency the client is billed in, or none (unknown client or
    // currency, or multi-currency off).
    const BillingCurrency *ClientBillingCurrency(int cltId) const;
    // The names the creation screens show.
    QString ClientName(int cltId);
    QString ProjectName(int jobId);

    // Gives back the open item of every invoice of an active client that
    // still owes money and has none.
    void FixInvoiceOpenItems();

    struct LineAmounts
    {
        double rate = 0.0;
        Money amt;
        Money tax;
        // What the amount and the tax are worked out from: the hours or
        // units, and the tax rate in percent.
        double quantity = 0.0;
        double taxRate = 0.0;
    };
    // A line's rate, amount and tax in the client's currency, at the cached
    // rates: the rate to the ten-thousandth money is kept to, and the
    // amount worked out from it (quantity x rate, and the tax rate's share
    // of that), so that the converted line multiplies out as the line did.
    // An amount or tax that was not worked out so (typed over) is converted
    // as it stands. Unconverted when multi-currency is off, the currencies
    // are the same, or either currency (or a non-zero client rate) is
    // unknown.
    LineAmounts ConvertToClientCurrency(const LineAmounts &line, int lineCurrencyId, int clientCurrencyId,
                                        bool clientKnown) const;
    // The same on any company's currencies (the unbilled-work summary).
    static LineAmounts ConvertLine(const BillingContext &ctx, const LineAmounts &line, int lineCurrencyId,
                                   int clientCurrencyId, bool clientKnown);

private:
    // Whether a line's date falls after the cutoff date (none: never).
    static bool afterCutoff(const QDate &date, const QDate &cutoff);
    void InvHdrMemCltIdChange();
    void loadJobs(int cltId);
    void setHeaderMoney(const QString &field, Money value);
    QString jobName(int jobId, bool *found);
    // The currency each active client (cltId above 0: that one) is billed
    // in, as stored now; ClientsTbl follows it.
    QHash<int, int> clientCurrenciesNow(int cltId);
    int selectionRowOf(int cltKey, int jobId) const;

    // Each loaded line's row as it was read, by table and id: posting bills a
    // line only while its row still holds exactly that.
    QHash<QString, QHash<int, Record>> m_linesAsRead;
    // Where the data stood as each table's lines were read.
    QHash<QString, db::ChangeMark> m_linesReadAt;
    // What the lines were last loaded with, so that they can be read again.
    struct LoadArgs
    {
        int cltId = 0;
        int jobId = 0;
        QDate cutoff;
        bool sortByTask = false;
        // The currency each active client was billed in as the lines were
        // read: what they were converted into.
        QHash<int, int> clientCurrencies;
    };
    LoadArgs m_timeLoad;
    LoadArgs m_expenseLoad;
    // The currency a client's lines of one load were converted into (known:
    // it was an active client then).
    static int loadedClientCurrency(const LoadArgs &load, int cltId, bool *known);
    // The rates each kind of line was converted at.
    BillingContext::Rates m_timeRates;
    BillingContext::Rates m_expenseRates;
    // What changed in the currencies since the loaded lines were converted
    // (the settings followed first), a client of the lines now billed in
    // another currency included; empty when nothing did.
    QStringList ratesChangedSinceLoaded();
    QStringList clientCurrenciesChangedSinceLoaded() const;
    // Puts what was entered on a line converted at former rates (`was`)
    // over the same line loaded again at row `row`.
    void carryEntries(db::MemTable &mem, int row, const db::Row &was, bool time);
    const Record *lineAsRead(const QString &table, int id) const;
    // The lines of `table` with these ids as stored now, by id, holding
    // Billed and InvID: each compared with its row as read. With
    // `unwrittenSinceRead` (nothing at all was written since the lines were
    // read) they are the rows as read, without reading them again.
    QHash<qint64, db::StoredRow> storedLines(const QString &table, const QList<qint64> &ids,
                                             bool unwrittenSinceRead) const;
    bool unwrittenSinceRead(const QString &table) const;

    db::FolderDatabase &m_companyDb;
    BillingContext m_ctx;
    int m_postedInvNo = 0;
    int m_postedType = 0;
    QHash<int, QString> m_jobNames;
    bool m_jobNamesLoaded = false;
};
