#include "billing/InvoiceDM.h"
#include "platform/core/Money.h"

#include "platform/core/Formats.h"
#include "billing/HoldableTotals.h"
#include "billing/InvoiceCodes.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/RecordLock.h"
#include "platform/db/RowEditor.h"
#include "platform/db/RowUpdates.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace invoicecodes;

namespace {

const QString kPostError = QStringLiteral("An error occurred posting New Invoice.");
const QString kRatesChangedText =
    QStringLiteral("The currencies or exchange rates were changed after this invoice's lines were loaded. Nothing "
                   "was posted.");

const QString kTooLargeText =
    QStringLiteral("Its amounts are too large: with the invoices already recorded, the company's totals could no "
                   "longer be worked out. Nothing was posted. Check the amounts of its time logs and expenses.");

// Raised inside the posting when it must stop for a reason the user can act
// on: a line billed, changed or deleted by someone else after it was loaded
// (the user is told which line), or an invoice number past the highest.
class PostingRefused : public AppError
{
public:
    using AppError::AppError;
};

// Bills the lines of one table: the rows' own billed values, and the
// invoice's number, date and currency shared by all of them.
class LineBiller
{
public:
    LineBiller(db::Database &db, QString table, QString quantityField, int invId, const QVariant &billedOn,
               int currencyId, double rate)
        : m_db(db), m_table(std::move(table)), m_quantityField(std::move(quantityField)),
          m_shared{invId, billedOn, currencyId, rate}
    {
    }

    // Told the ids of the lines once they are written.
    void onWritten(std::function<void(const QList<qint64> &)> written) { m_written = std::move(written); }

    void bill(const db::Row &line)
    {
        if (!m_update) {
            using db::ColType;
            m_update = std::make_unique<db::RowUpdates>(
                m_db, m_table, QStringLiteral("ID"),
                QList<db::RowUpdates::Column>{{QStringLiteral("Descr"), ColType::Memo},
                                              {m_quantityField, ColType::Float},
                                              {QStringLiteral("BillingRate"), ColType::Float},
                                              {QStringLiteral("RateBilled"), ColType::Float},
                                              {QStringLiteral("BillingAmt"), ColType::Money},
                                              {QStringLiteral("AmtBilled"), ColType::Money},
                                              {QStringLiteral("TaxRateBilled"), ColType::Float},
                                              {QStringLiteral("BillingTaxAmt"), ColType::Money},
                                              {QStringLiteral("TaxAmtBilled"), ColType::Money}},
                QStringLiteral("InvID = ?, DateBilled = ?, Billed = 1, BillingCurrencyId = ?, BillingExchangeRate = ?"),
                m_shared);
            if (m_written)
                m_update->onWritten(m_written);
            // The lines' fields by position, found once.
            const db::MemTable &t = line.table();
            for (const QString &f : {QStringLiteral("Descr"), m_quantityField, QStringLiteral("BillingRate"),
                                     QStringLiteral("RateBilled"), QStringLiteral("BillingAmt"),
                                     QStringLiteral("AmtBilled"), QStringLiteral("TaxRateBilled"),
                                     QStringLiteral("BillingTaxAmt"), QStringLiteral("TaxAmtBilled"), QStringLiteral("ID")})
                m_at << t.fieldIndex(f);
        }
        // Each value goes to the statement as it lies in the line, typed; a
        // field the lines lack reads as NULL, as a record's would (0 for a
        // number).
        db::RowUpdates &u = *m_update;
        if (m_at[0] < 0 || line.isNull(m_at[0]))
            u.setNull(0);
        else
            u.setText(0, line.text(m_at[0]));
        for (int k : {1, 2, 3, 6})
            u.setReal(k, m_at[k] < 0 ? 0.0 : line.real(m_at[k]));
        const auto amount = [&](int k) { return m_at[k] < 0 ? Money() : line.money(m_at[k]); };
        u.setMoney(4, amount(4));
        u.setMoney(5, RoundCurrency(amount(5)));
        u.setMoney(7, amount(7));
        u.setMoney(8, RoundCurrency(amount(8)));
        u.addRow(m_at[9] < 0 ? 0 : int(line.integer(m_at[9])));
    }

    // Writes the lines still waiting.
    void finish()
    {
        if (m_update)
            m_update->flush();
    }

private:
    db::Database &m_db;
    QString m_table;
    QString m_quantityField;
    QVariantList m_shared;
    std::unique_ptr<db::RowUpdates> m_update;
    std::function<void(const QList<qint64> &)> m_written;
    QVector<int> m_at;
};

// What is stored of a line now: how it stands beside the row as loaded, and
// whether (and on which invoice) it is billed.
enum StoredColumn { StoredBilled, StoredInvId };

// Bills one line, which must still be stored (`now`) as it was read (when
// the line was loaded from the table). Anything else stops the posting: a
// line billed meanwhile would be billed twice, a line changed meanwhile
// would lose the other user's change under the loaded values, and a line
// gone would leave the invoice's totals over lines it no longer has.
void billLine(db::Database &db, LineBiller &biller, const QString &table, const db::Row &line, int id,
              const db::StoredRow *now, const QString &dateField)
{
    // The user is told which line, not only that posting failed.
    const auto refuse = [&](const QString &what) {
        throw StaleRowsError(kPostError + QLatin1Char('\n')
                             + QStringLiteral("%1 has been %2.").arg(BilledLineName(table, id, line.date(dateField)), what));
    };
    if (!now)
        refuse(QStringLiteral("deleted meanwhile"));
    if (db::flagOf(now->values.at(StoredBilled))) {
        const int otherNo =
            db.scalar(QStringLiteral("SELECT InvNo FROM Invoices WHERE ID = ?"), {now->values.at(StoredInvId)}).toInt();
        refuse(QStringLiteral("billed meanwhile%1")
                   .arg(otherNo > 0 ? QStringLiteral(" on invoice %1").arg(otherNo) : QString()));
    }
    if (now->standing == db::RowStanding::Changed)
        refuse(QStringLiteral("changed meanwhile"));
    biller.bill(line);
}

// What is stored now of one table's selected lines, each as billLine checks
// it: read back under the write lock, or, when nothing at all was written
// since the lines were read, the rows as read themselves, which then stand
// for the rows now without a copy of each.
class StoredLines
{
public:
    // Read back (or as read, through `asRead`, when `rows` was not read).
    explicit StoredLines(QHash<qint64, db::StoredRow> rows) : m_rows(std::move(rows)) {}
    explicit StoredLines(const QHash<int, Record> *asRead) : m_asRead(asRead)
    {
        if (m_asRead && !m_asRead->isEmpty()) {
            // The rows of one table were read by one statement: one field list.
            const Record &any = *m_asRead->cbegin();
            m_billedAt = any.indexOf(QStringLiteral("Billed"));
            m_invIdAt = any.indexOf(QStringLiteral("InvID"));
        }
        m_now.values = {QVariant(), QVariant()};
    }

    // Null for a line gone; valid until the next call.
    const db::StoredRow *find(qint64 id)
    {
        if (!m_asRead) {
            const auto it = m_rows.constFind(id);
            return it == m_rows.constEnd() ? nullptr : &*it;
        }
        const auto it = m_asRead->constFind(int(id));
        if (it == m_asRead->constEnd())
            return nullptr;
        m_now.values[StoredBilled] = m_billedAt < 0 ? QVariant() : it->value(m_billedAt);
        m_now.values[StoredInvId] = m_invIdAt < 0 ? QVariant() : it->value(m_invIdAt);
        return &m_now;
    }

private:
    QHash<qint64, db::StoredRow> m_rows;
    const QHash<int, Record> *m_asRead = nullptr;
    int m_billedAt = -1;
    int m_invIdAt = -1;
    db::StoredRow m_now;
};

// The fields a posting reads of every line, found once by name: a thousand
// lines would otherwise look each name up again per line.
struct LineFields
{
    explicit LineFields(const db::MemTable &t, const char *jobField)
        : selected(t.fieldIndex(QStringLiteral("Selected"))), id(t.fieldIndex(QStringLiteral("ID"))),
          jobId(t.fieldIndex(QString::fromLatin1(jobField))), amtBilled(t.fieldIndex(QStringLiteral("AmtBilled"))),
          taxAmtBilled(t.fieldIndex(QStringLiteral("TaxAmtBilled")))
    {
    }
    // A field the lines lack reads as NULL, as a record's would.
    static bool flag(const db::Row &r, int at) { return at >= 0 && r.flag(at); }
    static qint64 integer(const db::Row &r, int at) { return at < 0 ? 0 : r.integer(at); }
    static Money amount(const db::Row &r, int at) { return at < 0 ? Money() : r.money(at); }
    int selected, id, jobId, amtBilled, taxAmtBilled;
};

} // namespace

QString TInvoiceDM::nothingToInvoiceMessage()
{
    return QStringLiteral("There is nothing to Invoice for this Client.");
}

int TInvoiceDM::PostInvoice(int invoiceType)
{
    // An invoice of no line would only use up a number and write an empty
    // invoice and its activity: refused before anything is taken.
    const auto anySelected = [](const db::MemTable &lines) {
        const int selected = lines.fieldIndex(QStringLiteral("Selected"));
        return selected >= 0
            && std::any_of(lines.begin(), lines.end(), [&](const db::Row &r) { return r.flag(selected); });
    };
    if (!anySelected(InvTimeLogMem) && !anySelected(InvExpensesMem))
        throw RefusedError(nothingToInvoiceMessage());

    db::Database &db = database();
    const int cltId = InvHdrMem.id(QStringLiteral("CltId"));
    // The lines were converted at the rates of their loading: an invoice at
    // other rates would not add up. ReloadStaleLines converts them again.
    bool ratesChanged = false;
    try {
        ratesChanged = !ratesChangedSinceLoaded().isEmpty();
    } catch (const KorvelError &) {
        // The posting's first look: a server away then is the posting's failure.
        throwWriteFailure(kPostError);
    }
    if (ratesChanged)
        throw StaleRowsError(kPostError + QLatin1Char('\n') + kRatesChangedText);

    m_ctx.AddDebugLine(QStringLiteral("Locate Currency"));
    // The currency the lines were converted into, which the check above
    // found to be the client's still; the client's as stored when its lines
    // were left unconverted (an inactive client).
    const auto storedCurrency = [&db, cltId] {
        const auto client = db.queryOne(QStringLiteral("SELECT DefaultCurrencyId FROM Clients WHERE ID = ?"), {cltId});
        return client ? client->id(QStringLiteral("DefaultCurrencyId")) : 0;
    };
    bool converted = false;
    int currencyId = loadedClientCurrency(InvTimeLogMem.isEmpty() ? m_expenseLoad : m_timeLoad, cltId, &converted);
    if (!converted)
        currencyId = storedCurrency();
    const BillingCurrency *currency = m_ctx.findCurrency(currencyId);
    const double rate = currency ? currency->exchangeRate : 1.0;
    m_ctx.AddDebugLine(QStringLiteral("CurrencyId=%1").arg(currencyId));
    m_ctx.AddDebugLine(QStringLiteral("Exchange Rate=") + QString::number(rate, 'f', 8));

    const QDate invDate = InvHdrMem.date(QStringLiteral("InvDate"));
    const QDate dueDate = InvHdrMem.isNull(QStringLiteral("DueDate")) ? db::zeroDate()
                                                                       : InvHdrMem.date(QStringLiteral("DueDate"));
    // The selected lines of each table, by key.
    const auto isEmployee = [](const db::Row &r) {
        return r.id(QStringLiteral("TypeExpense")) == RecordEmployeeExpense;
    };
    struct Lines
    {
        QString table;
        QString dateField;
        QList<qint64> ids;
    };
    Lines lines[] = {{QStringLiteral("TimeLog"), QStringLiteral("LogDate"), {}},
                     {QStringLiteral("Expenses"), QStringLiteral("ExpDate"), {}},
                     {QStringLiteral("VenExps"), QStringLiteral("ExpDate"), {}}};
    const LineFields timeFields(InvTimeLogMem, "JobID");
    const LineFields expenseFields(InvExpensesMem, "JobId");
    for (const db::Row &r : InvTimeLogMem)
        if (LineFields::flag(r, timeFields.selected))
            lines[0].ids << LineFields::integer(r, timeFields.id);
    for (const db::Row &r : InvExpensesMem)
        if (LineFields::flag(r, expenseFields.selected))
            lines[isEmployee(r) ? 1 : 2].ids << LineFields::integer(r, expenseFields.id);

    // Each line's record lock, held until the posting ends: a line open in
    // an editor is not billed from under it, and no editor opens one while
    // it is billed. Taken before the write transaction, so that waiting for
    // an editor keeps no other writer waiting.
    std::vector<db::RecordLock> lineLocks;
    try {
        for (const Lines &l : lines) {
            lineLocks.push_back(db::RecordLock::rows(db, l.table, l.ids, [&](qint64 id) {
                const Record *asRead = lineAsRead(l.table, int(id));
                return kPostError + QLatin1Char('\n')
                    + QStringLiteral("%1 is being edited by another user.")
                          .arg(BilledLineName(l.table, id, asRead ? asRead->date(l.dateField) : QDate()));
            }));
        }
    } catch (const LockError &e) {
        throw OtherUserError(e.message());
    } catch (...) {
        throwWriteFailure(kPostError);
    }

    int invNo = 0;
    int invId = 0;
    int storedType = 0;
    try {
        m_ctx.AddDebugLine(QStringLiteral("Start Transaction"));
        db::Transaction tx(db);
        holdabletotals::InvoiceWrites totals(db);
        // Given another currency since the check above, the client would
        // get an invoice in the one its lines are not in.
        if (storedCurrency() != currencyId)
            throw StaleRowsError(kPostError + QLatin1Char('\n') + kRatesChangedText);
        // Asked before this posting writes anything of its own.
        bool unwritten[std::size(lines)];
        for (std::size_t i = 0; i < std::size(lines); ++i)
            unwritten[i] = unwrittenSinceRead(lines[i].table);

        const auto nums = db.queryOne(QStringLiteral("SELECT ID, NextInvNo FROM NextNums ORDER BY ID LIMIT 1"));
        // Counted in 64 bits: a last number at the top of the range must not
        // wrap round to a negative invoice number.
        // A last number below 0, from before the numbering dialog refused
        // one, starts the numbers at 1: an invoice number is never below 1.
        qint64 next = std::max<qint64>(nums ? nums->integer(QStringLiteral("NextInvNo")) : 0, 0) + 1;
        // A last number set below numbers already used goes on from there,
        // past every number an invoice holds: two invoices never share one.
        if (next <= MaxInvoiceNumber
            && db.scalar(QStringLiteral("SELECT count(*) FROM Invoices WHERE InvNo = ?"), {next}).toInt() > 0)
            next = db.scalar(QStringLiteral("SELECT min(I.InvNo) FROM Invoices I WHERE I.InvNo >= ? AND NOT EXISTS "
                                            "(SELECT 1 FROM Invoices J WHERE J.InvNo = CAST(I.InvNo AS BIGINT) + 1)"),
                             {next})
                       .toLongLong()
                   + 1;
        if (next > MaxInvoiceNumber)
            throw PostingRefused(kPostError + QLatin1Char('\n') + InvoiceNumberTooLargeMessage(next));
        invNo = int(next);
        if (nums)
            db.exec(QStringLiteral("UPDATE NextNums SET NextInvNo = ? WHERE ID = ?"),
                    {invNo, nums->id(QStringLiteral("ID"))});
        else
            db.exec(QStringLiteral("INSERT INTO NextNums (NextInvNo) VALUES (?)"), {invNo});
        m_ctx.AddDebugLine(QStringLiteral("Invoice=%1").arg(invNo));

        m_ctx.AddDebugLine(QStringLiteral("Invoices Append"));
        if (invoiceType != 9 && invoiceType != 10) {
            Money timeAmt, timeTax, expAmt, expTax;
            // Summed as each line is stored (rounded), so that the invoice
            // is always exactly its lines.
            for (const db::Row &r : InvTimeLogMem)
                if (LineFields::flag(r, timeFields.selected)) {
                    timeAmt += RoundCurrency(LineFields::amount(r, timeFields.amtBilled));
                    timeTax += RoundCurrency(LineFields::amount(r, timeFields.taxAmtBilled));
                }
            for (const db::Row &r : InvExpensesMem)
                if (LineFields::flag(r, expenseFields.selected)) {
                    expAmt += RoundCurrency(LineFields::amount(r, expenseFields.amtBilled));
                    expTax += RoundCurrency(LineFields::amount(r, expenseFields.taxAmtBilled));
                }
            InvHdrMem.setValue(QStringLiteral("AmtBilled"), money(timeAmt));
            InvHdrMem.setValue(QStringLiteral("TaxAmtBilled"), money(timeTax));
            InvHdrMem.setValue(QStringLiteral("ExpAmtBilled"), money(expAmt));
            InvHdrMem.setValue(QStringLiteral("ExpTaxAmtBilled"), money(expTax));
        }
        const Money timeAmt = RoundCurrency(InvHdrMem.money(QStringLiteral("AmtBilled")));
        const Money timeTax = RoundCurrency(InvHdrMem.money(QStringLiteral("TaxAmtBilled")));
        const Money expAmt = RoundCurrency(InvHdrMem.money(QStringLiteral("ExpAmtBilled")));
        const Money expTax = RoundCurrency(InvHdrMem.money(QStringLiteral("ExpTaxAmtBilled")));
        const Money total = RoundCurrency(timeAmt + timeTax + expAmt + expTax);

        Record inv;
        inv.setValue("InvNo", invNo);
        inv.setValue("InvDate", invDate);
        inv.setValue("InvoiceTermsPhrase1", InvHdrMem.text(QStringLiteral("InvoiceTermsPhrase1")).left(75));
        inv.setValue("InvoiceTermsPhrase2", InvHdrMem.text(QStringLiteral("InvoiceTermsPhrase2")).left(75));
        inv.setValue("CltId", cltId);
        inv.setValue("JobId", IsOneProjectType(invoiceType) ? InvHdrMem.id(QStringLiteral("JobId")) : 0);
        inv.setValue("TypeInvoice", StoredInvoiceType(invoiceType, !timeTax.isZero()));
        inv.setValue("TimeLogAmt", money(timeAmt));
        inv.setValue("TimeLogTaxAmt", money(timeTax));
        inv.setValue("ExpensesAmt", money(expAmt));
        inv.setValue("ExpensesTaxAmt", money(expTax));
        inv.setValue("InvAmt", money(RoundCurrency(timeAmt + expAmt)));
        inv.setValue("DepositAmt", money(Money()));
        inv.setValue("TaxAmt", money(RoundCurrency(timeTax + expTax)));
        inv.setValue("Balance", money(total));
        inv.setValue("Voided", false);
        inv.setValue("InvCmts", InvHdrMem.value(QStringLiteral("InvComments")));
        inv.setValue("CurrencyId", currencyId);
        inv.setValue("ExchangeRate", rate);
        inv.setValue("InvTypeId", InvHdrMem.id(QStringLiteral("InvTypesId")));
        inv.setValue("DueDate", dueDate);
        invId = int(db.insert(QStringLiteral("Invoices"), inv));
        storedType = inv.id(QStringLiteral("TypeInvoice"));
        m_ctx.AddDebugLine(QStringLiteral("Invoices Posted"));

        if ((invoiceType == 20 || invoiceType == 21) && !InvCmtsMem.isEmpty())
            for (const db::Row &c : InvCmtsMem)
                if (c.flag(QStringLiteral("Selected")))
                    db.exec(QStringLiteral("INSERT INTO InvCmts (InvId, JobId, Comments) VALUES (?, ?, ?)"),
                            {invId, c.id(QStringLiteral("JobId")), c.value(QStringLiteral("Comments"))});

        const QString docNo = DocumentNumber(invNo);
        Record item;
        item.setValue("CltID", cltId);
        item.setValue("TransDate", invDate);
        item.setValue("DueDate", dueDate);
        item.setValue("TypeTrans", TransInvoice);
        item.setValue("DocNo", docNo);
        item.setValue("ApplyToNo", docNo);
        item.setValue("ApplyToID", invId);
        item.setValue("ApplyToType", ApplyToInvoice);
        item.setValue("Amt", money(total));
        item.setValue("CashAmt", money(Money()));
        item.setValue("DiscAmt", money(Money()));
        item.setValue("AdjAmt", money(Money()));
        item.setValue("CurrencyId", currencyId);
        item.setValue("ExchangeRate", rate);
        // Decided on what this invoice actually owes: lines ticked off or
        // restored after loading leave the header's totals behind.
        if (!total.isZero()) {
            m_ctx.AddDebugLine(QStringLiteral("A/R Open Append"));
            Record open = item;
            open.setValue("Balance", money(total));
            db.insert(QStringLiteral("ArOpen"), open);
            m_ctx.AddDebugLine(QStringLiteral("A/R Open Posted"));
        }
        m_ctx.AddDebugLine(QStringLiteral("A/R Acty Append"));
        db.insert(QStringLiteral("ArActy"), item);
        m_ctx.AddDebugLine(QStringLiteral("A/R Acty Posted"));
        // The invoice's amounts join the company's totals: refused here, before
        // any line is billed, when those could no longer be held.
        totals.require();

        QSet<int> jobs;
        // The selected lines as stored now, under the write lock: read back
        // in a few statements and compared with the rows as loaded, unless
        // nothing was written anywhere since they were loaded.
        const auto storedNow = [&](int i) {
            const Lines &l = lines[i];
            if (unwritten[i]) {
                const auto asRead = m_linesAsRead.constFind(l.table);
                if (asRead != m_linesAsRead.constEnd()
                    && std::all_of(l.ids.cbegin(), l.ids.cend(), [&](qint64 id) { return asRead->contains(int(id)); }))
                    return StoredLines(&*asRead);
            }
            return StoredLines(storedLines(l.table, l.ids, false));
        };
        StoredLines timeLogs = storedNow(0);
        StoredLines employeeExpenses = storedNow(1);
        StoredLines vendorExpenses = storedNow(2);
        // Each line's debug lines are made only while the log keeps them.
        const bool logging = m_ctx.DebugLogging();
        const QVariant billedOn = db::dateText(invDate);
        LineBiller timeBiller(db, QStringLiteral("TimeLog"), QStringLiteral("NoHoursBilled"), invId, billedOn,
                              currencyId, rate);
        LineBiller employeeBiller(db, QStringLiteral("Expenses"), QStringLiteral("NoUnitsBilled"), invId, billedOn,
                                  currencyId, rate);
        LineBiller vendorBiller(db, QStringLiteral("VenExps"), QStringLiteral("NoUnitsBilled"), invId, billedOn,
                                currencyId, rate);
        // A line is posted once its row is written: on a server that is
        // with the few hundred lines its statement carries.
        if (logging)
            timeBiller.onWritten([&](const QList<qint64> &ids) {
                for (qint64 id : ids)
                    m_ctx.AddDebugLine(QStringLiteral("Posted: %1").arg(id));
            });
        if (!InvTimeLogMem.isEmpty()) {
            m_ctx.AddDebugLine(QStringLiteral("Updating Time Logs"));
            const QString timeTable = QStringLiteral("TimeLog");
            const QString timeDate = QStringLiteral("LogDate");
            for (const db::Row &r : InvTimeLogMem) {
                if (!LineFields::flag(r, timeFields.selected))
                    continue;
                const int id = int(LineFields::integer(r, timeFields.id));
                if (logging)
                    m_ctx.AddDebugLine(QStringLiteral("Updating: %1").arg(id));
                billLine(db, timeBiller, timeTable, r, id, timeLogs.find(id), timeDate);
                const int job = int(LineFields::integer(r, timeFields.jobId));
                if (job > 0)
                    jobs.insert(job);
            }
            timeBiller.finish();
            m_ctx.AddDebugLine(QStringLiteral("Done Updating Time Logs"));
        }
        if (!InvExpensesMem.isEmpty()) {
            m_ctx.AddDebugLine(QStringLiteral("Updating Expenses"));
            for (const db::Row &r : InvExpensesMem) {
                if (!LineFields::flag(r, expenseFields.selected))
                    continue;
                const int id = int(LineFields::integer(r, expenseFields.id));
                const bool employee = isEmployee(r);
                if (logging)
                    m_ctx.AddDebugLine((employee ? QStringLiteral("Updating Employee Expense: %1")
                                                 : QStringLiteral("Updating Vendor Expense: %1"))
                                           .arg(id));
                billLine(db, employee ? employeeBiller : vendorBiller,
                         employee ? QStringLiteral("Expenses") : QStringLiteral("VenExps"), r, id,
                         (employee ? employeeExpenses : vendorExpenses).find(id), QStringLiteral("ExpDate"));
                const int job = int(LineFields::integer(r, expenseFields.jobId));
                if (job > 0)
                    jobs.insert(job);
            }
            employeeBiller.finish();
            vendorBiller.finish();
            m_ctx.AddDebugLine(QStringLiteral("Done Updating Expenses"));
        }
        if (CloseJobs) {
            QList<int> ids = jobs.values();
            std::sort(ids.begin(), ids.end());
            for (int job : ids)
                db.exec(QStringLiteral("UPDATE Jobs SET Closed = 1 WHERE ID = ?"), {job});
        }
        tx.commit();
    } catch (const MoneySumRangeError &) {
        throw RefusedError(kPostError + QLatin1Char('\n') + kTooLargeText);
    } catch (...) {
        throwWriteFailure(kPostError);
    }
    m_postedInvNo = invNo;
    m_postedType = storedType;
    if (InvHdrMem.id(QStringLiteral("CltId")) > 0)
        loadJobs(InvHdrMem.id(QStringLiteral("CltId")));
    return invId;
}
