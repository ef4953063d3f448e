// Fills a new company data folder with years of made-up but plausible work,
// for timing queries on a company of realistic size. The tables are created by
// the program's own TCreateDM; rows go in through the company database's
// connection with statements prepared once and committed in large batches.

#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/core/Money.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// splitmix64/xorshift: the same seed gives the same company on every
// platform, which std::uniform_*_distribution does not promise.
class Rng
{
public:
    // The seed is multiplied and offset once to form the starting state; next() depends on nothing
    // else, so equal seeds give equal sequences.
    explicit Rng(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    quint64 next()
    {
        // Each call advances the state by a fixed step, wrapping modulo 2 to the 64th, then
        // scrambles a copy of it through two xor-shift-multiply rounds and a final xor-shift; the
        // state itself only ever moves by that step.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 <= n < bound
    int below(int bound) { return bound <= 1 ? 0 : int(next() % quint64(bound)); }
    // Both ends are included: between(1, 6) is 1 + below(6), so 1 to 6. When hi < lo, below gets a
    // bound of 1 or less and lo is returned.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The top 53 bits of next(), divided by 2 to the 53rd, give a double in [0, 1) in which every
    // value is exactly representable.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Because unit() stays below 1, chance(0) is always false and chance(1) always true.
    bool chance(double p) { return unit() < p; }
    // A uniformly chosen element. The vector must not be empty.
    template <typename T> const T &pick(const QVector<T> &v) { return v.at(below(int(v.size()))); }

private:
    quint64 m_state;
};

// Picks an index with probability proportional to its weight.
class WeightedPick
{
public:
    // Empties both lists together. buildPickers refills the employee and client pickers this way
    // at the start of every month.
    void clear() { m_cumulative.clear(); m_items.clear(); }
    // Stores the running total of the weights beside the item: weights 10, 10 and 3 give totals
    // 10, 20 and 23. Weights must be positive so that the totals rise and upper_bound below can
    // work on them.
    void add(int item, double weight)
    {
        m_cumulative.append((m_cumulative.isEmpty() ? 0.0 : m_cumulative.last()) + weight);
        m_items.append(item);
    }
    bool isEmpty() const { return m_items.isEmpty(); }
    // Precondition: at least one item, since last() of an empty list is undefined. buildPickers
    // adds a fallback item so that its pickers are never empty.
    int pick(Rng &rng) const
    {
        // r falls in [0, total). upper_bound finds the first running total above r, so with totals
        // 10, 20 and 23 an r of 15.2 picks the second item and an r of 21 picks the third.
        const double r = rng.unit() * m_cumulative.last();
        const auto it = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), r);
        // The clamp keeps the index in range should floating-point rounding put r at or beyond the
        // last total.
        return m_items.at(std::min<qsizetype>(it - m_cumulative.begin(), m_items.size() - 1));
    }

private:
    // Parallel to m_items: entry k is the sum of the weights of items 0 to k.
    QVector<double> m_cumulative;
    QVector<int> m_items;
};

// An INSERT over a table's registry columns, prepared once on the company
// connection and run for every row with freshly bound values. It binds
// through SQLite itself: Qt's per-call placeholder bookkeeping would cost more
// than the insert.
class RowWriter
{
public:
    // The column list comes from the company schema's definition of the table. Every registered
    // column is in the INSERT, and m_values holds one slot per column.
    RowWriter(db::Database &database, const QString &table)
        : m_table(companySchema().require(table)), m_sqlite(database.sqliteHandle())
    {
        const QStringList names = m_table.columnNames();
        // exec binds slot i to parameter i + 1, which relies on the statement's parameters
        // following the order of the names.
        const QByteArray sql = db::insertStatement(m_table.name, Record(names)).toUtf8();
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times. A
        // missing handle or a failed prepare throws with SQLite's message, so every writer that
        // exists holds a statement.
        if (!m_sqlite || sqlite3_prepare_v3(m_sqlite, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                            &m_stmt, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("Could not prepare the insert into %1: %2").arg(m_table.name, lastError()));
        // One value slot per column, each starting as Null.
        m_values.resize(names.size());
    }
    // Finalizing releases the prepared statement. The writers are locals in the generator's
    // methods, so each statement is gone when its method returns. Copying is deleted so that two
    // writers never finalize the same statement.
    ~RowWriter() { sqlite3_finalize(m_stmt); }
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // Position of a column, looked up once by the caller; a name missing from
    // the registry stops the generator rather than writing the wrong column.
    int column(const QString &name) const
    {
        // A negative index means the registry has no such column. It throws before any row is
        // written, because callers look up all their columns first.
        const int i = m_table.columnIndex(name);
        if (i < 0)
            throw DbError(QStringLiteral("%1 has no column %2").arg(m_table.name, name));
        return i;
    }

    // Resets every slot to Null before a row is filled, so a column the caller does not set goes
    // in as NULL rather than as the previous row's value. Old text stays in s but is not bound.
    void clear()
    {
        for (Value &v : m_values)
            v.kind = Value::Null;
    }
    // Ints widen to qint64, so every integer binds as a 64-bit integer.
    void set(int col, int v) { set(col, qint64(v)); }
    void set(int col, qint64 v) { m_values[col].kind = Value::Int; m_values[col].i = v; }
    void set(int col, double v) { m_values[col].kind = Value::Real; m_values[col].d = v; }
    void set(int col, const QString &v) { m_values[col].kind = Value::Text; m_values[col].s = v; }
    // Stored forms: money as ten-thousandths, flags as 0/1.
    void setMoney(int col, Money m) { set(col, m.raw()); }
    // Flags are stored as the integers 1 and 0.
    void setFlag(int col, bool b) { set(col, qint64(b ? 1 : 0)); }

    // Runs the insert once with the current slots and returns SQLite's rowid of the new row. The
    // generator keeps that rowid as the row's id.
    qint64 exec()
    {
        // Reset readies the statement for another step. Its bindings would survive the reset, but
        // every parameter is rebound below anyway.
        sqlite3_reset(m_stmt);
        for (int i = 0; i < m_values.size(); ++i) {
            const Value &v = m_values.at(i);
            switch (v.kind) {
            case Value::Null: sqlite3_bind_null(m_stmt, i + 1); break;
            case Value::Int: sqlite3_bind_int64(m_stmt, i + 1, v.i); break;
            case Value::Real: sqlite3_bind_double(m_stmt, i + 1, v.d); break;
            case Value::Text:
                // The text is bound as UTF-16, with its length in bytes, under SQLITE_STATIC, so
                // SQLite reads the QString's buffer without copying it. That buffer lives in
                // m_values until the slot is set again, which happens only after the step.
                sqlite3_bind_text16(m_stmt, i + 1, v.s.utf16(), int(v.s.size() * sizeof(char16_t)), SQLITE_STATIC);
                break;
            }
        }
        // Any result other than SQLITE_DONE, such as a constraint failure, stops the generator
        // with SQLite's message.
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            throw DbError(QStringLiteral("Could not insert into %1: %2").arg(m_table.name, lastError()));
        return sqlite3_last_insert_rowid(m_sqlite);
    }

private:
    // One bound value: kind selects which of i, d or s is used, and the other members are ignored.
    struct Value
    {
        enum Kind { Null, Int, Real, Text } kind = Null;
        qint64 i = 0;
        double d = 0;
        QString s;
    };
    QString lastError() const
    {
        return m_sqlite ? QString::fromUtf8(sqlite3_errmsg(m_sqlite)) : QStringLiteral("no SQLite connection");
    }

    // A reference into the schema registry, so the registry's table definition must outlive the
    // writer.
    const db::TableDef &m_table;
    // The company connection's raw handle. The writer does not own it and does not close it.
    sqlite3 *m_sqlite = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QVector<Value> m_values;
};

// Command-line settings. The defaults here match the defaults parseOptions gives its options.
struct Options
{
    QString folder;
    // The total number of time logs, spread over every weekday of the span by dayCounts.
    qint64 timeLogs = 1000000;
    int years = 10;
    int employees = 50;
    int clients = 500;
    // Expenses per time log: 0.03 gives about three expenses per hundred logs.
    double expenseRatio = 0.03;
    quint64 seed = 20240501;
    QDate endDate;
    // A transaction is committed once at least this many items and invoices have gone into it,
    // checked only between months.
    int batchRows = 100000;
    bool replace = false;
};

// The generator's in-memory copy of an employee row. id is the row's rowid.
struct Employee
{
    int id = 0;
    // Both dates are checked by activeOn, with both ends included.
    QDate hired, left; // left invalid while still employed
    double hourlyRate = 0;
    int roundingFlag = 4;
};

struct Job
{
    int id = 0;
    QDate start;
    // The project's own rate, written as the project's BillingRate.
    double billingRate = 0; // 0: the client's rate applies
};

struct Client
{
    int id = 0;
    QDate since, until; // until invalid while still a client
    // The client's relative share of work in the monthly client picker.
    double weight = 1;
    double billingRate = 0;
    int roundingFlag = 4;
    bool taxable = false;
    // pickJob and the Closed flag both rely on this order.
    QVector<Job> jobs; // by start date
};

struct TaskCode
{
    int id = 0;
    // The travel and senior-review codes carry such a rate.
    double rate = 0; // above 0 wins over client and project rates
    QVector<QString> phrases;
};

struct ExpCode
{
    int id = 0;
    // In ten-thousandths: 5500 is 0.55 per unit.
    qint64 rateRaw = 0; // Money raw per unit; 0: the amount is typed, one unit
    int unitsMin = 1, unitsMax = 1;
    QString descr;
};

// One billable item before it is written: a time log or an employee expense.
struct Item
{
    bool isExpense = false;
    QDate date;
    // emp, clt and code are indexes into m_emps, m_clients and m_tasks or m_expCodes, not rowids.
    // job indexes the client's jobs, with -1 meaning no project.
    int emp = 0, clt = 0, job = 0, code = 0;
    int quarters = 0;     // time: hours in quarter hours
    int units = 0;        // expense: units
    double rate = 0;      // billing rate (time) or per-unit rate (expense)
    // amount and tax are what the client is billed; empAmount is what the employee earns for the
    // same work.
    Money amount, tax, empAmount;
    double empRate = 0;
    // Points into a task's phrases or an expense code's descr. Neither list changes after it is
    // made, so the pointer stays valid while the item is written.
    const QString *descr = nullptr;
    int invoice = -1;     // index into the month's invoices, -1 unbilled
    // For unbilled items only: Billed and InvID are left NULL instead of false and 0.
    bool billedNull = false;
};

// One client's invoice for a month. clt is the client's rowid, and id is set by writeInvoices when
// the row is written.
struct Invoice
{
    int clt = 0;
    QDate date;
    Money timeAmt, timeTax, expAmt, expTax;
    qint64 id = 0;
};

// Written as the tax rate on rows of taxable clients and as 0 on the others.
const double kTaxRate = 6.5; // percent, for taxable clients

Money taxOf(Money amount, bool taxable)
{
    // A non-taxable client pays no tax: the result is a zero Money.
    if (!taxable)
        return Money();
    // 6.5 % of an amount in ten-thousandths, to whole cents, halves away from zero.
    const qint64 scaled = amount.raw() * 65;  // ten-thousandths * 1000
    const qint64 cents = (scaled + (scaled >= 0 ? 500000 : -500000)) / 1000000;
    return Money::fromRaw(cents * 100);
}

// Rate in whole cents times hours in quarters, rounded to cents.
Money timeAmount(double rate, int quarters)
{
    // The rate is rounded to whole cents first, so 85.004 becomes 8500.
    const qint64 rateCents = qRound64(rate * 100.0);
    // Cents times 100 gives ten-thousandths per hour, and a quarter hour is a quarter of that,
    // hence cents * 25 * quarters: 8500 cents over 6 quarters gives 1,275,000, that is 127.50.
    return Money::fromRaw(rateCents * 25 * quarters).rounded(2);
}

// 24 first names and 24 last names give 576 possible employee names.
const char *const kFirstNames[] = {"Anna", "Ben", "Carla", "David", "Elena", "Farid", "Grace", "Hugo", "Ines",
                                   "Jonas", "Kira", "Liam", "Maya", "Nils", "Olga", "Pavel", "Rosa", "Samir",
                                   "Tara", "Umar", "Vera", "Walt", "Yara", "Zeno"};
const char *const kLastNames[] = {"Abbott", "Brandt", "Castillo", "Dunmore", "Eriksen", "Fairley", "Gallo",
                                  "Hartwell", "Ibarra", "Jansen", "Kowalski", "Lindqvist", "Moreau", "Novak",
                                  "Okafor", "Petrov", "Quinlan", "Rasmussen", "Sato", "Thorne", "Urquhart",
                                  "Vance", "Whitlock", "Yilmaz"};
// Taken in turn by client index, with a round number added once the 24 words are used up.
const char *const kFirmWords[] = {"Alder", "Beacon", "Cedar", "Delta", "Ember", "Falcon", "Granite", "Harbor",
                                  "Iris", "Juniper", "Keystone", "Lumen", "Meridian", "Northgate", "Orchard",
                                  "Pioneer", "Quarry", "Riverside", "Summit", "Tidewater", "Upland", "Vista",
                                  "Willow", "Zenith"};
const char *const kFirmKinds[] = {"Dental", "Logistics", "Builders", "Foods", "Legal", "Realty", "Clinic",
                                  "Motors", "Studios", "Partners", "Farms", "Printing", "Software", "Outfitters"};
const char *const kFirmForms[] = {"Inc.", "LLC", "Co.", "Group", "Ltd."};
const char *const kProjects[] = {"Website Redesign", "Network Upgrade", "Annual Audit", "ERP Rollout",
                                 "Office Move", "Data Migration", "Security Review", "Monthly Support",
                                 "Marketing Campaign", "Payroll Setup", "Mobile App", "Inventory System",
                                 "Staff Training", "Server Replacement", "Tax Preparation", "Brand Refresh"};

} // namespace

// Builds a whole company: run() writes the codes, employees and clients with their projects in one
// transaction, then makeWork walks the span month by month writing items, invoices and open items
// in batches. The in-memory lists made first are what every later step draws on. The options and
// database are held by reference and must outlive the generator.
class Generator
{
public:
    Generator(const Options &o, db::Database &database) : m_o(o), m_db(database), m_rng(o.seed) {}

    void run()
    {
        // The day after the same date years earlier, so the span covers exactly that many years,
        // counting the end date.
        m_start = m_o.endDate.addYears(-m_o.years).addDays(1);
        // Pages of the indexes that inserts touch at random stay in memory.
        m_db.exec(QStringLiteral("PRAGMA cache_size=-262144"));
        {
            // makeWork draws on the codes, employees and clients made here, so they must come
            // first. makeWork runs its own batches and stays outside this transaction.
            db::Transaction tx(m_db);
            makeTaskCodes();
            makeExpCodes();
            makeEmployees();
            makeClients();
            tx.commit();
        }
        makeWork();
    }

    void report(QTextStream &out) const
    {
        out << "clients " << m_clients.size() << ", projects " << m_jobCount << ", employees " << m_emps.size()
            << ", time logs " << m_timeRows << ", expenses " << m_expRows << ", invoices " << m_invoiceRows
            << " (" << m_openInvoices << " open), unbilled time logs " << m_unbilledTime << " ("
            << m_nullBilled << " with Billed NULL)\n";
        out << "dates " << m_start.toString(Qt::ISODate) << " to " << m_o.endDate.toString(Qt::ISODate) << "\n";
    }

private:
    void makeTaskCodes()
    {
        // A rate above 0 makes that code's rate win over client and project rates in makeTimeItem.
        struct Def { const char *abbr, *descr; double rate; QVector<QString> phrases; };
        const QVector<Def> defs = {
            {"CONS", "Consulting", 0, {"Consulted with client on next steps", "Reviewed options with management", "Call with client about priorities"}},
            {"DEV", "Development", 0, {"Implemented requested changes", "Fixed reported problems", "Built new report", "Worked on data import"}},
            {"DES", "Design", 0, {"Drafted layout proposals", "Revised design after feedback", "Prepared mock-ups"}},
            {"MTG", "Meeting", 0, {"Status meeting", "Kick-off meeting", "Weekly review meeting"}},
            {"RES", "Research", 0, {"Researched vendor options", "Investigated performance issue", "Compared product choices"}},
            {"DOC", "Documentation", 0, {"Wrote user notes", "Updated procedures manual", "Documented configuration"}},
            {"TEST", "Testing", 0, {"Tested new release", "Verified fixes on site", "Ran acceptance tests"}},
            {"SUP", "Support", 0, {"Answered support calls", "Remote support session", "Resolved help-desk tickets"}},
            {"TRN", "Training", 0, {"Trained staff on new system", "Prepared training material"}},
            {"ADM", "Project Admin", 0, {"Updated project plan", "Prepared status report", "Budget review"}},
            {"INST", "Installation", 0, {"Installed equipment on site", "Set up workstations", "Configured new server"}},
            {"TRVL", "Travel", 45, {"Travel to client site", "Travel between offices"}},
            {"SR", "Senior Review", 195, {"Senior review of deliverables", "Partner review"}},
            {"AUD", "Audit", 0, {"Audit field work", "Reconciled accounts", "Reviewed ledgers"}},
        };
        RowWriter w(m_db, QStringLiteral("TaskCode"));
        // All positions are looked up before the first row, so a missing column stops the run
        // before anything is written.
        const int cAbbr = w.column("Abbr"), cDescr = w.column("Descr"), cTaxable = w.column("Taxable"),
                  cBillable = w.column("Billable"), cRate = w.column("Rate"), cNonHourly = w.column("NonHourly"),
                  cFlat = w.column("FlatRate"), cUse = w.column("UseAsDefaultDescr");
        for (const Def &d : defs) {
            w.clear();
            w.set(cAbbr, QString::fromLatin1(d.abbr));
            w.set(cDescr, QString::fromLatin1(d.descr));
            // Taxable is written as the text "N", while the other flags are written as 1 or 0.
            w.set(cTaxable, QStringLiteral("N"));
            w.setFlag(cBillable, true);
            w.set(cRate, d.rate);
            w.setFlag(cNonHourly, false);
            w.setFlag(cFlat, false);
            w.setFlag(cUse, false);
            TaskCode t;
            t.id = int(w.exec());
            t.rate = d.rate;
            t.phrases = d.phrases;
            // The weight of a task in the day's work: common tasks come first.
            const int weight = m_tasks.size() < 8 ? 10 : 3;
            // The index it is given is the one it takes in m_tasks, appended next.
            m_taskPick.add(int(m_tasks.size()), weight);
            m_tasks.append(t);
        }
    }

    void makeExpCodes()
    {
        struct Def { const char *abbr, *descr; qint64 rateRaw; int lo, hi; };
        // Mileage is 0.55 a unit over 8 to 240 units, and copies 0.10 a unit over 20 to 600. A
        // zero rate means a typed amount over a single unit.
        const QVector<Def> defs = {
            {"MILE", "Mileage", 5500, 8, 240}, {"MEAL", "Meals", 0, 1, 1},      {"LODG", "Lodging", 0, 1, 1},
            {"PARK", "Parking", 0, 1, 1},      {"COPY", "Copies", 1000, 20, 600}, {"POST", "Postage", 0, 1, 1},
            {"AIR", "Airfare", 0, 1, 1},       {"SUPP", "Supplies", 0, 1, 1},
        };
        RowWriter w(m_db, QStringLiteral("ExpCodes"));
        const int cAbbr = w.column("Abbr"), cDescr = w.column("Descr"), cTaxable = w.column("Taxable"),
                  cBillable = w.column("Billable"), cRate = w.column("Rate"), cFlat = w.column("FlatRate");
        for (const Def &d : defs) {
            w.clear();
            w.set(cAbbr, QString::fromLatin1(d.abbr));
            w.set(cDescr, QString::fromLatin1(d.descr));
            w.set(cTaxable, QStringLiteral("N"));
            w.setFlag(cBillable, true);
            // The rate column holds a plain number, converted from the Money amount.
            w.set(cRate, Money::fromRaw(d.rateRaw).toDouble());
            w.setFlag(cFlat, false);
            ExpCode e;
            e.id = int(w.exec());
            e.rateRaw = d.rateRaw;
            e.unitsMin = d.lo;
            e.unitsMax = d.hi;
            e.descr = QString::fromLatin1(d.descr);
            m_expCodes.append(e);
        }
    }

    void makeEmployees()
    {
        RowWriter w(m_db, QStringLiteral("Employee"));
        const int cInit = w.column("Initials"), cName = w.column("EmpName"), cActive = w.column("Active"),
                  cAddr1 = w.column("Addr1"), cPhone = w.column("PhoneNo"), cMail = w.column("EMailAddr"),
                  cRate = w.column("HourlyRate"), cRound = w.column("RoundingFlag"),
                  cCur = w.column("DefaultCurrencyId");
        const int days = int(m_start.daysTo(m_o.endDate));
        QSet<QString> names;
        for (int i = 0; i < m_o.employees; ++i) {
            Employee e;
            // Seven in ten were there from the start; the rest joined later,
            // and some of everyone left along the way.
            e.hired = i < qMax(1, m_o.employees * 7 / 10) ? m_start : m_start.addDays(m_rng.below(days * 9 / 10));
            // Employee 0 never leaves, so someone is hired at m_start and stays through the span.
            // Anyone else leaves with a 20 % chance, at least 90 days after being hired.
            if (i > 0 && m_rng.chance(0.2))
                e.left = e.hired.addDays(90 + m_rng.below(qMax(1, int(e.hired.daysTo(m_o.endDate)) - 90)));
            // A leaving date on or after the end date means the employee is still employed, so it
            // is cleared and the employee is written as Active.
            if (e.left.isValid() && e.left >= m_o.endDate)
                e.left = QDate();
            // 25 to 75 in steps of 5.
            e.hourlyRate = 25 + 5 * m_rng.below(11);
            e.roundingFlag = 4;
            QString first, last, name;
            // Draws again while the name is taken. Once all 576 pairs are used, a repeat is kept
            // so that the loop ends.
            do {
                first = QString::fromLatin1(kFirstNames[m_rng.below(std::size(kFirstNames))]);
                last = QString::fromLatin1(kLastNames[m_rng.below(std::size(kLastNames))]);
                name = first + QLatin1Char(' ') + last;
            } while (names.contains(name) && names.size() < int(std::size(kFirstNames) * std::size(kLastNames)));
            names.insert(name);
            w.clear();
            // The first letters of the two names plus a letter cycling A to Z by index: Anna
            // Brandt as employee 2 gets "ABC".
            w.set(cInit, QString(first.at(0)) + last.at(0) + QChar(u'A' + i % 26));
            w.set(cName, name);
            w.setFlag(cActive, !e.left.isValid());
            w.set(cAddr1, QStringLiteral("%1 Main Street").arg(100 + i));
            w.set(cPhone, QStringLiteral("555-%1").arg(1000 + i));
            w.set(cMail, (first + QLatin1Char('.') + last).toLower() + QStringLiteral("@example.com"));
            w.set(cRate, e.hourlyRate);
            w.set(cRound, e.roundingFlag);
            w.set(cCur, 1);
            e.id = int(w.exec());
            m_emps.append(e);
        }
    }

    void makeClients()
    {
        RowWriter cw(m_db, QStringLiteral("Clients"));
        const int cAbbr = cw.column("CltAbbr"), cName = cw.column("CltName"), cActive = cw.column("Active"),
                  cAddr1 = cw.column("Addr1"), cAddr2 = cw.column("Addr2"), cType = cw.column("CltTypeID"),
                  cPhone = cw.column("PhoneNo"), cMail = cw.column("EMailAddr"), cJobsReq = cw.column("JobsRequired"),
                  cPoReq = cw.column("PoNumbersRequired"), cRate = cw.column("BillingRate"),
                  cRound = cw.column("RoundingFlag"), cFormat = cw.column("InvoiceFormat"),
                  cPrintJob = cw.column("PrintJobNameOnInvoice"), cTaxable = cw.column("Taxable"),
                  cCur = cw.column("DefaultCurrencyId"), cDue = cw.column("DefaultDueDays");
        RowWriter jw(m_db, QStringLiteral("Jobs"));
        const int jClt = jw.column("CltID"), jName = jw.column("JobName"), jDescr = jw.column("Descr"),
                  jPo = jw.column("CustomerPoNo"), jStart = jw.column("StartDate"), jFlat = jw.column("FlatRate"),
                  jHours = jw.column("NoHours"), jRate = jw.column("BillingRate"), jAmt = jw.column("BillingAmt"),
                  jExp = jw.column("ExpenseAmt"), jClosed = jw.column("Closed"), jCur = jw.column("CurrencyId");
        const int days = int(m_start.daysTo(m_o.endDate));
        for (int i = 0; i < m_o.clients; ++i) {
            Client c;
            // A third were clients from the start; the others came later and
            // some went away again.
            c.since = m_rng.chance(0.33) ? m_start : m_start.addDays(m_rng.below(days * 9 / 10));
            if (m_rng.chance(0.25)) {
                const int span = int(c.since.daysTo(m_o.endDate));
                // Leaving falls at least 120 days after joining, but never later than the day
                // before the end date, whichever is earlier.
                c.until = c.since.addDays(qMin(span - 1, 120 + m_rng.below(qMax(1, span))));
                // Leaving within the last 60 days counts as still being a client, so the client is
                // written as Active and stays open-ended.
                if (c.until >= m_o.endDate.addDays(-60))
                    c.until = QDate();
            }
            // A few large clients carry much of the work.
            c.weight = 1.0 / (0.05 + m_rng.unit());
            // 60 to 200 in steps of 5.
            c.billingRate = 60 + 5 * m_rng.below(29);
            c.roundingFlag = 4;
            c.taxable = m_rng.chance(0.2);
            // Client 30 gets the seventh word, Granite, with the round number 2. The %4 is filled
            // by the second arg call.
            const QString word = QString::fromLatin1(kFirmWords[i % std::size(kFirmWords)]);
            const QString name = QStringLiteral("%1 %2 %3 %4")
                                     .arg(word, QString::fromLatin1(kFirmKinds[m_rng.below(std::size(kFirmKinds))]),
                                          QString::fromLatin1(kFirmForms[m_rng.below(std::size(kFirmForms))]))
                                     .arg(i / int(std::size(kFirmWords)) + 1);
            cw.clear();
            // Three letters of the word plus the index, cut to five characters and upper-cased:
            // client 30 gives "GRA30" and client 123 gives "DEL12".
            cw.set(cAbbr, (word.left(3) + QString::number(i)).left(5).toUpper());
            cw.set(cName, name.left(40));
            cw.setFlag(cActive, !c.until.isValid());
            cw.set(cAddr1, QStringLiteral("%1 Commerce Way").arg(10 + i));
            cw.set(cAddr2, QStringLiteral("Springfield"));
            cw.set(cType, 1 + m_rng.below(10));
            cw.set(cPhone, QStringLiteral("555-%1").arg(2000 + i));
            cw.set(cMail, QStringLiteral("billing%1@example.com").arg(i));
            const bool jobsRequired = m_rng.chance(0.5);
            cw.setFlag(cJobsReq, jobsRequired);
            cw.setFlag(cPoReq, false);
            cw.set(cRate, c.billingRate);
            cw.set(cRound, c.roundingFlag);
            cw.set(cFormat, 0);
            cw.setFlag(cPrintJob, true);
            cw.setFlag(cTaxable, c.taxable);
            cw.set(cCur, 1);
            cw.set(cDue, 30);
            c.id = int(cw.exec());

            // One to six projects. The first starts with the client, and the others start anywhere
            // from since up to the client's leaving date or the end date.
            const int jobs = m_rng.between(1, 6);
            const QDate last = c.until.isValid() ? c.until : m_o.endDate;
            for (int j = 0; j < jobs; ++j) {
                Job job;
                job.start = j == 0 ? c.since : c.since.addDays(m_rng.below(qMax(1, int(c.since.daysTo(last)))));
                // 40 % of projects get their own rate, from 20 below to 40 above the client's rate
                // in steps of 5. The others store 0 and use the client's rate.
                job.billingRate = m_rng.chance(0.4) ? c.billingRate + 5 * m_rng.between(-4, 8) : 0;
                c.jobs.append(job);
            }
            // Job 0 starts on since, so it stays first after sorting. Writing in this order gives
            // the projects rising rowids by start date.
            std::sort(c.jobs.begin(), c.jobs.end(), [](const Job &a, const Job &b) { return a.start < b.start; });
            for (int j = 0; j < c.jobs.size(); ++j) {
                Job &job = c.jobs[j];
                // 20 to 1000 budgeted hours in steps of 20. The budget amount prices them at the
                // effective rate, with hours * 4 as quarters.
                const int hours = 20 * m_rng.between(1, 50);
                const double rate = job.billingRate > 0 ? job.billingRate : c.billingRate;
                jw.clear();
                jw.set(jClt, c.id);
                jw.set(jName, QString::fromLatin1(kProjects[m_rng.below(std::size(kProjects))]) +
                                  QStringLiteral(" %1").arg(job.start.year()));
                jw.set(jDescr, QStringLiteral("Work agreed with the client in %1.").arg(job.start.toString(Qt::ISODate)));
                jw.set(jPo, QStringLiteral("PO%1").arg(c.id * 10 + j));
                jw.set(jStart, job.start.toString(Qt::ISODate));
                jw.setFlag(jFlat, false);
                jw.set(jHours, double(hours));
                jw.set(jRate, job.billingRate);
                jw.setMoney(jAmt, timeAmount(rate, hours * 4));
                jw.setMoney(jExp, Money());
                // Only the two newest projects of a client are still open.
                jw.setFlag(jClosed, c.until.isValid() || j < c.jobs.size() - 2);
                jw.set(jCur, 1);
                job.id = int(jw.exec());
                ++m_jobCount;
            }
            m_clients.append(c);
        }
    }

    // Both ends are included, and an invalid until means open-ended. It is used for employees'
    // hired and left dates as well.
    static bool activeOn(const QDate &d, const QDate &from, const QDate &until)
    {
        return d >= from && (!until.isValid() || d <= until);
    }

    // How many time logs fall on each weekday: the total spread over the
    // weekdays with a business that grows about 2.5 times over the years.
    QVector<QPair<QDate, int>> dayCounts() const
    {
        // Weekdays only: dayOfWeek gives 1 to 7 from Monday, so 1 to 5 is Monday to Friday.
        QVector<QDate> days;
        for (QDate d = m_start; d <= m_o.endDate; d = d.addDays(1))
            if (d.dayOfWeek() <= 5)
                days.append(d);
        QVector<double> cumulative;
        double total = 0;
        for (int i = 0; i < days.size(); ++i) {
            // The weight of weekday i rises in a straight line from 0.6 on the first weekday to
            // 1.5 on the last, a ratio of 2.5. cumulative holds the running sums.
            total += 0.6 + 0.9 * double(i) / qMax<qsizetype>(1, days.size() - 1);
            cumulative.append(total);
        }
        QVector<QPair<QDate, int>> out;
        qint64 given = 0;
        for (int i = 0; i < days.size(); ++i) {
            // Each day gets the difference between successive rounded shares of the running total,
            // so rounding never accumulates. The counts add up to timeLogs exactly, because the
            // last share is timeLogs itself. Shares of 2.4, 4.9 and 7.3 round to 2, 5 and 7,
            // giving days of 2, 3 and 2.
            const qint64 upTo = qRound64(double(m_o.timeLogs) * cumulative.at(i) / total);
            out.append({days.at(i), int(upTo - given)});
            given = upTo;
        }
        return out;
    }

    void makeWork()
    {
        // Each of the four writers keeps its prepared statement for the whole fill.
        RowWriter tw(m_db, QStringLiteral("TimeLog"));
        RowWriter ew(m_db, QStringLiteral("Expenses"));
        RowWriter iw(m_db, QStringLiteral("Invoices"));
        RowWriter ow(m_db, QStringLiteral("ArOpen"));
        // Column positions are looked up once, before any row, so a missing column throws before
        // the first month.
        m_time = std::make_unique<TimeCols>(tw);
        m_exp = std::make_unique<ExpCols>(ew);
        m_inv = std::make_unique<InvoiceCols>(iw);
        m_open = std::make_unique<OpenCols>(ow);

        const QVector<QPair<QDate, int>> days = dayCounts();
        // Work of months whose invoice date is this old has been billed, and
        // invoices older than the second date are paid.
        const QDate billedThrough = m_o.endDate.addDays(-20);
        const QDate paidThrough = m_o.endDate.addDays(-60);

        std::unique_ptr<db::Transaction> tx;
        qint64 rowsInTx = 0;
        QElapsedTimer clock;
        clock.start();
        int d = 0;
        // Each pass handles one calendar month: the pickers are rebuilt for it, then the inner
        // loop consumes every weekday of that month and leaves d at the next month's first
        // weekday.
        while (d < days.size()) {
            const QDate month(days.at(d).first.year(), days.at(d).first.month(), 1);
            buildPickers(month);
            QVector<Item> items;
            for (; d < days.size() && days.at(d).first < month.addMonths(1); ++d) {
                const QDate &day = days.at(d).first;
                for (int n = 0; n < days.at(d).second; ++n)
                    items.append(makeTimeItem(day));
                // The whole part of count * ratio, plus one more with a chance equal to the
                // fraction: 250 logs at 0.03 give 7.5, so 7 or 8 expenses at even odds.
                const int expenses = int(days.at(d).second * m_o.expenseRatio) + (m_rng.chance(
                                         days.at(d).second * m_o.expenseRatio - int(days.at(d).second * m_o.expenseRatio)) ? 1 : 0);
                for (int n = 0; n < expenses; ++n)
                    items.append(makeExpenseItem(day));
            }
            // One invoice per client for the month's work, dated early in the
            // next month; a few items miss the invoice and stay unbilled.
            QVector<Invoice> invoices;
            // The third day of the next month, moved forward to the Monday if it falls on a
            // weekend.
            QDate invDate = month.addMonths(1).addDays(2);
            while (invDate.dayOfWeek() > 5)
                invDate = invDate.addDays(1);
            // A month is billed only if its invoice date is at least 20 days before the end date.
            // Otherwise all of its items stay unbilled.
            const bool billedMonth = invDate <= billedThrough;
            QHash<int, int> invoiceOfClient;
            for (Item &it : items) {
                // Items left unbilled are every item of an unbilled month and 1 % of a billed one.
                // A quarter of those are marked to keep Billed and InvID NULL.
                if (!billedMonth || m_rng.chance(0.01)) {
                    it.billedNull = m_rng.chance(0.25);
                    continue;
                }
                // A client's first billed item of the month opens that client's invoice, and later
                // items add to it. Time and expense totals are kept apart.
                auto found = invoiceOfClient.find(it.clt);
                if (found == invoiceOfClient.end()) {
                    found = invoiceOfClient.insert(it.clt, int(invoices.size()));
                    invoices.append(Invoice{m_clients.at(it.clt).id, invDate, {}, {}, {}, {}, 0});
                }
                it.invoice = found.value();
                Invoice &inv = invoices[it.invoice];
                (it.isExpense ? inv.expAmt : inv.timeAmt) += it.amount;
                (it.isExpense ? inv.expTax : inv.timeTax) += it.tax;
            }

            // Opened lazily at the start of a batch, so one transaction may span several months.
            if (!tx)
                tx = std::make_unique<db::Transaction>(m_db);
            // Invoices go in before the items, because each billed item stores its invoice's
            // rowid, which writeInvoices sets in inv.id.
            writeInvoices(iw, ow, invoices, paidThrough);
            for (const Item &it : items) {
                // Unbilled items get 0 here, and setBilling does not write it.
                const qint64 invId = it.invoice >= 0 ? invoices.at(it.invoice).id : 0;
                if (it.isExpense)
                    writeExpense(ew, it, invId, invDate);
                else
                    writeTimeLog(tw, it, invId, invDate);
            }
            // ArOpen rows are not counted. Because the check runs only between months, a batch can
            // pass batchRows by up to a month's rows.
            rowsInTx += items.size() + invoices.size();
            // The last month always commits, since d has reached days.size().
            if (rowsInTx >= m_o.batchRows || d >= days.size()) {
                tx->commit();
                tx.reset();
                rowsInTx = 0;
                // A progress line on stderr at each commit, with running counts and the seconds
                // since makeWork began.
                std::fprintf(stderr, "  %s: %lld time logs, %lld expenses, %.1f s\n",
                             qPrintable(month.toString(QStringLiteral("yyyy-MM"))), m_timeRows, m_expRows,
                             clock.elapsed() / 1000.0);
            }
        }
        if (tx)
            tx->commit();

        db::Transaction last(m_db);
        // NextNums holds the last invoice number used, one below m_nextInvNo, which is 1000 if no
        // invoice was written.
        m_db.exec(QStringLiteral("UPDATE NextNums SET NextInvNo = ?"), {m_nextInvNo - 1});
        // If the table has no row, the UPDATE changes nothing, so a row is inserted instead.
        if (m_db.scalar(QStringLiteral("SELECT count(*) FROM NextNums")).toInt() == 0)
            m_db.exec(QStringLiteral("INSERT INTO NextNums (NextInvNo) VALUES (?)"), {m_nextInvNo - 1});
        last.commit();
    }

    // Who can work in a month, and which clients are there to work for.
    void buildPickers(const QDate &month)
    {
        const QDate monthEnd = month.addMonths(1).addDays(-1);
        m_empPick.clear();
        // An employee works the month if active on its first or its last day, so mid-month hires
        // and leavers count. Each has weight 1.
        for (int i = 0; i < m_emps.size(); ++i)
            if (activeOn(month, m_emps.at(i).hired, m_emps.at(i).left) ||
                activeOn(monthEnd, m_emps.at(i).hired, m_emps.at(i).left))
                m_empPick.add(i, 1);
        m_cltPick.clear();
        // Clients are chosen the same way and weighted by their share of work.
        for (int i = 0; i < m_clients.size(); ++i)
            if (activeOn(month, m_clients.at(i).since, m_clients.at(i).until) ||
                activeOn(monthEnd, m_clients.at(i).since, m_clients.at(i).until))
                m_cltPick.add(i, m_clients.at(i).weight);
        // Falling back to index 0 keeps both pickers non-empty for pick().
        if (m_empPick.isEmpty())
            m_empPick.add(0, 1);
        if (m_cltPick.isEmpty())
            m_cltPick.add(0, 1);
    }

    // The project a day's work goes to: one of the client's two newest
    // projects started by then; some clients' work has no project at all.
    int pickJob(const Client &c, const QDate &day)
    {
        // The last project started by the given day, found in the sorted list. It is project 0
        // when none has started, for instance on a day before since within the client's first
        // month.
        int newest = 0;
        while (newest + 1 < c.jobs.size() && c.jobs.at(newest + 1).start <= day)
            ++newest;
        // One item in ten goes to no project, decided per item.
        if (m_rng.chance(0.1))
            return -1;
        // Otherwise the newest project or the one before it, at even odds, never below 0.
        return qMax(0, newest - m_rng.below(2));
    }

    Item makeTimeItem(const QDate &day)
    {
        Item it;
        it.date = day;
        it.emp = m_empPick.pick(m_rng);
        it.clt = m_cltPick.pick(m_rng);
        const Client &c = m_clients.at(it.clt);
        it.job = pickJob(c, day);
        it.code = m_taskPick.pick(m_rng);
        const TaskCode &t = m_tasks.at(it.code);
        // Mostly short entries, now and then a full day.
        const int r = m_rng.below(100);
        // 55 % take 1 to 6 quarters (a quarter hour to 1.5 h), 30 % take 6 to 16 (up to 4 h), and
        // 15 % take 16 to 32 (up to 8 h).
        it.quarters = r < 55 ? m_rng.between(1, 6) : r < 85 ? m_rng.between(6, 16) : m_rng.between(16, 32);
        // Rate order: a task rate above 0 first, then the project's non-zero rate, then the
        // client's rate.
        it.rate = t.rate > 0 ? t.rate
                  : (it.job >= 0 && c.jobs.at(it.job).billingRate != 0) ? c.jobs.at(it.job).billingRate
                                                                         : c.billingRate;
        it.amount = timeAmount(it.rate, it.quarters);
        it.tax = taxOf(it.amount, c.taxable);
        it.empRate = m_emps.at(it.emp).hourlyRate;
        // The same quarters priced at the employee's hourly rate.
        it.empAmount = timeAmount(it.empRate, it.quarters);
        it.descr = &t.phrases.at(m_rng.below(int(t.phrases.size())));
        return it;
    }

    Item makeExpenseItem(const QDate &day)
    {
        Item it;
        it.isExpense = true;
        it.date = day;
        it.emp = m_empPick.pick(m_rng);
        it.clt = m_cltPick.pick(m_rng);
        const Client &c = m_clients.at(it.clt);
        it.job = pickJob(c, day);
        // Expense codes are chosen uniformly, without weights.
        it.code = m_rng.below(int(m_expCodes.size()));
        const ExpCode &e = m_expCodes.at(it.code);
        it.units = m_rng.between(e.unitsMin, e.unitsMax);
        // A code without a per-unit rate gets a typed amount from 5.00 to 450.00 (100 times 500 to
        // 45000 in ten-thousandths) over one unit.
        const qint64 rateRaw = e.rateRaw > 0 ? e.rateRaw : 100 * m_rng.between(500, 45000);
        it.rate = Money::fromRaw(rateRaw).toDouble();
        // Mileage at 5500 over 120 units is 660,000 ten-thousandths, that is 66.00.
        it.amount = Money::fromRaw(rateRaw * it.units).rounded(2);
        it.tax = taxOf(it.amount, c.taxable);
        // The employee is reimbursed exactly what the client is billed.
        it.empRate = it.rate;
        it.empAmount = it.amount;
        it.descr = &e.descr;
        return it;
    }

    void writeInvoices(RowWriter &w, RowWriter &open, QVector<Invoice> &invoices, const QDate &paidThrough)
    {
        const InvoiceCols &c = *m_inv;
        const OpenCols &oc = *m_open;
        for (Invoice &inv : invoices) {
            const Money amt = inv.timeAmt + inv.expAmt;
            const Money tax = inv.timeTax + inv.expTax;
            const Money total = amt + tax;
            // An invoice dated on or before paidThrough is paid: it is written with a zero balance
            // and gets no open item.
            const bool paid = inv.date <= paidThrough;
            const QString date = inv.date.toString(Qt::ISODate);
            // Invoice numbers run from 1001 in the order the invoices are written, one per
            // invoice.
            const int invNo = m_nextInvNo++;
            w.clear();
            w.set(c.no, invNo);
            w.set(c.date, date);
            // TypeInvoice is 1 when the time part carries no tax and 2 otherwise.
            w.set(c.type, inv.timeTax.isZero() ? 1 : 2);
            w.set(c.clt, inv.clt);
            w.setMoney(c.time, inv.timeAmt);
            w.setMoney(c.timeTax, inv.timeTax);
            w.setMoney(c.exp, inv.expAmt);
            w.setMoney(c.expTax, inv.expTax);
            w.setMoney(c.amt, amt);
            w.setMoney(c.tax, tax);
            w.setMoney(c.deposit, Money());
            w.setMoney(c.balance, paid ? Money() : total);
            w.setFlag(c.flat, false);
            w.setFlag(c.voided, false);
            w.set(c.cur, 1);
            w.set(c.rate, 1.0);
            w.set(c.category, 0);
            w.set(c.due, QStringLiteral("1899-12-30"));
            w.set(c.job, 0);
            // The rowid, later stored by the month's billed items as InvID and here as ApplyToID.
            inv.id = w.exec();
            ++m_invoiceRows;
            // Only unpaid invoices with a non-zero total get an ArOpen row.
            if (paid || total.isZero())
                continue;
            ++m_openInvoices;
            // The invoice number padded with zeros to six digits, so 1001 becomes "001001". It
            // serves as both DocNo and ApplyToNo.
            const QString doc = QStringLiteral("%1").arg(invNo, 6, 10, QLatin1Char('0'));
            open.clear();
            open.set(oc.clt, inv.clt);
            open.set(oc.date, date);
            open.set(oc.type, 1);
            open.set(oc.doc, doc);
            open.set(oc.applyNo, doc);
            open.set(oc.applyId, inv.id);
            open.set(oc.applyType, 1);
            open.setMoney(oc.amt, total);
            open.setMoney(oc.balance, total);
            open.set(oc.due, QStringLiteral("1899-12-30"));
            open.setMoney(oc.cash, Money());
            open.setMoney(oc.disc, Money());
            open.setMoney(oc.adj, Money());
            open.set(oc.cur, 1);
            open.set(oc.rate, 1.0);
            open.exec();
        }
    }

    // Positions of the Invoices columns the generator fills, looked up by name once. A name
    // missing from the registry throws here, and unlisted columns stay NULL through clear().
    struct InvoiceCols
    {
        explicit InvoiceCols(const RowWriter &w)
            : no(w.column("InvNo")), date(w.column("InvDate")), type(w.column("TypeInvoice")), clt(w.column("CltId")),
              time(w.column("TimeLogAmt")), timeTax(w.column("TimeLogTaxAmt")), exp(w.column("ExpensesAmt")),
              expTax(w.column("ExpensesTaxAmt")), amt(w.column("InvAmt")), tax(w.column("TaxAmt")),
              deposit(w.column("DepositAmt")), balance(w.column("Balance")), flat(w.column("FlatRate")),
              voided(w.column("Voided")), cur(w.column("CurrencyId")), rate(w.column("ExchangeRate")),
              category(w.column("InvTypeId")), due(w.column("DueDate")), job(w.column("JobId"))
        {
        }
        int no, date, type, clt, time, timeTax, exp, expTax, amt, tax, deposit, balance, flat, voided, cur, rate,
            category, due, job;
    };

    // The same lookups for ArOpen, the open item of each unpaid invoice.
    struct OpenCols
    {
        explicit OpenCols(const RowWriter &w)
            : clt(w.column("CltID")), date(w.column("TransDate")), type(w.column("TypeTrans")), doc(w.column("DocNo")),
              applyNo(w.column("ApplyToNo")), applyId(w.column("ApplyToID")), applyType(w.column("ApplyToType")),
              amt(w.column("Amt")), balance(w.column("Balance")), due(w.column("DueDate")), cash(w.column("CashAmt")),
              disc(w.column("DiscAmt")), adj(w.column("AdjAmt")), cur(w.column("CurrencyId")),
              rate(w.column("ExchangeRate"))
        {
        }
        int clt, date, type, doc, applyNo, applyId, applyType, amt, balance, due, cash, disc, adj, cur, rate;
    };

    // The same lookups for TimeLog. Each one must be in the registry, or the constructor throws.
    struct TimeCols
    {
        explicit TimeCols(const RowWriter &w)
            : emp(w.column("EmpID")), clt(w.column("CltID")), job(w.column("JobID")), task(w.column("TaskID")),
              date(w.column("LogDate")), descr(w.column("Descr")), taxable(w.column("Taxable")),
              hours(w.column("NoHours")), rounding(w.column("RoundingFlag")), rate(w.column("BillingRate")),
              amt(w.column("BillingAmt")), taxRate(w.column("BillingTaxRate")), taxAmt(w.column("BillingTaxAmt")),
              hoursBilled(w.column("NoHoursBilled")), rateBilled(w.column("RateBilled")),
              amtBilled(w.column("AmtBilled")), taxRateBilled(w.column("TaxRateBilled")),
              taxAmtBilled(w.column("TaxAmtBilled")), flat(w.column("FlatRate")), inv(w.column("InvID")),
              print(w.column("PrintOnInvoice")), dateBilled(w.column("DateBilled")), billed(w.column("Billed")),
              empHours(w.column("EmpNoHours")), empRounding(w.column("EmpRoundingFlag")), empRate(w.column("EmpRate")),
              empAmt(w.column("EmpAmt")), empHoursPaid(w.column("EmpHoursPaid")), empRatePaid(w.column("EmpRatePaid")),
              empAmtPaid(w.column("EmpAmtPaid")), paid(w.column("Paid")), billCur(w.column("BillingCurrencyId")),
              billRate(w.column("BillingExchangeRate")), payCur(w.column("PaymentCurrencyId")),
              payRate(w.column("PaymentExchangeRate")), nonHourly(w.column("NonHourly")),
              nonBillable(w.column("NonBillable")), dontShow(w.column("DontShowOnInvoice"))
        {
        }
        int emp, clt, job, task, date, descr, taxable, hours, rounding, rate, amt, taxRate, taxAmt, hoursBilled,
            rateBilled, amtBilled, taxRateBilled, taxAmtBilled, flat, inv, print, dateBilled, billed, empHours,
            empRounding, empRate, empAmt, empHoursPaid, empRatePaid, empAmtPaid, paid, billCur, billRate, payCur,
            payRate, nonHourly, nonBillable, dontShow;
    };

    // The same lookups for Expenses, whose names differ in case from TimeLog's, such as EmpId
    // against EmpID.
    struct ExpCols
    {
        explicit ExpCols(const RowWriter &w)
            : emp(w.column("EmpId")), clt(w.column("CltId")), job(w.column("JobId")), code(w.column("ExpId")),
              date(w.column("ExpDate")), descr(w.column("Descr")), taxable(w.column("Taxable")),
              units(w.column("NoUnits")), rate(w.column("BillingRate")), amt(w.column("BillingAmt")),
              taxRate(w.column("BillingTaxRate")), taxAmt(w.column("BillingTaxAmt")),
              unitsBilled(w.column("NoUnitsBilled")), rateBilled(w.column("RateBilled")),
              amtBilled(w.column("AmtBilled")), taxRateBilled(w.column("TaxRateBilled")),
              taxAmtBilled(w.column("TaxAmtBilled")), inv(w.column("InvID")), print(w.column("PrintOnInvoice")),
              dateBilled(w.column("DateBilled")), billed(w.column("Billed")), empUnits(w.column("EmpUnits")),
              empRate(w.column("EmpRate")), empAmt(w.column("EmpAmt")), empUnitsPaid(w.column("EmpUnitsPaid")),
              empRatePaid(w.column("EmpRatePaid")), empAmtPaid(w.column("EmpAmtPaid")), paid(w.column("Paid")),
              billCur(w.column("BillingCurrencyId")), billRate(w.column("BillingExchangeRate")),
              payCur(w.column("PaymentCurrencyId")), payRate(w.column("PaymentExchangeRate")),
              nonBillable(w.column("NonBillable")), dontShow(w.column("DontShowOnInvoice"))
        {
        }
        int emp, clt, job, code, date, descr, taxable, units, rate, amt, taxRate, taxAmt, unitsBilled, rateBilled,
            amtBilled, taxRateBilled, taxAmtBilled, inv, print, dateBilled, billed, empUnits, empRate, empAmt,
            empUnitsPaid, empRatePaid, empAmtPaid, paid, billCur, billRate, payCur, payRate, nonBillable, dontShow;
    };

    // ISO text of a date, made once per day rather than once per row.
    const QString &dateText(const QDate &d)
    {
        // A std::map keeps its elements in place when others are inserted, so the returned
        // reference stays valid for the generator's life.
        auto it = m_dateText.find(d);
        if (it == m_dateText.end())
            it = m_dateText.emplace(d, d.toString(Qt::ISODate)).first;
        return it->second;
    }

    // Billed, InvID and DateBilled: billed on an invoice, unbilled with a
    // false flag and no invoice, or unbilled with both left empty.
    template <typename Cols>
    void setBilling(RowWriter &w, const Cols &c, const Item &it, qint64 invId, const QDate &invDate)
    {
        // Billed rows get the flag 1, the invoice's rowid and the invoice date.
        if (it.invoice >= 0) {
            w.setFlag(c.billed, true);
            w.set(c.inv, invId);
            w.set(c.dateBilled, dateText(invDate));
        } else if (!it.billedNull) {
            w.setFlag(c.billed, false);
            w.set(c.inv, 0);
        }
    }

    void writeTimeLog(RowWriter &w, const Item &it, qint64 invId, const QDate &invDate)
    {
        const TimeCols &c = *m_time;
        const Client &clt = m_clients.at(it.clt);
        const Employee &emp = m_emps.at(it.emp);
        // Quarters become hours in steps of 0.25, so 6 quarters are 1.5 hours.
        const double hours = it.quarters / 4.0;
        const double taxRate = clt.taxable ? kTaxRate : 0.0;
        w.clear();
        w.set(c.emp, emp.id);
        w.set(c.clt, clt.id);
        // JobID 0 stands for no project.
        w.set(c.job, it.job >= 0 ? clt.jobs.at(it.job).id : 0);
        w.set(c.task, m_tasks.at(it.code).id);
        w.set(c.date, dateText(it.date));
        w.set(c.descr, *it.descr);
        w.setFlag(c.taxable, clt.taxable);
        w.set(c.hours, hours);
        w.set(c.rounding, clt.roundingFlag);
        w.set(c.rate, it.rate);
        w.setMoney(c.amt, it.amount);
        w.set(c.taxRate, taxRate);
        w.setMoney(c.taxAmt, it.tax);
        // The billed copies equal the current values after every save.
        w.set(c.hoursBilled, hours);
        w.set(c.rateBilled, it.rate);
        w.setMoney(c.amtBilled, it.amount);
        w.set(c.taxRateBilled, taxRate);
        w.setMoney(c.taxAmtBilled, it.tax);
        w.setFlag(c.flat, false);
        w.setFlag(c.print, true);
        setBilling(w, c, it, invId, invDate);
        w.set(c.empHours, hours);
        w.set(c.empRounding, emp.roundingFlag);
        w.set(c.empRate, it.empRate);
        w.setMoney(c.empAmt, it.empAmount);
        w.set(c.empHoursPaid, hours);
        w.set(c.empRatePaid, it.empRate);
        w.setMoney(c.empAmtPaid, it.empAmount);
        w.setFlag(c.paid, false);
        w.set(c.billCur, 1);
        w.set(c.billRate, 1.0);
        w.set(c.payCur, 1);
        w.set(c.payRate, 1.0);
        w.setFlag(c.nonHourly, false);
        w.setFlag(c.nonBillable, false);
        w.setFlag(c.dontShow, false);
        w.exec();
        ++m_timeRows;
        // Counters for report(). Unbilled expenses are not counted.
        if (it.invoice < 0) {
            ++m_unbilledTime;
            if (it.billedNull)
                ++m_nullBilled;
        }
    }

    void writeExpense(RowWriter &w, const Item &it, qint64 invId, const QDate &invDate)
    {
        const ExpCols &c = *m_exp;
        const Client &clt = m_clients.at(it.clt);
        const double taxRate = clt.taxable ? kTaxRate : 0.0;
        w.clear();
        w.set(c.emp, m_emps.at(it.emp).id);
        w.set(c.clt, clt.id);
        w.set(c.job, it.job >= 0 ? clt.jobs.at(it.job).id : 0);
        w.set(c.code, m_expCodes.at(it.code).id);
        w.set(c.date, dateText(it.date));
        w.set(c.descr, *it.descr);
        w.setFlag(c.taxable, clt.taxable);
        // Units are stored as a real number, like hours in TimeLog.
        w.set(c.units, double(it.units));
        w.set(c.rate, it.rate);
        w.setMoney(c.amt, it.amount);
        w.set(c.taxRate, taxRate);
        w.setMoney(c.taxAmt, it.tax);
        w.set(c.unitsBilled, double(it.units));
        w.set(c.rateBilled, it.rate);
        w.setMoney(c.amtBilled, it.amount);
        w.set(c.taxRateBilled, taxRate);
        w.setMoney(c.taxAmtBilled, it.tax);
        w.setFlag(c.print, true);
        setBilling(w, c, it, invId, invDate);
        w.set(c.empUnits, double(it.units));
        w.set(c.empRate, it.empRate);
        w.setMoney(c.empAmt, it.empAmount);
        w.set(c.empUnitsPaid, double(it.units));
        w.set(c.empRatePaid, it.empRate);
        w.setMoney(c.empAmtPaid, it.empAmount);
        w.setFlag(c.paid, false);
        w.set(c.billCur, 1);
        w.set(c.billRate, 1.0);
        w.set(c.payCur, 1);
        w.set(c.payRate, 1.0);
        w.setFlag(c.nonBillable, false);
        w.setFlag(c.dontShow, false);
        w.exec();
        ++m_expRows;
    }

    // Both are references: the caller's options and database must outlive the generator.
    const Options &m_o;
    db::Database &m_db;
    Rng m_rng;
    QDate m_start;
    QVector<Employee> m_emps;
    QVector<Client> m_clients;
    QVector<TaskCode> m_tasks;
    QVector<ExpCode> m_expCodes;
    // The task picker is filled once, and the employee and client pickers are refilled every
    // month.
    WeightedPick m_taskPick, m_empPick, m_cltPick;
    // Made in makeWork once the writers exist. They hold only column positions, never the writers
    // themselves.
    std::unique_ptr<TimeCols> m_time;
    std::unique_ptr<ExpCols> m_exp;
    std::unique_ptr<InvoiceCols> m_inv;
    std::unique_ptr<OpenCols> m_open;
    std::map<QDate, QString> m_dateText;
    int m_jobCount = 0;
    // The next invoice number to give out.
    int m_nextInvNo = 1001;
    qint64 m_timeRows = 0, m_expRows = 0, m_invoiceRows = 0, m_openInvoices = 0, m_unbilledTime = 0,
           m_nullBilled = 0;
};

namespace {

// Fills o from the command line and checks each value. It returns false, with one message on
// stderr, when any value fails to parse or is out of range. --help is handled inside process().
bool parseOptions(const QCoreApplication &app, Options *o)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Creates a company data folder full of generated work."));
    p.addHelpOption();
    const QCommandLineOption out({"o", "out"}, "Data folder to create (default /tmp/korvel-bench).", "folder",
                                 QStringLiteral("/tmp/korvel-bench"));
    const QCommandLineOption logs({"n", "time-logs"}, "Number of time logs (default 1000000).", "count", "1000000");
    const QCommandLineOption years("years", "Years of work (default 10).", "years", "10");
    const QCommandLineOption emps("employees", "Employees (default 50).", "count", "50");
    const QCommandLineOption clients("clients", "Clients (default 500).", "count", "500");
    const QCommandLineOption exp("expenses-per-log", "Employee expenses per time log (default 0.03).", "ratio", "0.03");
    const QCommandLineOption seed("seed", "Random seed (default 20240501).", "seed", "20240501");
    // No default: without it, the end date is today.
    const QCommandLineOption end("end", "Last day of work, yyyy-MM-dd (default today).", "date");
    const QCommandLineOption batch("batch", "Rows per transaction, about (default 100000).", "rows", "100000");
    const QCommandLineOption replace("replace", "Replace a company data file already in the folder.");
    p.addOptions({out, logs, years, emps, clients, exp, seed, end, batch, replace});
    p.process(app);

    // ok is reused for each parse, while all collects every check, so a single message covers them
    // all.
    bool ok = true, all = true;
    o->folder = p.value(out);
    o->timeLogs = p.value(logs).toLongLong(&ok); all &= ok && o->timeLogs >= 0;
    o->years = p.value(years).toInt(&ok); all &= ok && o->years >= 1 && o->years <= 100;
    o->employees = p.value(emps).toInt(&ok); all &= ok && o->employees >= 1;
    o->clients = p.value(clients).toInt(&ok); all &= ok && o->clients >= 1;
    o->expenseRatio = p.value(exp).toDouble(&ok); all &= ok && o->expenseRatio >= 0;
    o->seed = p.value(seed).toULongLong(&ok); all &= ok;
    o->batchRows = p.value(batch).toInt(&ok); all &= ok && o->batchRows >= 1;
    // The end date must be ISO yyyy-MM-dd text. Other text gives an invalid date, which fails the
    // check below.
    o->endDate = p.isSet(end) ? QDate::fromString(p.value(end), Qt::ISODate) : QDate::currentDate();
    all &= o->endDate.isValid();
    o->replace = p.isSet(replace);
    if (!all)
        std::fprintf(stderr, "Invalid option value; see --help.\n");
    return all;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options o;
    // Exit code 2 means bad options or an existing file without --replace, 1 means an error during
    // the run, and 0 means success.
    if (!parseOptions(app, &o))
        return 2;
    QTextStream out(stdout);
    try {
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(o.folder))
            throw DbError(QStringLiteral("Could not make the folder %1").arg(o.folder));
        const QString file = datafiles::companyDataFile(o.folder);
        if (QFile::exists(file)) {
            if (!o.replace) {
                std::fprintf(stderr, "%s already exists; pass --replace to overwrite it.\n", qPrintable(file));
                return 2;
            }
            // SQLite's -wal and -shm files go with the data file. Removing them too leaves nothing
            // of the old company to be read into the new one.
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(file + suffix);
        }

        QElapsedTimer clock;
        clock.start();
        db::FolderDatabase database(datafiles::companyDataFileName());
        database.createInFolder(o.folder);
        // The tables must exist before the generator prepares its inserts.
        TCreateDM(database).CreateAllTables();

        Generator g(o, database.db());
        g.run();
        // The fill time leaves out the checkpoint below, which is timed separately in the total.
        const double fillSeconds = clock.elapsed() / 1000.0;
        // A TRUNCATE checkpoint copies the write-ahead log into the data file and empties the log,
        // so the file size reported below counts every row.
        database.db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        database.close();

        out << "Wrote " << QDir::toNativeSeparators(file) << " in " << QString::number(fillSeconds, 'f', 1)
            << " s (" << QString::number(clock.elapsed() / 1000.0, 'f', 1) << " s with the final checkpoint), "
            << QString::number(QFileInfo(file).size() / 1048576.0, 'f', 0) << " MB\n";
        g.report(out);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_generate: %s\n", e.what());
        return 1;
    }
    return 0;
}
