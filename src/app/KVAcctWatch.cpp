#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "platform/core/Errors.h"

#include <QDir>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcKVAcct)

namespace {
// Not a table: the key every program holds shared while it has the company
// open, and that a change of the data folder asks for alone.
const QString kOpenMark = QStringLiteral("(company open)");
} // namespace

void TKVAcctDM::watchOpenCompany()
{
    m_openMarkLost = false;
    takeOpenMark();
    m_listedMark = {};
    const int id = OpenCompanyId;
    const QString name = CoName.trimmed();
    const QString folder = DataFolderName;
    db::Database &data = KVAcctDatabase.db();
    data.setWriteCheck([this, id, name, folder] {
        if (m_openMarkLost)
            takeOpenMark();
        checkDataFolderListed(id, name, folder);
    });
    data.setAfterReconnect([this] { takeOpenMarkAgain(); });
}

void TKVAcctDM::takeOpenMark()
{
    // At best: a program that cannot take it still works on the company;
    // only a change of the folder elsewhere cannot see it then.
    try {
        m_openMark = db::RecordLock::sharedTable(KVAcctDatabase.db(), kOpenMark);
        m_openMarkLost = false;
    } catch (const KorvelError &e) {
        qCWarning(lcKVAcct).noquote() << e.message();
    }
}

void TKVAcctDM::takeOpenMarkAgain()
{
    // The lock went with its session; its connection is given up for a
    // new one.
    m_openMark.release();
    m_openMarkLost = true;
    takeOpenMark();
}

bool TKVAcctDM::OthersHaveCompanyOpen()
{
    if (!m_companyOpen || !KVAcctDatabase.isOpen())
        return false;
    db::Database &data = KVAcctDatabase.db();
    // Our own mark would stand in the way like anyone's.
    m_openMark.release();
    bool others = false;
    try {
        db::Session once = data.session();
        once.lockRetries = 3;
        db::RecordLock alone = db::RecordLock::table(data.fileName(), once, kOpenMark);
    } catch (const LockError &) {
        others = true;
    } catch (const KorvelError &e) {
        qCWarning(lcKVAcct).noquote() << e.message();
    }
    takeOpenMark();
    return others;
}

void TKVAcctDM::checkDataFolderListed(int id, const QString &name, const QString &folder)
{
    if (!CompanyDatabase.isOpen())
        return;
    db::Database &list = CompanyDatabase.db();
    // On a file nothing is read while nobody wrote to the list.
    if (list.unchangedSince(m_listedMark))
        return;
    const db::ChangeMark mark = list.changeMark();
    const std::optional<Record> row =
        list.queryOne(QStringLiteral("SELECT DataFolderName FROM Company WHERE ID = ?"), {id});
    if (!row)
        throw DbError(QStringLiteral("%1 is no longer in the list of companies: it was deleted since this program "
                                     "opened it. Nothing was saved.\r\nSelect a company from the list (File > "
                                     "Select a Company).")
                          .arg(name));
    const QString listed = row->text(QStringLiteral("DataFolderName")).trimmed();
    if (!TCompanyDM::SameFolder(listed, folder))
        throw DbError(QStringLiteral("The data of %1 is now kept in %2, no longer in %3 where this program opened "
                                     "it: its Data Folder was changed since. Nothing was saved.\r\nSelect the "
                                     "company again (File > Select a Company) to go on with its data where it is "
                                     "now, then make your change again.")
                          .arg(name, QDir::toNativeSeparators(listed), QDir::toNativeSeparators(folder.trimmed())));
    m_listedMark = mark;
}
