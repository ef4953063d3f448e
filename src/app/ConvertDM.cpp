/*
 * Reads a company's stored data version, picks the conversion steps that version needs from the
 * step table, runs each step's groups against the company database, then checks every registry
 * table and column and writes the program version. Upgrade drives the order: StepsFor, RunStep for
 * each chosen number, CheckShape, then StampVersion. Because the stamp comes last, a failure
 * anywhere leaves the old version stored, so the next Upgrade picks the same steps. Groups whose
 * columns already exist are skipped, so a rerun does not repeat work that already committed.
 */
#include "app/ConvertDM.h"

#include "app/CreateDM.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/db/FolderDatabase.h"

DataVersion DataVersion::parse(const QString &text)
{
    // Missing parts count as 0 ("1.1" is 1.1.0), as the start-up module reads them.
    DataVersion v;
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 3)
        return v;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok || numbers[i] < 0)
            return v;
    }
    v.major = numbers[0];
    v.minor = numbers[1];
    v.release = numbers[2];
    v.valid = true;
    return v;
}

// Compares as numbers, major first, then minor, then release, so "1.0.10" is newer than "1.0.9"
// even though it sorts lower as text. Returns -1, 0 or 1, and the valid flag takes no part.
int DataVersion::compare(const DataVersion &o) const
{
    if (major != o.major)
        return major < o.major ? -1 : 1;
    if (minor != o.minor)
        return minor < o.minor ? -1 : 1;
    if (release != o.release)
        return release < o.release ? -1 : 1;
    return 0;
}

TConvertDM::TConvertDM(db::FolderDatabase &database) : m_database(database)
{
}

// The version a converted company is stamped with, and the ceiling that RefusalFor checks data
// against.
QString TConvertDM::programVersion()
{
    return companyDataVersion();
}

// Reads the row with the lowest ID, which is the same row StampVersion updates. A database error
// is turned into an empty text, which StepsFor treats as older than every step.
QString TConvertDM::ReadDataVersion()
{
    try {
        db::Database &database = m_database.db();
        if (!database.tableExists(QStringLiteral("Version")))
            return {};
        return database.scalar(QStringLiteral("SELECT VersionNo FROM Version ORDER BY ID LIMIT 1")).toString().trimmed();
    } catch (const DbError &) {
        return {};
    }
}

QString TConvertDM::RefusalFor(const QString &dataVersion)
{
    if (dataVersion.trimmed().isEmpty())
        return {}; // older than every step
    const DataVersion data = DataVersion::parse(dataVersion);
    if (!data.valid)
        return QStringLiteral("The data version \"%1\" of this company cannot be read.\r\n"
                              "The company cannot be updated.")
            .arg(dataVersion);
    // Only data newer than the program is refused. Equal versions pass and then need no steps.
    if (DataVersion::parse(programVersion()) < data)
        return QStringLiteral("This company's data is of version %1, newer than this program (%2).\r\n"
                              "Please install the newer version of Korvel Project Billing to open it.")
            .arg(dataVersion.trimmed(), programVersion());
    return {};
}

QVector<int> TConvertDM::StepsFor(const QString &dataVersion)
{
    const QString refusal = RefusalFor(dataVersion);
    if (!refusal.isEmpty())
        throw AppError(refusal);
    // A step is chosen when the data is older than its upTo. For "1.4.0", steps 1 to 5 (upTo
    // 1.0.9, 1.1.0 and 1.4.0) are not older, while steps 6 (1.4.1), 7 (1.5.0), 8 and 9 (1.6.0)
    // are, so the result is 6, 7, 8, 9, in step-table order.
    const DataVersion data = DataVersion::parse(dataVersion); // not valid when empty: every step
    QVector<int> out;
    for (const ConvertStep &s : steps())
        if (!data.valid || data < s.upTo)
            out << s.number;
    return out;
}

void TConvertDM::runGroup(const ConvertStep &step, const ConvertGroup &group, QStringList *created)
{
    db::Database &database = m_database.db();
    const db::TableDef &table = companySchema().require(group.table);
    const QString quoted = db::quoteIdentifier(table.name);
    // Builds the error but does not throw it. The step's own fail message leads when it has one;
    // otherwise a generic line names the table. The engine's detail follows after a blank line.
    auto failure = [&](const QString &detail) {
        if (!step.failMessage.isEmpty())
            return AppError(step.failMessage + QStringLiteral("\r\n\r\n") + detail);
        return AppError(QStringLiteral("Could not update the %1 Table.\r\n\r\n%2").arg(table.name, detail));
    };

    switch (group.kind) {
    case ConvertGroup::Kind::EnsureTable:
    case ConvertGroup::Kind::RecreateTable: {
        // RecreateTable always rebuilds. EnsureTable rebuilds only a missing table, or an existing
        // empty one when recreateWhenEmpty is set; dropping an empty table loses no rows and
        // restores its seed rows.
        bool create = group.kind == ConvertGroup::Kind::RecreateTable || !database.tableExists(table.name);
        if (!create && group.recreateWhenEmpty)
            create = database.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoted)).toLongLong() == 0;
        if (!create)
            return;
        try {
            TCreateDM(m_database).CreateTable(table.name);
        } catch (const KorvelError &e) {
            throw failure(e.message());
        }
        // Recorded so that later Columns groups of the same step marked skipWhenCreated leave this
        // freshly built table alone. The list lasts for one RunStep call only.
        created->append(table.name);
        return;
    }
    case ConvertGroup::Kind::Index: {
        // For an Index group, the first entry of columns holds the index name, which is matched
        // against the registry without regard to case.
        const QString name = group.columns.value(0);
        const db::IndexDef *def = nullptr;
        for (const db::IndexDef &ix : table.indexes)
            if (ix.name.compare(name, Qt::CaseInsensitive) == 0)
                def = &ix;
        if (!def)
            throw failure(QStringLiteral("Unknown index %1.").arg(name));
        const QString ixName = db::quoteIdentifier(db::sqliteIndexName(table.name, def->name));
        try {
            // The drop and the create run in one transaction that is committed only after both
            // succeed.
            db::Transaction tx(database);
            database.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(ixName));
            database.exec(db::createIndexStatement(table, *def));
            tx.commit();
        } catch (const KorvelError &e) {
            throw failure(e.message());
        }
        return;
    }
    case ConvertGroup::Kind::Columns:
        break;
    }

    if (group.skipWhenCreated && created->contains(table.name, Qt::CaseInsensitive))
        return;
    // An empty column list is taken to mean the table is absent.
    const QStringList existing = database.columnNames(table.name);
    if (existing.isEmpty())
        throw failure(QStringLiteral("The table %1 is missing.").arg(table.name));
    // A column that is already there means the group ran before: it is left
    // whole, so no value of a later run overwrites what the user entered.
    for (const QString &c : group.columns)
        if (existing.contains(c, Qt::CaseInsensitive))
            return;
    // Commit is reached only after every column add, every row assignment and the after hook have
    // succeeded, so a failure anywhere leaves the group uncommitted and it is retried whole on the
    // next run.
    try {
        db::Transaction tx(database);
        for (const QString &c : group.columns) {
            const db::ColumnDef *def = table.column(c);
            if (!def)
                throw DbError(QStringLiteral("Unknown column %1.%2.").arg(table.name, c));
            database.addColumn(table.name, *def);
        }
        // Each assignment has no WHERE clause, so it writes its value into every existing row of
        // the table.
        for (const QString &a : group.assignments)
            database.exec(QStringLiteral("UPDATE %1 SET %2").arg(quoted, a));
        if (group.after)
            group.after(*this);
        tx.commit();
    } catch (const KorvelError &e) {
        throw failure(e.message());
    }
}

// Finds the step by number in the step table; an unknown number raises AppError. Groups run in
// their listed order, and the first failing group stops the step, while groups before it have
// already committed their work.
void TConvertDM::RunStep(int number)
{
    for (const ConvertStep &s : steps()) {
        if (s.number != number)
            continue;
        QStringList created;
        for (const ConvertGroup &g : s.groups)
            runGroup(s, g, &created);
        return;
    }
    throw AppError(QStringLiteral("Unknown conversion step %1.").arg(number));
}

// Each named conversion runs the step of that number from the step table.
void TConvertDM::ConvertJobsInvoices() { RunStep(1); }
void TConvertDM::ConvertToVersion110() { RunStep(2); }
void TConvertDM::AddCurrencySymbolAndCleared() { RunStep(3); }
void TConvertDM::AddInvoiceTypesAndMisc() { RunStep(4); }
void TConvertDM::AddInvoiceJobId() { RunStep(5); }
void TConvertDM::AddCodeBillingColumns() { RunStep(6); }
void TConvertDM::AddInvoiceComments() { RunStep(7); }
void TConvertDM::AddStartStopColumns() { RunStep(8); }
void TConvertDM::AddInvoiceFont() { RunStep(9); }

void TConvertDM::CheckShape()
{
    db::Database &database = m_database.db();
    QStringList missing;
    // Every missing table and column is collected before raising, so a single message names them
    // all. Column names are compared without regard to case.
    for (const db::TableDef &t : companySchema().tables()) {
        if (t.name == QLatin1String("Version"))
            continue;   // written by the stamp itself
        const QStringList have = database.columnNames(t.name);
        if (have.isEmpty()) {
            missing << t.name;
            continue;
        }
        for (const db::ColumnDef &c : t.columns)
            if (!have.contains(c.name, Qt::CaseInsensitive))
                missing << t.name + QLatin1Char('.') + c.name;
    }
    if (!missing.isEmpty())
        throw AppError(QStringLiteral("The company tables could not be brought up to date.\r\nMissing: %1")
                           .arg(missing.join(QStringLiteral(", "))));
    // Indexes an older folder never had are built now, under today's names.
    db::Transaction tx(database);
    // Every index of every registry table is issued inside one transaction, which commits only
    // after all of them succeed.
    for (const db::TableDef &t : companySchema().tables())
        for (const db::IndexDef &ix : t.indexes)
            database.exec(db::createIndexStatement(t, ix, true));
    tx.commit();
}

void TConvertDM::StampVersion()
{
    db::Database &database = m_database.db();
    if (!database.tableExists(QStringLiteral("Version"))) {
        TCreateDM(m_database).CreateVersionTable();   // its seed row carries the program version
        return;
    }
    db::Transaction tx(database);
    // Updates the lowest-ID row, the one ReadDataVersion reads. When the table has no rows, a new
    // row is inserted instead.
    const QVariant first = database.scalar(QStringLiteral("SELECT ID FROM Version ORDER BY ID LIMIT 1"));
    if (first.isValid() && !first.isNull())
        database.exec(QStringLiteral("UPDATE Version SET VersionNo = ? WHERE ID = ?"), {programVersion(), first});
    else
        database.exec(QStringLiteral("INSERT INTO Version (VersionNo) VALUES (?)"), {programVersion()});
    tx.commit();
}

QVector<int> TConvertDM::Upgrade()
{
    // A refused version raises here, before any table is touched.
    const QVector<int> chosen = StepsFor(ReadDataVersion());
    for (int n : chosen)
        RunStep(n);
    try {
        CheckShape();
        StampVersion();
    } catch (const AppError &) {
        throw;
    } catch (const KorvelError &e) {
        throw AppError(e.message());
    }
    // The chosen numbers are returned even when the list is empty, as it is for data already at
    // the program version.
    return chosen;
}
