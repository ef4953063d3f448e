#include "app/CompanyDM.h"

#include "app/CompanyCopy.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/KVAcctDM.h"
#include "app/schema/CatalogSchema.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
            if (!m_kv.UsesServer())
                saveLogo(folder);
        }
        m_kv.OpenCompany(id);
        m_kv.StoreProgramVersion();
    } catch (const KorvelError &e) {
        m_kv.KVAcctDatabase.close();
        try {
            m_kv.DeleteCompanyRecord(id, name);
        } catch (const KorvelError &) {
        }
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

int TCompanyDM::CreateNewCompany(Record row, bool multiCurrency, const std::function<bool()> &loadSample)
{
    const int previous = m_kv.CurrentCompany;
    const QString folder = row.text(QStringLiteral("DataFolderName")).trimmed();
    const QString name = row.text(QStringLiteral("CoName")).trimmed();
    row.setValue(QStringLiteral("DataFolderName"), folder);
    m_kv.MultiCurrencyFlag = multiCurrency;
    const int id = m_kv.AppendCompany(row);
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
        try {
            m_kv.DeleteCompanyRecord(id, name);
        } catch (const KorvelError &) {
        }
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

int TCompanyDM::MoveCompanyToServer(const Record &localRow)
{
    if (!m_kv.UsesServer())
        throw AppError(QStringLiteral("No server is set in %1.").arg(TKVAcctDM::settingsFileName()));
    const QString name = localRow.text(QStringLiteral("CoName")).trimmed();
    const QString folder = QDir::fromNativeSeparators(localRow.text(QStringLiteral("DataFolderName")).trimmed());
    const QString where = m_kv.Server.displayName();
    const QString failed = QStringLiteral("%1 could not be moved to the %2.\r\n").arg(name, where);
    std::unique_ptr<db::Database> local;
    try {
        local = db::Database::open(datafiles::companyDataFile(folder));
    } catch (const KorvelError &e) {
        throw AppError(failed + e.message());
    }

    QString schema;
    int id = -1;
    try {
        // The server's list first (made when this is the first company
        // there), then the company's own schema, copied whole.
        m_kv.OpenCompany(-1);
    } catch (const KorvelError &) {
    }
    std::unique_ptr<db::Database> target;
    try {
        m_kv.CompanyDatabase.close();
        m_kv.CompanyDatabase.createInFolder(m_kv.CatalogLocation());
        db::Database &catalog = m_kv.CompanyDatabase.db();
        {
            db::Transaction tx(catalog);
            if (!catalog.tableExists(companyCatalogTable().name))
                catalog.createTable(companyCatalogTable());
            tx.commit();
        }
        schema = m_kv.NextDataFolder();
        const auto location = db::ServerLocation::parse(m_kv.DataLocation(schema));
        if (!location)
            throw DbError(QStringLiteral("No place for the company on the server."));
        const bool existed = catalog.scalar(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = ?"),
                                            {schema})
                                 .toInt()
            > 0;
        if (existed)
            throw DbError(QStringLiteral("The schema %1 is there already.").arg(schema));
        target = db::Database::createServer(*location, m_kv.KVAcctSession);
        companycopy::copyTables(*local, *target, companySchema());
        target.reset();

        Record row;
        for (const db::ColumnDef &c : companyCatalogTable().columns)
            if (c.type != db::ColType::AutoInc && localRow.contains(c.name))
                row.setValue(c.name, localRow.value(c.name));
        row.setValue(QStringLiteral("DataFolderName"), schema);
        id = m_kv.AppendCompany(row);
    } catch (const KorvelError &e) {
        target.reset();
        // Nothing half-made stays on the server.
        if (!schema.isEmpty() && id < 0) {
            try {
                if (m_kv.CompanyDatabase.isOpen())
                    m_kv.CompanyDatabase.db().exec(
                        QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(db::quoteIdentifier(schema)));
            } catch (const KorvelError &) {
            }
        }
        throw AppError(failed + e.message());
    }
    m_kv.OpenCompany(id);
    return id;
}
