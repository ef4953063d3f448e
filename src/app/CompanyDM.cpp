#include "app/CompanyDM.h"

#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/KVAcctDM.h"
#include "platform/core/Errors.h"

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
        create.CreateDataFolder(folder);
        create.CreateAllTables();
        if (sample) {
            create.LoadSampleData();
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
        create.CreateDataFolder(folder);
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
        throw AppError(e.message());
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
            if (FolderHoldsCompany(folder)) {
                m_kv.KVAcctDatabase.openFolder(QDir::fromNativeSeparators(folder));
            } else {
                create.CreateDataFolder(folder);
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
