#include "app/CompanyDM.h"

#include "app/CompanyCopy.h"
#include "app/CompanyFiles.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/KVAcctDM.h"
#include "app/schema/CatalogSchema.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/db/RecordLock.h"
#include "platform/db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

TCompanyDM::TCompanyDM(TKVAcctDM &kv) : m_kv(kv)
{
}

namespace {

// Absolute, cleaned and, where the folder exists, with links resolved.
QString canonicalFolder(const QString &path)
{
    const QFileInfo info(QDir::fromNativeSeparators(path.trimmed()));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

void saveLogo(const QString &folder)
{
    const QString target = QDir(folder).filePath(TCompanyDM::logoFileName());
    QDir().mkpath(folder);
    QFile::remove(target);
    // A logo that cannot be written is no reason to fail the company.
    if (QFile::copy(QStringLiteral(":/logo/InvLogo.bmp"), target))
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

bool TCompanyDM::SameFolder(const QString &a, const QString &b)
{
    return canonicalFolder(a) == canonicalFolder(b);
}

bool TCompanyDM::FolderHoldsCompany(const QString &folder)
{
    if (const auto location = db::ServerLocation::parse(folder.trimmed())) {
        try {
            auto database = db::Database::openServer(*location);
            return database->tableExists(QStringLiteral("Version")) || database->tableExists(QStringLiteral("Clients"));
        } catch (const KorvelError &) {
            return false;
        }
    }
    const QString file = datafiles::companyDataFile(QDir::fromNativeSeparators(folder.trimmed()));
    if (!QFileInfo(file).isFile())
        return false;
    try {
        auto database = db::Database::open(file);
        return database->tableExists(QStringLiteral("Version")) || database->tableExists(QStringLiteral("Clients"));
    } catch (const KorvelError &) {
        return false;
    }
}

void TCompanyDM::CreateFirstCompany(bool sample, const QDate &today)
{
    m_kv.CreateCompany(m_kv.CompanyFolderName, sample);
    const int id = m_kv.CurrentCompany;
    const QString name = m_kv.CoName;
    try {
        const QString folder = m_kv.DataFolderName;
        TCreateDM create(m_kv.KVAcctDatabase);
        create.CreateDataFolder(m_kv.DataLocation(folder));
        create.CreateAllTables();
        if (sample) {
            create.LoadSampleData();
            saveLogo(companyfiles::filesFolder(m_kv));
        }
        m_kv.OpenCompany(id);
        m_kv.StoreProgramVersion();
    } catch (const KorvelError &e) {
        m_kv.KVAcctDatabase.close();
        forgetNewCompany(id, name, m_kv.DataFolderName);
        m_kv.CurrentCompany = -1;
        throw AppError(e.message());
    }
    if (sample) {
        m_kv.GettingStarted = true;
        m_kv.GettingStartedText = TKVAcctDM::yesNo(true);
    }
    const QDate first(today.year(), 1, 1);
    m_kv.TimeLogSettings.FromDate = first;
    m_kv.ExpensesSettings.FromDate = first;
    m_kv.VenExpensesSettings.FromDate = first;
    m_kv.InvoicesSettings.FromDate = first;
}

bool TCompanyDM::MultiCurrencyFlag(bool whenEmpty)
{
    try {
        if (const std::optional<Record> row = m_kv.DefaultsRecord())
            return row->flag(QStringLiteral("MultiCurrencyFlag"));
    } catch (const KorvelError &) {
    }
    return whenEmpty;
}

bool TCompanyDM::CanClearMultiCurrency(db::Database &company)
{
    static const char *const statements[] = {
        "SELECT DISTINCT CurrencyID FROM ArActy WHERE CurrencyID > 0",
        "SELECT DISTINCT CurrencyID FROM Checks WHERE CurrencyID > 0",
        "SELECT DISTINCT CurrencyID FROM Invoices WHERE CurrencyID > 0",
        "SELECT DISTINCT BillingCurrencyID FROM Expenses WHERE BillingCurrencyID > 0",
        "SELECT DISTINCT PaymentCurrencyID FROM Expenses WHERE BillingCurrencyID > 0",
        "SELECT DISTINCT BillingCurrencyID FROM TimeLog WHERE BillingCurrencyID > 0",
        "SELECT DISTINCT PaymentCurrencyID FROM TimeLog WHERE BillingCurrencyID > 0",
        "SELECT DISTINCT BillingCurrencyID FROM VenExps WHERE BillingCurrencyID > 0",
        "SELECT DISTINCT PaymentCurrencyID FROM VenExps WHERE BillingCurrencyID > 0",
    };
    for (const char *sql : statements) {
        if (company.query(QString::fromLatin1(sql)).size() >= 2)
            return false;
    }
    return true;
}

void TCompanyDM::writeMultiCurrencyFlag(bool on)
{
    db::Database &d = m_kv.KVAcctDatabase.db();
    db::Transaction tx(d);
    const QVariant first = d.scalar(QStringLiteral("SELECT ID FROM Defaults ORDER BY ID LIMIT 1"));
    if (first.isValid() && !first.isNull())
        d.exec(QStringLiteral("UPDATE Defaults SET MultiCurrencyFlag = ? WHERE ID = ?"), {on, first});
    else
        d.exec(QStringLiteral("INSERT INTO Defaults (MultiCurrencyFlag) VALUES (?)"), {on});
    tx.commit();
}

void TCompanyDM::forgetNewCompany(int id, const QString &name, const QString &folder)
{
    // The schema was made for this company alone (never one that was there
    // before), so it goes with the row; a folder stays on disk.
    try {
        if (m_kv.UsesServer())
            m_kv.RemoveServerCompany(id, folder);
        else
            m_kv.DeleteCompanyRecord(id, name);
    } catch (const KorvelError &) {
    }
}

TCompanyDM::NewFolderCheck TCompanyDM::CheckNewDataFolder(const QString &path)
{
    const QString folder = path.trimmed();
    if (folder.isEmpty())
        return {};
    if (m_kv.UsesServer()) {
        QString refusal;
        try {
            refusal = m_kv.ServerSchemaRefusal(folder);
        } catch (const KorvelError &e) {
            refusal = e.message();
        }
        return {refusal.isEmpty() ? NewFolderCheck::Free : NewFolderCheck::Refused, refusal};
    }
    return {QDir(folder).exists() ? NewFolderCheck::Exists : NewFolderCheck::Free, QString()};
}

int TCompanyDM::CreateNewCompany(Record row, bool multiCurrency, const std::function<bool()> &loadSample,
                                 bool folderProposed)
{
    const int previous = m_kv.CurrentCompany;
    QString folder = row.text(QStringLiteral("DataFolderName")).trimmed();
    const QString name = row.text(QStringLiteral("CoName")).trimmed();
    row.setValue(QStringLiteral("DataFolderName"), folder);
    int id = -1;
    if (m_kv.UsesServer()) {
        // The row and its schema, made together; a proposed name taken
        // meanwhile by another machine gives way to the next free one.
        id = m_kv.AppendServerCompany(row, folderProposed);
        folder = row.text(QStringLiteral("DataFolderName"));
    } else {
        id = m_kv.AppendCompany(row);
    }
    m_kv.MultiCurrencyFlag = multiCurrency;
    try {
        TCreateDM create(m_kv.KVAcctDatabase);
        create.CreateDataFolder(m_kv.DataLocation(folder));
        create.CreateAllTables();
        writeMultiCurrencyFlag(multiCurrency);
        m_kv.StoreProgramVersion();
        if (loadSample && loadSample())
            create.LoadSampleData();
    } catch (const KorvelError &e) {
        // No catalog row may point at a folder that was never finished.
        m_kv.KVAcctDatabase.close();
        forgetNewCompany(id, name, folder);
        try {
            if (previous > 0)
                m_kv.OpenCompany(previous);
        } catch (const KorvelError &) {
        }
        throw AppError(QStringLiteral("The company \"%1\" could not be created.\r\n%2").arg(name, e.message()));
    }
    m_kv.OpenCompany(id);
    return id;
}

void TCompanyDM::SaveCompanyEdit(Record row, bool multiCurrency, const QString &oldFolder)
{
    const QString folder = row.text(QStringLiteral("DataFolderName")).trimmed();
    row.setValue(QStringLiteral("DataFolderName"), folder);
    const int id = int(row.integer(QStringLiteral("ID")));
    const bool moved = !SameFolder(folder, oldFolder);
    if (moved) {
        // The new folder is made ready before the catalog row names it, so a
        // failure leaves the company where it was.
        try {
            TCreateDM create(m_kv.KVAcctDatabase);
            const QString location = m_kv.DataLocation(folder);
            if (FolderHoldsCompany(location)) {
                m_kv.KVAcctDatabase.openFolder(db::isServerLocation(location) ? location
                                                                               : QDir::fromNativeSeparators(folder));
            } else {
                create.CreateDataFolder(location);
                create.CreateAllTables();
            }
        } catch (const KorvelError &e) {
            try {
                m_kv.OpenCompany(id);
            } catch (const KorvelError &) {
            }
            throw AppError(e.message());
        }
    }
    writeMultiCurrencyFlag(multiCurrency);
    m_kv.MultiCurrencyFlag = multiCurrency;
    m_kv.UpdateCompany(row);
    m_kv.OpenCompany(id);
}

void TCompanyDM::DeleteCompany(int id, const QString &name)
{
    m_kv.DeleteCompanyRecord(id, name);
}

RecordSet TCompanyDM::LocalCompanies()
{
    const QString file = datafiles::catalogFile(m_kv.CompanyFolderName);
    if (!QFileInfo::exists(file))
        return {};
    try {
        auto catalog = db::Database::open(file);
        if (!catalog->tableExists(QStringLiteral("Company")))
            return {};
        return catalog->query(QStringLiteral("SELECT * FROM Company ORDER BY CoName, ID"));
    } catch (const KorvelError &e) {
        throw AppError(QStringLiteral("The list of companies in %1 could not be read.\r\n%2")
                           .arg(QDir::toNativeSeparators(m_kv.CompanyFolderName), e.message()));
    }
}

namespace {
QString thisMachine()
{
    const QByteArray id = QSysInfo::machineUniqueId();
    return id.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(id);
}

QString localDataFile(const Record &localRow)
{
    const QString folder = QDir::fromNativeSeparators(localRow.text(QStringLiteral("DataFolderName")).trimmed());
    const QFileInfo file(datafiles::companyDataFile(folder));
    return file.canonicalFilePath().isEmpty() ? file.absoluteFilePath() : file.canonicalFilePath();
}

// The name on the server's list of the company moved from `dataFile` of
// this machine, when it is still listed there.
std::optional<QString> movedAs(db::Database &catalog, const QString &dataFile)
{
    if (!catalog.tableExists(movedCompanyTable().name))
        return std::nullopt;
    const std::optional<Record> row =
        catalog.queryOne(QStringLiteral("SELECT c.CoName FROM MovedCompany m JOIN Company c ON c.ID = m.CompanyID "
                                        "WHERE m.Machine = ? AND m.DataFile = ? ORDER BY c.ID LIMIT 1"),
                         {thisMachine(), dataFile});
    if (!row)
        return std::nullopt;
    return row->text(QStringLiteral("CoName")).trimmed();
}
} // namespace

RecordSet TCompanyDM::MovableCompanies()
{
    const RecordSet local = LocalCompanies();
    if (local.isEmpty() || !m_kv.UsesServer())
        return local;
    db::Database *catalog = nullptr;
    try {
        if (m_kv.ConnectCompanyDatabase())
            catalog = &m_kv.CompanyDatabase.db();
    } catch (const KorvelError &) {
    }
    if (!catalog)
        return local; // nothing is on the server yet
    RecordSet out;
    for (const Record &r : local)
        if (!movedAs(*catalog, localDataFile(r)))
            out.append(r);
    return out;
}

namespace {
// A move under way: its MovedCompany row names the schema being filled and
// no company yet.
constexpr int kMoveUnderWay = 0;

// The list's tables a move writes, made or brought up to date (a list
// made by an older program lacks the schema of a move under way).
void prepareMoveTables(db::Database &catalog)
{
    const db::TableDef &moved = movedCompanyTable();
    if (!catalog.tableExists(companyCatalogTable().name))
        catalog.createTable(companyCatalogTable());
    if (!catalog.tableExists(moved.name)) {
        catalog.createTable(moved);
        return;
    }
    const QStringList have = catalog.columnNames(moved.name);
    for (const db::ColumnDef &c : moved.columns)
        if (!have.contains(c.name, Qt::CaseInsensitive))
            catalog.addColumn(moved.name, c);
}

// Drops what moves cut short left on the server (the program killed, the
// power gone, the server restarted): the schema each had begun to fill and
// its mark. A move under way holds its mark's record lock on a session of
// its own until it ends, and the server lets the lock go with the session
// of a program that dies; a mark whose lock can be had belongs to no move
// any more. No company row ever named such a schema.
void clearCutShortMoves(db::Database &catalog)
{
    const db::TableDef &moved = movedCompanyTable();
    if (!catalog.tableExists(moved.name)
        || !catalog.columnNames(moved.name).contains(QStringLiteral("DataFolderName"), Qt::CaseInsensitive))
        return;
    for (const Record &mark : catalog.query(QStringLiteral("SELECT ID, DataFolderName FROM MovedCompany WHERE "
                                                           "CompanyID = ? ORDER BY ID"),
                                            {kMoveUnderWay})) {
        const qint64 id = mark.integer(QStringLiteral("ID"));
        const QString schema = mark.text(QStringLiteral("DataFolderName")).trimmed();
        try {
            // The usual wait: the server may not yet have seen a program
            // killed a moment ago go.
            const db::RecordLock lock = db::RecordLock::row(catalog, moved.name, id);
            db::Transaction tx(catalog);
            const bool named =
                catalog.scalar(QStringLiteral("SELECT count(*) FROM Company WHERE DataFolderName = ?"), {schema}).toInt()
                > 0;
            if (catalog.exec(QStringLiteral("DELETE FROM MovedCompany WHERE ID = ? AND CompanyID = ?"),
                             {id, kMoveUnderWay})
                    == 1
                && !named)
                catalog.dropSchema(schema);
            tx.commit();
        } catch (const LockError &) {
            // Moving now, on this computer or another.
        } catch (const KorvelError &e) {
            // Left for a later move; this one goes ahead.
            qWarning("A move cut short could not be cleared: %s", qPrintable(e.message()));
        }
    }
}
} // namespace

int TCompanyDM::MoveCompanyToServer(const Record &localRow, const companycopy::RowProgress &progress)
{
    if (!m_kv.UsesServer())
        throw AppError(QStringLiteral("No server is set in %1.").arg(TKVAcctDM::settingsFileName()));
    const QString name = localRow.text(QStringLiteral("CoName")).trimmed();
    const QString dataFile = localDataFile(localRow);
    const QString where = m_kv.Server.displayName();
    const QString failed = QStringLiteral("%1 could not be moved to the %2.\r\n").arg(name, where);
    std::unique_ptr<db::Database> local;
    try {
        local = db::Database::open(dataFile);
    } catch (const KorvelError &e) {
        throw AppError(failed + e.message());
    }

    try {
        // The server's list first (made when this is the first company
        // there), then the company's own schema, copied whole.
        m_kv.OpenCompany(-1);
    } catch (const KorvelError &) {
    }
    const auto alreadyMoved = [&](const QString &as) {
        return AppError(QStringLiteral("%1 was moved to the %2 already, where it is listed as %3; it is not "
                                       "copied again. Select it with File > Select a Company.")
                            .arg(name, where, as));
    };
    // The company reaches the list only once it is whole on the server: a
    // move cut short at any point leaves the list as it was, and the schema
    // it began to fill goes with the next move (clearCutShortMoves).
    QString schema;
    qint64 mark = 0;
    db::RecordLock underWay;
    db::Database *catalog = nullptr;
    try {
        m_kv.CompanyDatabase.close();
        m_kv.CompanyDatabase.createInFolder(m_kv.CatalogLocation());
        catalog = &m_kv.CompanyDatabase.db();
        clearCutShortMoves(*catalog);
        // The schema and the mark of the move, under the list's write lock
        // (so no other machine takes the name), the mark locked before
        // anyone can see it.
        for (int attempt = 0;; ++attempt) {
            db::Transaction tx(*catalog);
            prepareMoveTables(*catalog);
            if (const auto already = movedAs(*catalog, dataFile))
                throw alreadyMoved(*already);
            schema = m_kv.NextDataFolder();
            try {
                catalog->createSchema(schema);
            } catch (const DbError &e) {
                // Made outside the program a moment ago: the next name.
                if (e.cause() == DbError::Cause::AlreadyExists && attempt < 10)
                    continue;
                throw;
            }
            Record moved;
            moved.setValue(QStringLiteral("CompanyID"), kMoveUnderWay);
            moved.setValue(QStringLiteral("Machine"), thisMachine());
            moved.setValue(QStringLiteral("DataFile"), dataFile);
            moved.setValue(QStringLiteral("DataFolderName"), schema);
            db::fitToWidths(movedCompanyTable(), &moved);
            mark = catalog->insert(movedCompanyTable().name, moved);
            underWay = db::RecordLock::row(*catalog, movedCompanyTable().name, mark);
            tx.commit();
            break;
        }
    } catch (const AppError &) {
        throw;
    } catch (const KorvelError &e) {
        throw AppError(failed + e.message());
    }

    int id = -1;
    try {
        const auto location = db::ServerLocation::parse(m_kv.DataLocation(schema));
        if (!location)
            throw DbError(QStringLiteral("No place for the company on the server."));
        {
            auto target = db::Database::openServer(*location, m_kv.KVAcctSession);
            companycopy::copyTables(*local, *target, companySchema(), {}, progress);
        }
        // Whole on the server: now on the list, named as it was, and marked
        // as moved from this machine's data file.
        db::Transaction tx(*catalog);
        if (const auto already = movedAs(*catalog, dataFile))
            throw alreadyMoved(*already);
        Record row;
        for (const db::ColumnDef &c : companyCatalogTable().columns)
            if (c.type != db::ColType::AutoInc && localRow.contains(c.name))
                row.setValue(c.name, localRow.value(c.name));
        row.setValue(QStringLiteral("DataFolderName"), schema);
        // The first company of a new list is company 1.
        if (catalog->scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt() == 0)
            row.setValue(QStringLiteral("ID"), 1);
        db::fitToWidths(companyCatalogTable(), &row);
        id = int(catalog->insert(companyCatalogTable().name, row));
        if (catalog->exec(QStringLiteral("UPDATE MovedCompany SET CompanyID = ? WHERE ID = ? AND CompanyID = ?"),
                          {id, mark, kMoveUnderWay})
            != 1)
            throw DbError(QStringLiteral("The copy on the server was removed while it was made."));
        tx.commit();
    } catch (const KorvelError &e) {
        // Nothing half-made stays on the server; when the server cannot be
        // told now, the next move removes it.
        // A list's row whose commit was cut off may yet have been written:
        // the schema goes only with a mark still under way.
        try {
            db::Transaction tx(*catalog);
            if (catalog->exec(QStringLiteral("DELETE FROM MovedCompany WHERE ID = ? AND CompanyID = ?"),
                              {mark, kMoveUnderWay})
                == 1)
                catalog->dropSchema(schema);
            tx.commit();
        } catch (const KorvelError &) {
        }
        if (dynamic_cast<const AppError *>(&e))
            throw;
        throw AppError(failed + e.message());
    }
    underWay.release();
    m_kv.OpenCompany(id);
    return id;
}
