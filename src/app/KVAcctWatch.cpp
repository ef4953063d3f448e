#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Server.h"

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
    m_placeUnverified = false;
    m_listedMark = {};
    const int id = OpenCompanyId;
    const QString name = CoName.trimmed();
    const QString folder = DataFolderName;
    db::Database &data = KVAcctDatabase.db();
    // At best: a program that cannot take it still works on the company;
    // only a change of the folder elsewhere cannot see it then.
    m_openMark.keep([this] { return db::RecordLock::sharedTable(KVAcctDatabase.db(), kOpenMark); },
                    [this] { m_placeUnverified = true; });
    data.setWriteCheck([this, id, name, folder] {
        m_openMark.ensureHeld();
        checkDataFolderListed(id, name, folder, true);
    });
    data.setUseCheck([this, id, name, folder](bool writing) {
        if (!m_placeUnverified)
            return;
        // The mark first: once it is held again, no change of the folder
        // can come between the look at the list and what follows.
        const bool held = m_openMark.ensureHeld();
        checkDataFolderListed(id, name, folder, writing);
        m_placeUnverified = !held;
    });
    // The lock's session went down with the company's: found now rather
    // than when the event loop next runs.
    data.setAfterReconnect([this] { m_openMark.ensureHeld(); });
}

bool TKVAcctDM::OthersHaveCompanyOpen()
{
    if (!m_companyOpen || !KVAcctDatabase.isOpen())
        return false;
    db::Database &data = KVAcctDatabase.db();
    // Our own mark would stand in the way like anyone's.
    m_openMark.pause();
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
    m_openMark.resume();
    return others;
}

void TKVAcctDM::checkDataFolderListed(int id, const QString &name, const QString &folder, bool writing)
{
    if (!CompanyDatabase.isOpen())
        return;
    db::Database &list = CompanyDatabase.db();
    // On a file nothing is read while nobody wrote to the list.
    if (writing && list.unchangedSince(m_listedMark))
        return;
    db::ChangeMark mark;
    std::optional<Record> row;
    try {
        mark = list.changeMark();
        row = list.queryOne(QStringLiteral("SELECT DataFolderName FROM Company WHERE ID = ?"), {id});
    } catch (const DbError &e) {
        // The list is read before a write: a server away then is told as a
        // write's, which saved nothing.
        if (!writing || e.cause() != DbError::Cause::Unreachable || !list.isServer())
            throw;
        throw DbError(db::serverUnreachableText(list.location().server, true), e.cause());
    }
    // A read finds no more than a write would have saved.
    const QString nothingDone = writing ? QStringLiteral("Nothing was saved.")
                                        : QStringLiteral("Nothing is read or saved there any more.");
    if (!row)
        throw DbError(QStringLiteral("%1 is no longer in the list of companies: it was deleted since this program "
                                     "opened it. %2\r\nSelect a company from the list (File > Select a Company).")
                          .arg(name, nothingDone));
    const QString listed = row->text(QStringLiteral("DataFolderName")).trimmed();
    if (!TCompanyDM::SameFolder(listed, folder))
        throw DbError(QStringLiteral("The data of %1 is now kept in %2, no longer in %3 where this program opened "
                                     "it: its %6 was changed since. %4\r\nSelect the company again (File > "
                                     "Select a Company) to go on with its data where it is now%5.")
                          .arg(name, QDir::toNativeSeparators(listed), QDir::toNativeSeparators(folder.trimmed()),
                               nothingDone,
                               writing ? QStringLiteral(", then make your change again") : QString(),
                               UsesServer() ? QStringLiteral("Data Path") : QStringLiteral("Data Folder")));
    m_listedMark = mark;
}
