#include "app/CompanyDM.h"

#include "app/CompanyCopy.h"
#include "app/CompanyFiles.h"
#include "app/ConvertDM.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/KVAcctDM.h"
#include "app/schema/CatalogSchema.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/core/SaveFile.h"
#include "platform/db/RecordLock.h"
#include "platform/db/Schema.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>

TCompanyDM::TCompanyDM(TKVAcctDM &kv) : m_kv(kv), m_catalog(datafiles::catalogFileName(), kv.KVAcctSession)
{
}

TCompanyDM::~TCompanyDM()
{
    // The editor reads through the connection: it goes first.
    m_edit.reset();
}

namespace {

// Absolute, cleaned and, where the folder exists, with links resolved.
QString canonicalFolder(const QString &path)
{
    const QFileInfo info(QDir::fromNativeSeparators(path.trimmed()));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The file that marks a data folder made for a new company not listed yet,
// and the lock (on the folder's own lock file) its maker holds meanwhile.
QString unlistedMarkName()
{
    return QStringLiteral("NotListedYet");
}
const QString kUnlistedHold = QStringLiteral("NewCompanyFolder");

// Takes away a data folder that a failed new company made, with the files
// the program put in it; anything else found there keeps it.
void removeMadeFolder(const QString &folder)
{
    QDir dir(folder);
    const QString data = datafiles::companyDataFileName();
    for (const QString &file : {data, data + QStringLiteral("-wal"), data + QStringLiteral("-shm"),
                                data + QStringLiteral("-journal"), data + QStringLiteral(".locks"),
                                unlistedMarkName()})
        dir.remove(file);
    QDir().rmdir(folder);
}

// Empty and NULL texts read the same on the screen: a field left as it
// showed is no change.
bool sameAsShown(const QVariant &typed, const QVariant &stored)
{
    const auto empty = [](const QVariant &v) {
        return v.isNull() || !v.isValid() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
    };
    if (empty(typed) && empty(stored))
        return true;
    return Record::sameValue(typed, stored);
}

void saveLogo(const QString &folder)
{
    const QString target = QDir(folder).filePath(TCompanyDM::logoFileName());
    QDir().mkpath(folder);
    QFile::remove(target);
    // Written as a new file, not copied: a copy would take the resource's
    // read-only bits, and the folder's group may change the logo as it may
    // the company's data. A logo that cannot be written is no reason to
    // fail the company.
    QFile logo(QStringLiteral(":/logo/InvLogo.bmp"));
    try {
        if (logo.open(QIODevice::ReadOnly))
            korvel::saveWholeFile(target, logo.readAll());
    } catch (const KorvelError &e) {
        qWarning().noquote() << e.message();
    }
}

} // namespace

void TCompanyDM::CheckEntries(const Record &row)
{
    if (row.text(QStringLiteral("CoName")).trimmed().isEmpty())
        throw EntryRefusedError(QStringLiteral("CoName"),
                                QStringLiteral("Please enter the Company Name.\nEvery list of companies shows them by "
                                               "name."));
}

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
    // The first company goes on the list only once its data is made, so a
    // failure (a full disk) lists nothing and OK again makes one company.
    QString madeFolder;
    removeUnlistedFolders();
    try {
        m_kv.CreateCompany(m_kv.CompanyFolderName, sample, [&](const QString &folder) {
            const QString location = m_kv.DataLocation(folder);
            if (!db::isServerLocation(location) && !QFileInfo::exists(location))
                madeFolder = location;
            makeCompanyData(location, std::nullopt, [sample] { return sample; }, [&] {
                if (!madeFolder.isEmpty())
                    markUnlisted(madeFolder);
            });
        });
        unmarkListed();
    } catch (const KorvelError &e) {
        m_kv.KVAcctDatabase.close();
        unmarkListed();
        if (!madeFolder.isEmpty())
            removeMadeFolder(madeFolder);
        m_kv.CurrentCompany = -1;
        throw AppError(e.message());
    }
    OpenFirstCompany(m_kv.CurrentCompany, sample, today);
}

void TCompanyDM::OpenFirstCompany(int id, bool sample, const QDate &today)
{
    m_kv.OpenCompany(id);
    if (sample) {
        saveLogo(companyfiles::filesFolder(m_kv));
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

db::Database *TCompanyDM::ownCatalog()
{
    const QString location = m_kv.CatalogLocation();
    if (m_catalog.isOpen() && m_catalog.folder() == location)
        return &m_catalog.db();
    if (m_edit && m_edit->isEditing())
        throw AppError(QStringLiteral("The list of companies moved while a company was being edited."));
    m_edit.reset();
    if (!m_kv.UsesServer() && !QFileInfo::exists(datafiles::catalogFile(location)))
        return nullptr;
    try {
        m_catalog.openFolder(location);
    } catch (const DbOpenError &e) {
        if (e.reason() == DbOpenError::Reason::NotFound)
            return nullptr; // no company was made on this server yet
        throw;
    }
    return &m_catalog.db();
}

QString TCompanyDM::CompanyBeingEdited(const QString &name)
{
    const QString company = name.trimmed();
    return QStringLiteral("The company information%1 is being edited by another user.\r\nPlease try again later.")
        .arg(company.isEmpty() ? QString() : QStringLiteral(" of ") + company);
}

std::optional<Record> TCompanyDM::EditCompany(int id)
{
    CancelCompanyEdit();
    db::Database *catalog = nullptr;
    QString name;
    try {
        catalog = ownCatalog();
        if (!catalog)
            return std::nullopt;
        name = catalog->scalar(QStringLiteral("SELECT CoName FROM Company WHERE ID = ?"), {id}).toString();
    } catch (const KorvelError &e) {
        throw AppError(QStringLiteral("The list of companies could not be read.\r\n") + e.message());
    }
    const db::TableDef &table = companyCatalogTable();
    m_edit = std::make_unique<db::RowEditor>(*catalog, table.name, &table);
    m_edit->setMessages({.locked = CompanyBeingEdited(name),
                         .changed = QStringLiteral("Another user has changed the company information of %1 while you "
                                                   "were working with it.\r\nNothing was saved. Cancel, then open "
                                                   "Edit Current Company Info. again to see it as it is now.")
                                        .arg(name.trimmed()),
                         .deleted = QStringLiteral("Another user has deleted %1 from the list of companies while you "
                                                   "were working with it.\r\nNothing was saved.")
                                        .arg(name.trimmed())});
    try {
        m_edit->edit(id);
    } catch (const LockError &) {
        m_edit.reset();
        throw;
    } catch (const ChangedByOtherError &) {
        m_edit.reset();
        return std::nullopt;
    } catch (const KorvelError &e) {
        // Not another user's doing: said as what it is.
        m_edit.reset();
        throw AppError(QStringLiteral("The company information of %1 cannot be edited now.\r\n%2")
                           .arg(name.trimmed(), e.message()));
    }
    return m_edit->buffer().record();
}

void TCompanyDM::CancelCompanyEdit()
{
    if (m_edit)
        m_edit->cancel();
}

bool TCompanyDM::EditingCompany() const
{
    return m_edit && m_edit->isEditing();
}

QString TCompanyDM::BeginNewCompany()
{
    CancelNewCompany();
    removeUnlistedFolders();
    db::Database *catalog = nullptr;
    try {
        catalog = ownCatalog();
    } catch (const KorvelError &) {
        // Told by NextDataFolder below in its own words.
    }
    if (!catalog)
        return m_kv.NextDataFolder();
    // Asked once each: a key or folder another dialog holds is passed over,
    // never waited for.
    db::Session once = catalog->session();
    once.lockRetries = 0;
    const QString place = catalog->fileName();
    const auto reserve = [&](const QString &what, qint64 n) -> std::optional<db::RecordLock> {
        try {
            return db::RecordLock::row(place, once, what, n);
        } catch (const LockError &) {
            return std::nullopt;
        }
    };
    const db::TableDef &table = companyCatalogTable();
    qint64 key = qMax(catalog->keyCounter(table.name),
                      catalog->scalar(QStringLiteral("SELECT COALESCE(max(ID), 0) FROM Company")).toLongLong())
                 + 1;
    for (;; ++key) {
        if (std::optional<db::RecordLock> held = reserve(table.name, key)) {
            m_newKeyLock = std::move(*held);
            m_newKey = key;
            break;
        }
    }
    return m_kv.NextDataFolder([&](int n) {
        std::optional<db::RecordLock> held = reserve(QStringLiteral("NewDataFolder"), n);
        if (!held)
            return true;
        m_newFolderLock = std::move(*held);
        return false;
    });
}

void TCompanyDM::markUnlisted(const QString &folder)
{
    unmarkListed();
    db::Session once = m_kv.KVAcctSession;
    once.lockRetries = 0;
    // Held first, then written: whoever finds the mark finds it held.
    m_unlistedHold = db::RecordLock::table(datafiles::companyDataFile(folder), once, kUnlistedHold);
    m_unlistedMark = QDir(folder).filePath(unlistedMarkName());
    QFile mark(m_unlistedMark);
    if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("The file %1 could not be written in the new company's data folder: %2.")
                           .arg(QDir::toNativeSeparators(m_unlistedMark), mark.errorString()));
}

void TCompanyDM::unmarkListed()
{
    if (!m_unlistedMark.isEmpty())
        QFile::remove(m_unlistedMark);
    m_unlistedMark.clear();
    m_unlistedHold.release();
}

void TCompanyDM::removeUnlistedFolders()
{
    if (m_kv.UsesServer())
        return;
    db::Session once = m_kv.KVAcctSession;
    once.lockRetries = 0;
    const QDir companies(m_kv.CompanyFolderName);
    for (const QString &name : companies.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = companies.filePath(name);
        const QString mark = QDir(folder).filePath(unlistedMarkName());
        if (!QFileInfo::exists(mark))
            continue;
        db::RecordLock hold;
        try {
            hold = db::RecordLock::table(datafiles::companyDataFile(folder), once, kUnlistedHold);
        } catch (const KorvelError &) {
            continue; // being made now, or out of this account's reach
        }
        // Its maker lists the company, then removes the mark, then lets go:
        // a mark still there under the hold is a maker's that died, and the
        // list read now holds the company if it got that far.
        if (!QFileInfo::exists(mark))
            continue;
        bool listed = false;
        try {
            if (db::Database *catalog = ownCatalog())
                for (const Record &r : catalog->query(QStringLiteral("SELECT DataFolderName FROM Company")))
                    listed = listed || SameFolder(r.text(QStringLiteral("DataFolderName")), folder);
        } catch (const KorvelError &e) {
            qWarning("The unlisted data folder %s was left: the list of companies could not be read: %s",
                     qPrintable(folder), qPrintable(e.message()));
            return;
        }
        if (listed)
            QFile::remove(mark);
        else
            removeMadeFolder(folder);
    }
}

void TCompanyDM::CancelNewCompany()
{
    m_newKeyLock.release();
    m_newFolderLock.release();
    m_newKey = 0;
}

void TCompanyDM::makeCompanyData(const QString &location, std::optional<bool> multiCurrency,
                                 const std::function<bool()> &loadSample, const std::function<void()> &folderMade)
{
    TCreateDM create(m_kv.KVAcctDatabase);
    create.CreateDataFolder(location);
    if (folderMade)
        folderMade();
    create.CreateAllTables();
    if (multiCurrency)
        writeMultiCurrencyFlag(*multiCurrency);
    m_kv.StoreProgramVersion();
    if (loadSample && loadSample())
        create.LoadSampleData();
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
    if (m_newKey > 0)
        row.setValue(QStringLiteral("ID"), m_newKey);
    const auto reopenPrevious = [&] {
        try {
            if (previous > 0)
                m_kv.OpenCompany(previous);
        } catch (const KorvelError &) {
        }
    };
    const auto failure = [&](const KorvelError &e, const QString &more = QString()) {
        return AppError(QStringLiteral("The company \"%1\" could not be created.\r\n%2%3").arg(name, e.message(), more));
    };
    // Refused before anything is made: a text cut to its column would make
    // a company other than the one typed (a shorter folder, a shorter name).
    CheckEntries(row);
    db::requireWidths(companyCatalogTable(), row);
    m_kv.MultiCurrencyFlag = multiCurrency;
    int id = -1;
    if (m_kv.UsesServer()) {
        // The row and its schema, made together; a proposed name taken
        // meanwhile by another machine gives way to the next free one.
        id = m_kv.AppendServerCompany(row, folderProposed);
        folder = row.text(QStringLiteral("DataFolderName"));
        try {
            makeCompanyData(m_kv.DataLocation(folder), multiCurrency, loadSample);
        } catch (const KorvelError &e) {
            // No list row may point at a schema that was never finished.
            m_kv.KVAcctDatabase.close();
            const QString left = m_kv.TakeBackServerCompany(id, folder);
            reopenPrevious();
            throw failure(e, left);
        }
    } else {
        // The data first, the list's row last (one insert): a company that
        // could not be made (a full disk) is never listed, and nothing has
        // to be written, on a disk with no room, to take it off again.
        const bool madeFolder = !QFileInfo::exists(folder);
        try {
            makeCompanyData(folder, multiCurrency, loadSample, [&] {
                if (madeFolder)
                    markUnlisted(folder);
            });
            m_kv.KVAcctDatabase.close();
            id = m_kv.AppendCompany(row);
            unmarkListed();
        } catch (const KorvelError &e) {
            m_kv.KVAcctDatabase.close();
            unmarkListed();
            if (madeFolder)
                removeMadeFolder(folder);
            reopenPrevious();
            throw failure(e);
        }
    }
    CancelNewCompany();
    m_kv.OpenCompany(id);
    return id;
}

void TCompanyDM::SaveCompanyEdit(Record row, bool multiCurrency, const QString &oldFolder)
{
    const QString folder = row.text(QStringLiteral("DataFolderName")).trimmed();
    row.setValue(QStringLiteral("DataFolderName"), folder);
    const int id = int(row.integer(QStringLiteral("ID")));
    if (!EditingCompany() && !EditCompany(id))
        throw OtherUserError(QStringLiteral("Could not locate current Company information."));
    const db::TableDef &table = companyCatalogTable();
    CheckEntries(row);
    for (int i = 0; i < row.count(); ++i)
        if (!table.column(row.fieldName(i)))
            throw AppError(QStringLiteral("Unknown company field %1").arg(row.fieldName(i)));
    // Only a text this dialog changed must fit its column: one stored longer
    // by other means is written back as it was, never cut, never refused.
    {
        const Record asRead = m_edit->buffer().original();
        Record changed;
        for (int i = 0; i < row.count(); ++i)
            if (!sameAsShown(row.value(i), asRead.value(row.fieldName(i))))
                changed.setValue(row.fieldName(i), row.value(i));
        db::requireWidths(table, changed);
    }

    const bool moved = !SameFolder(folder, oldFolder);
    if (moved) {
        if (const QString why = DataPathRefusal(folder); !why.isEmpty())
            throw EntryRefusedError(QStringLiteral("DataFolderName"), why);
        if (const QString why = FolderChangeRefusal(); !why.isEmpty())
            throw AppError(why);
        // The new folder is made ready before the catalog row names it, so a
        // failure leaves the company where it was.
        try {
            TCreateDM create(m_kv.KVAcctDatabase);
            const QString location = m_kv.DataLocation(folder);
            const bool server = db::isServerLocation(location);
            // Data that is there is opened, never made anew: one that cannot
            // be opened is refused with its reason (a damaged file, a file of
            // another account) rather than taken for an empty folder.
            const bool dataThere = server ? m_kv.KVAcctDatabase.db().isServer()
                                                && m_kv.KVAcctDatabase.db().schemaExists(folder)
                                          : QFileInfo(datafiles::companyDataFile(QDir::fromNativeSeparators(folder)))
                                                .isFile();
            if (dataThere)
                m_kv.KVAcctDatabase.openFolder(server ? location : QDir::fromNativeSeparators(folder));
            db::Database &data = m_kv.KVAcctDatabase.db();
            if (dataThere && (data.tableExists(QStringLiteral("Version")) || data.tableExists(QStringLiteral("Clients")))) {
                // The check of every company opened from the list: data of a
                // newer program, or of a version that cannot be read, is not
                // worked on. An older one is updated once it is open (the
                // Version Update, with its copy first).
                const QString refusal = TConvertDM::RefusalFor(TConvertDM(m_kv.KVAcctDatabase).ReadDataVersion());
                if (!refusal.isEmpty())
                    throw AppError(QStringLiteral("%1\r\n\r\nThe Data Path of %2 stays %3.")
                                       .arg(refusal, m_kv.CoName.trimmed(),
                                            QDir::toNativeSeparators(oldFolder.trimmed())));
            } else {
                create.CreateDataFolder(location);
                create.CreateAllTables();
            }
        } catch (const KorvelError &e) {
            try {
                m_kv.OpenCompany(id);
            } catch (const KorvelError &) {
            }
            // A file there that is no company's data is the path's fault,
            // not the data's: told where the path is typed, with what to do.
            if (const auto *open = dynamic_cast<const DbOpenError *>(&e);
                open && open->reason() == DbOpenError::Reason::NotADatabase) {
                const QFileInfo file(open->path());
                const QString what = file.exists() && file.size() == 0
                                         ? QStringLiteral("is empty (0 bytes)")
                                         : QStringLiteral("is damaged or is not company data");
                throw EntryRefusedError(
                    QStringLiteral("DataFolderName"),
                    QStringLiteral("The file %1 %2. It was left untouched, and the Data Path of %3 stays %4.\r\n\r\n"
                                   "Type the folder that holds the company's data, or put a good copy of %5 in "
                                   "that folder (from the company's Backup folder or your own backups) and try "
                                   "again.")
                        .arg(open->path(), what, m_kv.CoName.trimmed(), QDir::toNativeSeparators(oldFolder.trimmed()),
                             datafiles::companyDataFileName()));
            }
            throw AppError(e.message());
        }
    }
    // Only what this dialog changed is written, and only onto the row as it
    // was read: another user's settings saved meanwhile are never undone.
    db::EditBuffer &buffer = m_edit->buffer();
    const Record asRead = buffer.original();
    for (int i = 0; i < row.count(); ++i) {
        const QString field = row.fieldName(i);
        if (field.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            continue;
        const bool same = sameAsShown(row.value(i), asRead.value(field));
        buffer.setValue(field, same ? asRead.value(field) : row.value(i));
    }
    const auto stayWhereItWas = [&] {
        if (!moved)
            return;
        try {
            m_kv.OpenCompany(id);
        } catch (const KorvelError &) {
        }
    };
    try {
        // The flag inside the row's transaction: a failure of either leaves
        // the row in edit, held, as it was, and OK again writes both.
        m_edit->post([&](qint64) { writeMultiCurrencyFlag(multiCurrency); });
    } catch (const ChangedByOtherError &e) {
        stayWhereItWas();
        throw OtherUserError(e.message());
    } catch (const KorvelError &) {
        stayWhereItWas();
        throwWriteFailure(QStringLiteral("The company information could not be saved."));
    }
    m_kv.MultiCurrencyFlag = multiCurrency;
    m_kv.OpenCompany(id);
}

QString TCompanyDM::DataPathRefusal(const QString &path) const
{
    const QString typed = path.trimmed();
    // Every company of a list on a server keeps its data there, in a
    // schema every computer of the office reads; a folder names a place on
    // one computer only.
    if (!m_kv.UsesServer() || typed.isEmpty() || db::isValidSchemaName(typed))
        return {};
    return QStringLiteral("The data of %1 is kept on the %2, which every computer that opens the company reads: its "
                          "Data Path is the name of its place there (now %3), not a folder of one computer. "
                          "\"%4\" was not taken.\r\nTo bring a company of a folder onto the server, use File > Move "
                          "a Company to the Server... .")
        .arg(m_kv.CoName.trimmed(), m_kv.Server.displayName(),
             m_kv.DataFolderName.trimmed(), typed);
}

bool TCompanyDM::DataPathExists(const QString &path)
{
    const QString name = path.trimmed();
    if (!db::isServerLocation(m_kv.DataLocation(name)))
        return QDir(name).exists();
    try {
        return m_kv.KVAcctDatabase.isOpen() && m_kv.KVAcctDatabase.db().isServer()
               && m_kv.KVAcctDatabase.db().schemaExists(name);
    } catch (const KorvelError &) {
        return false; // the question about making it follows
    }
}

QString TCompanyDM::NewDataPlaceQuestion(const QString &path) const
{
    if (!db::isServerLocation(m_kv.DataLocation(path.trimmed())))
        return QStringLiteral("Create NEW Data Folder?");
    return QStringLiteral("Create a NEW place \"%1\" for the data of %2 in the %3?")
        .arg(path.trimmed(), m_kv.CoName.trimmed(), m_kv.Server.displayName());
}

QString TCompanyDM::HeldPlaceQuestion(const QString &path) const
{
    if (!db::isServerLocation(m_kv.DataLocation(path.trimmed())))
        return QStringLiteral("This Data Folder already holds company data.  Do you wish to work with that data?");
    return QStringLiteral("The place \"%1\" in the %2 already holds company data.  Do you wish to work with that "
                          "data?")
        .arg(path.trimmed(), m_kv.Server.displayName());
}

QString TCompanyDM::FolderChangeRefusal()
{
    if (!m_kv.OthersHaveCompanyOpen())
        return {};
    // A company on a server has a place there, named by its Data Path; a
    // folder is one computer's.
    const QString what = m_kv.UsesServer() ? QStringLiteral("Data Path") : QStringLiteral("Data Folder");
    return QStringLiteral("The %2 of %1 cannot be changed now: another program has the company open (on "
                          "this computer, or on another one that shares its data). Nothing was changed.\r\nClose "
                          "the company there (close the program, or select another company in it), then change "
                          "the %2 again.")
        .arg(m_kv.CoName.trimmed(), what);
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
