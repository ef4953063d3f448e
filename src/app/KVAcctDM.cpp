/*
 * Holds the program-wide state of the open company and of the list of companies (the catalog),
 * whether both live in files of a folder or in schemas on a database server. The constructor loads
 * settings and opens the remembered company. OpenCompany wraps openCompany, which connects the
 * catalog, picks a row, opens its data, and reads the version, defaults, base currency and caches
 * before recording a settings snapshot. RefreshSettingsIfChanged compares a fresh snapshot with
 * that one, applies what changed and raises CurrenciesChanged through a zero-delay timer. The
 * other methods create, append, update and delete catalog rows and server schemas, and
 * DataModuleDestroy saves the settings once.
 */
#include "app/KVAcctDM.h"

#include "app/DataFiles.h"
#include "app/PhraseTemplates.h"
#include "app/schema/CatalogSchema.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/SaveFile.h"
#include "platform/db/RecordLock.h"
#include "platform/print/ReportCompany.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcKVAcct, "korvel.kvacct")

namespace {
// Set only by the first TKVAcctDM built; the report-heading name provider reads CoName through it.
TKVAcctDM *g_kvAcctDM = nullptr;

// Name order with ID as tie-break; openCompany's fallback choice and NextDataFolder's starting
// number both come from this order.
const QString CompanyOrder = QStringLiteral("SELECT * FROM Company ORDER BY CoName, ID");

Record sampleCompanyRow()
{
    Record r;
    r.setValue("CoName", "Harbor Light Consulting");
    r.setValue("Addr1", "1200 Commerce Street, Suite 400");
    r.setValue("Addr2", "Riverton, OH 45002");
    r.setValue("PhoneNo", "(513) 555-0142");
    r.setValue("FaxNo", "(513) 555-0142");
    r.setValue("CellNo", "(513) 555-0199");
    r.setValue("EMailAddr", "billing@harborlight.example.com");
    r.setValue("WebAddr", "www.harborlight.example.com");
    r.setValue("InvComments", "Thank you for choosing Harbor Light Consulting.");
    r.setValue("MileageRate", QVariant::fromValue(Money::fromRaw(3000)));
    return r;
}

// The words for a catalog or data file that would not open: which file or
// folder, that nothing was changed, and what the user can do. Other
// failures keep the engine's own text after `fallback`.
QString openFailureText(const KorvelError &e, const QString &subject, const QString &fileKind,
                        const QString &restoreHint, const QString &fallback)
{
    // Only a DbOpenError with a known reason gets its own wording; any other error, or the reason
    // Other, is the fallback line followed by the engine's message.
    const auto *open = dynamic_cast<const DbOpenError *>(&e);
    if (!open || open->reason() == DbOpenError::Reason::Other)
        return fallback + QStringLiteral("\r\n") + e.message();
    const QString again = QStringLiteral("then start the program again.");
    switch (open->reason()) {
    case DbOpenError::Reason::NotADatabase: {
        // An existing file of 0 bytes is reported as empty rather than as damaged, because the two
        // call for different explanations.
        const QFileInfo file(open->path());
        const QString what = file.exists() && file.size() == 0
                                 ? QStringLiteral("The file is empty (0 bytes).")
                                 : QStringLiteral("The file is damaged or is not %1.").arg(fileKind);
        return QStringLiteral("%1 could not be read from the file %2.\r\n"
                              "%3 It was left untouched.\r\n\r\n"
                              "%4")
            .arg(subject, open->path(), what, restoreHint);
    }
    case DbOpenError::Reason::FolderReadOnly:
        return QStringLiteral("%1 is in the folder %2, which cannot be written to.\r\n"
                              "The folder may be on a read-only disk, or you may not have permission to change "
                              "it. Nothing in it was changed.\r\n\r\n"
                              "Copy the folder to a disk you can write to, or ask for permission to change it, %3")
            .arg(subject, open->path(), again);
    case DbOpenError::Reason::FileReadOnly:
        return QStringLiteral("%1 is in the file %2, which cannot be written to.\r\n"
                              "The file may be marked read-only, or you may not have permission to change it. "
                              "It was left untouched.\r\n\r\n"
                              "Allow changes to the file, %3")
            .arg(subject, open->path(), again);
    case DbOpenError::Reason::Disk:
        // The engine's text names the file, the disk's trouble and what to
        // do about it.
        return QStringLiteral("%1 could not be opened. Nothing in it was changed.\r\n%2 Then start the program again.")
            .arg(subject, e.message());
    case DbOpenError::Reason::NotFound: {
        // The place the list names is gone: a disk not connected, a folder
        // moved or renamed, a file taken away.
        const QFileInfo place(open->path());
        // For a relative path the switch is left, and the text falls through to the fallback line
        // plus the engine's message.
        if (!place.isAbsolute())
            break; // a schema of a server: its message names it
        const QString openAgain = QStringLiteral("Then open the company again (File > Select a Company).");
        // A path ending in the data or catalog file name means the file is gone from a folder that
        // exists, so the restore hint fits. Example: ".../Data2/KorvelData.db" gets the file text.
        // Any other absolute path, such as ".../Data2", is taken as a missing folder.
        if (place.fileName() == datafiles::companyDataFileName() || place.fileName() == datafiles::catalogFileName())
            return QStringLiteral("%1 could not be found: the file %2 is not there.\r\n\r\n%3")
                .arg(subject, open->path(), restoreHint);
        return QStringLiteral("%1 could not be found: the folder %2 does not exist.\r\n\r\n"
                              "If it is on a disk that is not connected now (a USB disk, a network drive), connect "
                              "it; if the folder was moved or renamed, put it back where it was. %3")
            .arg(subject, open->path(), openAgain);
    }
    case DbOpenError::Reason::Other:
        break;
    }
    return fallback + QStringLiteral("\r\n") + e.message();
}

QString catalogOpenFailure(const KorvelError &e, const QString &folder)
{
    // The folder in the fallback line is shown with native separators unless it names a server
    // location, which is shown as given.
    return openFailureText(e, QStringLiteral("The list of companies"), QStringLiteral("a list of companies"),
                           QStringLiteral("Put back a copy of this file from your backups, then start the program "
                                          "again."),
                           QStringLiteral("The list of companies in %1 could not be opened.")
                               .arg(db::isServerLocation(folder) ? folder : QDir::toNativeSeparators(folder)));
}

// A server's refusal (no privilege, server away) says more than the
// program's own "could not create" line: both are kept.
QString withServerReason(const QString &message, const KorvelError &e)
{
    const auto *dbError = dynamic_cast<const DbError *>(&e);
    // Only a DbError whose cause is classified keeps the server's message; a cause of Other, or an
    // error that is not a DbError, leaves just the program's line.
    if (dbError && dbError->cause() != DbError::Cause::Other)
        return message + QStringLiteral("\r\n") + e.message();
    return message;
}

// The tables a company made by the program always has; the other few are
// missing from a folder whose data path was once changed, and made when
// first needed.
QStringList essentialCompanyTables()
{
    // Tables left out of the check: every other table in companySchema is required, so adding a
    // table to the schema makes it required on the server too.
    static const QStringList optional = {QStringLiteral("InvCmts"), QStringLiteral("Language"),
                                         QStringLiteral("MiscInv"), QStringLiteral("MiscPay")};
    QStringList out;
    for (const db::TableDef &t : companySchema().tables())
        if (!optional.contains(t.name))
            out << t.name;
    return out;
}

// A catalog that cannot be opened for a reason the user can act on is
// reported as such, not as the table that could not be made.
void throwIfCatalogUnusable(const KorvelError &e, const QString &folder)
{
    // Only an open failure with a known reason is replaced here; other errors return, and the
    // caller throws its own message.
    const auto *open = dynamic_cast<const DbOpenError *>(&e);
    if (open && open->reason() != DbOpenError::Reason::Other)
        throw AppError(catalogOpenFailure(e, folder));
}

// A key asked for (one a new-company dialog reserved) that a program
// reserving none gave out meanwhile is left to the list to choose.
void dropTakenKey(db::Database &catalog, Record &row)
{
    // Example: the row asks for ID 7 and the catalog already has 7, so ID is set to null and the
    // insert picks the key; a missing or null ID is left as it is.
    if (row.contains(QStringLiteral("ID")) && !row.isNull(QStringLiteral("ID"))
        && catalog.scalar(QStringLiteral("SELECT count(*) FROM Company WHERE ID = ?"), {row.value(QStringLiteral("ID"))})
                   .toInt()
               > 0)
        row.setValue(QStringLiteral("ID"), QVariant());
}

Record newCompanyRow()
{
    // The text fields are empty strings rather than nulls, while CreateCompany sets the
    // Addr3–Addr5 and BeeperNo fields to null afterwards.
    Record r;
    r.setValue("CoName", "New Company");
    for (const char *f : {"Addr1", "Addr2", "PhoneNo", "FaxNo", "CellNo", "EMailAddr", "WebAddr", "InvComments"})
        r.setValue(f, QString(""));
    r.setValue("MileageRate", QVariant::fromValue(Money()));
    return r;
}
} // namespace

TKVAcctDM::TKVAcctDM(QObject *parent)
    : QObject(parent)
    , KVAcctDatabase(datafiles::companyDataFileName(), KVAcctSession)
    , CompanyDatabase(datafiles::catalogFileName(), KVAcctSession)
{
    setObjectName(QStringLiteral("KVAcctDM"));
    // What every command meets while no company is open (its data gone at
    // the start, a switch that failed): what to do about it.
    KVAcctDatabase.setClosedText(NoCompanyOpenText());
    // Only the first instance registers the company-name provider; the lambda reads through
    // g_kvAcctDM, so it yields an empty name once that is cleared.
    if (!g_kvAcctDM) {
        g_kvAcctDM = this;
        // Report headings carry the open company's name.
        SetCompanyNameProvider([] { return g_kvAcctDM ? g_kvAcctDM->CoName : QString(); });
    }

    GettingStarted = false;
    LoggingOn = false;
    TimerRunning = 0;
    ProgramFolder = korvel::programFolder();
    ProductVersion = GetProductVersion();
    // ParseVersion leaves all three numbers at zero on failure, so an unreadable product version
    // falls back to 1.2.0 here.
    if (!ParseVersion(ProductVersion, &ProductMajor, &ProductMinor, &ProductRelease)) {
        ProductMajor = 1;
        ProductMinor = 2;
        ProductRelease = 0;
    }

    // Settings are loaded before OpenCompany, which opens whatever CurrentCompany holds after they
    // are read.
    LoadSettings(ProgramFolder);
    // Told when the e-mail settings are opened, not at every start.
    if (const QString warning = SmtpSettings.Load(ProgramFolder, SmtpScrambleKey); !warning.isEmpty())
        qCWarning(lcKVAcct).noquote() << warning;

    try {
        // A failed open does not stop construction: the text is kept in StartupError, and the
        // employee pick below is skipped.
        OpenCompany(CurrentCompany);
    } catch (const KorvelError &e) {
        StartupError = e.message();
        return;
    }

    if (CompanyIsOpen()) {
        try {
            // LIMIT 2 is enough to tell "exactly one" from "more than one". Only a company with a
            // single employee makes that employee current; otherwise CurrentEmpId keeps its value
            // from the settings.
            const RecordSet employees = KVAcctDatabase.db().query(QStringLiteral("SELECT ID FROM Employee LIMIT 2"));
            if (employees.size() == 1)
                CurrentEmpId = employees.first().id("ID");
        } catch (const KorvelError &) {
            // Without a readable employee list the settings' employee stays.
        }
    }
}

TKVAcctDM::~TKVAcctDM()
{
    try {
        // DataModuleDestroy may throw when settings cannot be saved; the destructor only logs
        // that, since it must not throw.
        DataModuleDestroy();
    } catch (const KorvelError &e) {
        qCWarning(lcKVAcct).noquote() << e.message();
    }
    if (g_kvAcctDM == this) {
        g_kvAcctDM = nullptr;
        SetCompanyNameProvider({});
    }
}

TKVAcctDM *TKVAcctDM::instance()
{
    return g_kvAcctDM;
}

namespace {
// The program is ending: nothing can be tried again now. What was lost is
// this run's settings; the file written at the end of an earlier run (if
// any) is still whole, since a settings file is replaced whole or not at all.
QString settingsLostAtExit(const KorvelError &e, const QString &fileName, const QString &what)
{
    // When the write error carries an error code, its file name and a cause sentence replace the
    // generic message. The existence test then uses the failed file's own path in place of the
    // expected one.
    const auto *write = dynamic_cast<const korvel::FileWriteError *>(&e);
    QString why = e.message();
    if (write && write->error() != 0)
        why = QStringLiteral("Cannot write the file %1: %2")
                  .arg(QDir::toNativeSeparators(write->fileName()), korvel::fileWriteCauseForLater(write->error()));
    const bool earlier = QFileInfo::exists(write ? write->fileName() : fileName);
    return QStringLiteral("The %1 of this run could not be saved.\r\n%2\r\n\r\n%3")
        .arg(what, why,
             earlier ? QStringLiteral("The %1 saved before stay as they were, and the program starts with them next "
                                      "time.")
                           .arg(what)
                     : QStringLiteral("The program starts with its usual %1 next time.").arg(what));
}
} // namespace

void TKVAcctDM::DataModuleDestroy()
{
    // Runs at most once, so an explicit call before the destructor does not save the settings a
    // second time.
    if (m_destroyed)
        return;
    m_destroyed = true;
    const QString settingsFile = korvel::fileInFolder(ProgramFolder, settingsFileName());
    const QString smtpFile = korvel::fileInFolder(ProgramFolder, TSmtpSettings::fileName());
    // The open-company mark is released and both databases closed before saving, so these steps
    // happen even when a save below throws.
    m_openMark.release();
    KVAcctDatabase.close();
    CompanyDatabase.close();
    try {
        // A failed settings save throws before the e-mail settings are saved.
        SaveSettings(ProgramFolder);
    } catch (const KorvelError &e) {
        throw AppError(settingsLostAtExit(e, settingsFile, QStringLiteral("settings")));
    }
    try {
        SmtpSettings.Save(ProgramFolder, SmtpScrambleKey);
    } catch (const KorvelError &e) {
        throw AppError(settingsLostAtExit(e, smtpFile, QStringLiteral("e-mail settings")));
    }
}

QString TKVAcctDM::GetTempFolder()
{
    return QDir::tempPath();
}

bool TKVAcctDM::FolderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool TKVAcctDM::ParseVersion(const QString &text, int *major, int *minor, int *release)
{
    *major = *minor = *release = 0;
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || numbers[i] < 0)
            return false;
    }
    *major = numbers[0];
    *minor = numbers[1];
    *release = numbers[2];
    return true;
}

void TKVAcctDM::clearCompanyCopies()
{
    // Blanks every copied company field, including DataFolderName, so no value of a previous
    // company survives a switch or a failed open.
    for (QString *s : {&CoName, &Addr1, &Addr2, &Addr3, &Addr4, &Addr5, &PhoneNo, &FaxNo, &CellNo, &BeeperNo,
                       &EMailAddr, &WebAddr, &InvComments, &DataFolderName, &TaxDescr})
        s->clear();
    TaxRate = 0.0;
}

void TKVAcctDM::copyCompany(const Record &row)
{
    // CurrentCompany and OpenCompanyId both take the row's ID, and the data folder is copied only
    // here.
    CurrentCompany = OpenCompanyId = row.id("ID");
    DataFolderName = row.text("DataFolderName");
    copyCompanyDetails(row);
}

// Used alone by RefreshSettingsIfChanged, so a refresh updates name, address and tax fields but
// never the ID or data folder the company was opened with.
void TKVAcctDM::copyCompanyDetails(const Record &row)
{
    CoName = row.text("CoName");
    Addr1 = row.text("Addr1");
    Addr2 = row.text("Addr2");
    Addr3 = row.text("Addr3");
    Addr4 = row.text("Addr4");
    Addr5 = row.text("Addr5");
    PhoneNo = row.text("PhoneNo");
    FaxNo = row.text("FaxNo");
    CellNo = row.text("CellNo");
    BeeperNo = row.text("BeeperNo");
    EMailAddr = row.text("EMailAddr");
    WebAddr = row.text("WebAddr");
    InvComments = row.text("InvComments");
    TaxDescr = row.text("TaxDescr");
    TaxRate = row.real("TaxRate");
}

bool TKVAcctDM::ConnectCompanyDatabase()
{
    // Whether it returns false or throws, CurrentCompany ends at -1, so no stale id is left to
    // open after a missing or unreadable catalog.
    try {
        if (connectCatalog())
            return true;
    } catch (const KorvelError &) {
        CurrentCompany = -1;
        throw;
    }
    CurrentCompany = -1;
    return false;
}

QString TKVAcctDM::CatalogLocation() const
{
    if (UsesServer())
        return db::ServerLocation{Server, ServerCatalogSchema()}.text();
    return CompanyFolderName;
}

QString TKVAcctDM::DataLocation(const QString &dataFolderName) const
{
    const QString name = dataFolderName.trimmed();
    // A data folder name is treated as a server schema only when it is a valid schema name;
    // otherwise the untrimmed text is returned and used as a folder path.
    if (UsesServer() && db::isValidSchemaName(name))
        return db::ServerLocation{Server, name}.text();
    return dataFolderName;
}

bool TKVAcctDM::connectCatalog()
{
    if (UsesServer()) {
        // A session open on the list already is kept (openFolder).
        try {
            // A NotFound here means the catalog schema is missing, which connectCatalog reports as
            // "no catalog" (false) rather than as an error.
            CompanyDatabase.openFolder(CatalogLocation());
        } catch (const DbOpenError &e) {
            if (e.reason() == DbOpenError::Reason::NotFound)
                return false; // no company was made on this server yet
            // The list is there but out of this login's reach: never a
            // reason to offer a first company.
            if (e.cause() == DbError::Cause::NoPrivilege && e.message().contains(QLatin1String("privilege USAGE")))
                throw AppError(QStringLiteral("User %1 has no access to the company list on the %2: the privilege "
                                              "USAGE on schema %3 is missing. Ask the server's administrator to grant "
                                              "it to %1, or to the office's group role named by Role= in the [Server] "
                                              "section of %4.")
                                   .arg(Server.user, Server.displayName(), ServerCatalogSchema(), settingsFileName()));
            throw AppError(QStringLiteral("The list of companies could not be opened.\r\n") + e.message());
        }
    } else {
        // For a file catalog any open connection is closed first, and a missing catalog file
        // returns false without creating one.
        CompanyDatabase.close();
        if (!QFileInfo::exists(datafiles::catalogFile(CompanyFolderName)))
            return false;
    }
    try {
        // The server branch has already opened the catalog, so only the file case opens here.
        if (!CompanyDatabase.isOpen())
            CompanyDatabase.openFolder(CompanyFolderName);
        // The catalog file also holds the phrase templates: a file without
        // `Company` is a folder where no company was made yet.
        if (!CompanyDatabase.db().tableExists(QStringLiteral("Company"))) {
            CompanyDatabase.close();
            return false;
        }
        // The count is not used; it checks that the Company table can actually be read, so a
        // damaged file fails here rather than later.
        CompanyDatabase.db().scalar(QStringLiteral("SELECT count(*) FROM Company"));
    } catch (const KorvelError &e) {
        CompanyDatabase.close();
        throw AppError(catalogOpenFailure(e, UsesServer() ? Server.displayName() : CompanyFolderName));
    }
    return true;
}

db::Database &TKVAcctDM::catalog()
{
    // Reconnects when the catalog is closed or lacks a Company table, and throws instead of
    // returning a database without a company list.
    if (!(CompanyDatabase.isOpen() && CompanyDatabase.db().tableExists(QStringLiteral("Company"))) && !connectCatalog())
        throw AppError(QStringLiteral("There is no list of companies in %1.")
                           .arg(UsesServer() ? Server.displayName() : QDir::toNativeSeparators(CompanyFolderName)));
    return CompanyDatabase.db();
}

QString TKVAcctDM::NoCompanyOpenText()
{
    return QStringLiteral("No company is open, so this cannot be done now.\r\n\r\n"
                          "Open a company with File > Select a Company, or set one up with File > Setup a NEW "
                          "Company; then try again.");
}

void TKVAcctDM::OpenCompany(int id)
{
    // The previous id, open state and catalog location are captured before openCompany clears
    // them, so a failed switch can be undone.
    const int previous = CurrentCompany;
    const bool wasOpen = m_companyOpen;
    const QString list = CatalogLocation();
    try {
        openCompany(id);
    } catch (const KorvelError &e) {
        // Only a switch within one list: an id of another list (the move to
        // a server) names another company.
        if (id == previous || CatalogLocation() != list) {
            KVAcctDatabase.close();
            throw;
        }
        // The refusal of the company asked for is kept because a later openCompany(previous)
        // clears m_lastError. Example: with company 3 open, opening 5 fails, so 3 is reopened, and
        // m_lastError still carries the text about company 5.
        const QString refused = m_lastError.isEmpty() ? e.message() : m_lastError;
        if (wasOpen) {
            try {
                openCompany(previous);
            } catch (const KorvelError &again) {
                // Not any more: none is open.
                qCDebug(lcKVAcct).noquote() << again.message();
            }
        } else {
            // With nothing open before, the state is reset to "no company open" while
            // CurrentCompany keeps the id that was current before the attempt.
            KVAcctDatabase.close();
            clearCompanyCopies();
            CurrentCompany = previous;
            OpenCompanyId = -1;
            m_companyOpen = false;
        }
        m_lastError = refused;
        throw;
    }
}

void TKVAcctDM::openCompany(int id)
{
    // Opened again (its information saved): what changed is said; another
    // company's views are not this one's.
    const int reopened = m_companyOpen ? OpenCompanyId : -1;
    MultiCurrencyFlag = false;
    OpenCompanyId = -1;
    clearCompanyCopies();
    DataVersion.clear();
    DataMajor = DataMinor = DataRelease = 0;
    // Caches of another company must never be read for this one.
    CurrencyMem.clear();
    LanguageMem.clear();
    m_companyOpen = false;
    m_lastError.clear();

    // The mark of the company open before is released before the new one is chosen.
    m_openMark.release();
    // The company's connection stays until the company to open is known: a
    // server session open on it already is kept (openFolder).
    CurrentCompany = id;

    try {
        if (ConnectCompanyDatabase()) {
            const RecordSet rows = CompanyDatabase.db().query(CompanyOrder);
            // The first company in name order is the default. It is used for a negative id, and
            // also when a non-negative id matches no row, so an unknown id opens the first company
            // listed.
            const Record *chosen = rows.isEmpty() ? nullptr : &rows.first();
            if (id >= 0)
                for (const Record &r : rows)
                    if (r.id("ID") == id) {
                        chosen = &r;
                        break;
                    }
            if (chosen)
                copyCompany(*chosen);
            else
                CurrentCompany = -1; // an empty catalog: nothing to open
        }
    } catch (const KorvelError &e) {
        KVAcctDatabase.close();
        CurrentCompany = OpenCompanyId = -1;
        m_lastError = e.message();
        throw AppError(m_lastError);
    }

    // No catalog, an empty catalog or a chosen ID of 0 or less all end here, with the data
    // connection closed and no error.
    if (CurrentCompany <= 0) {
        KVAcctDatabase.close();
        return;
    }

    const QString location = DataLocation(DataFolderName);
    // A server session of the company open before stays when the server
    // refused this one a session of its own: OpenCompany goes back to it
    // without asking the server for another.
    const auto closeWhatFailed = [&] {
        // Closed only when the connection is the one just tried; if openFolder kept a session to
        // another location, that session is left for OpenCompany to return to.
        if (KVAcctDatabase.folder() == location)
            KVAcctDatabase.close();
    };
    try {
        KVAcctDatabase.openFolder(location);
        if (KVAcctDatabase.db().isServer())
            checkServerCompanyComplete();
        // The version is read before defaults and caches because the DataMajor/DataMinor test
        // below depends on it.
        ReadDatabaseVersion();
    } catch (const AppError &e) {
        closeWhatFailed();
        m_lastError = e.message();
        throw;
    } catch (const KorvelError &e) {
        closeWhatFailed();
        m_lastError = openFailureText(
            e, QStringLiteral("The data of %1").arg(CoName.trimmed()), QStringLiteral("company data"),
            QStringLiteral("Put back a copy of this file from the company's Backup folder or from your own "
                           "backups, then open the company again."),
            QStringLiteral("The data of %1 could not be opened.").arg(CoName.trimmed()));
        throw AppError(m_lastError);
    }
    // Taken before the settings are read: a change landing while they are
    // read is found by the next refresh.
    rememberSettings();
    ReadDefaults();
    ReadBaseCurrency();
    // Data older than 1.1 (for example 1.0.5, or an empty version read as 0.0.0) skips the
    // currency and language caches, which stay empty.
    if (DataMajor > 1 || (DataMajor == 1 && DataMinor >= 1)) {
        LoadCurrencyMem();
        LoadLanguageMem();
    }
    m_companyOpen = true;
    watchOpenCompany();
    // Reopening the same company notifies listeners when its currencies differ from before. For a
    // different company the new state only becomes the baseline, because the old company's
    // currency views do not apply to it.
    if (OpenCompanyId == reopened)
        sayIfCurrenciesChanged();
    else
        m_currencyState = currencyState();
}

TKVAcctDM::SettingsRows TKVAcctDM::readSettingsRows()
{
    SettingsRows rows;
    db::Database &data = KVAcctDatabase.db();
    // The data change mark is taken before the rows are read, so a write that lands during the
    // reads makes the next unchangedSince test fail and triggers a reread.
    rows.dataMark = data.changeMark();
    rows.defaults = DefaultsRecord();
    rows.currencies = data.query(QStringLiteral("SELECT * FROM Currency ORDER BY ID"));
    if (CompanyDatabase.isOpen()) {
        db::Database &list = CompanyDatabase.db();
        rows.catalogMark = list.changeMark();
        // The catalog row is read only while the catalog is open; otherwise company stays empty
        // and the catalog mark is not set.
        rows.company = list.queryOne(QStringLiteral("SELECT * FROM Company WHERE ID = ?"), {OpenCompanyId});
    }
    return rows;
}

void TKVAcctDM::rememberSettings()
{
    // The generation changes on every snapshot attempt, including a failed one that leaves no
    // snapshot.
    ++m_settingsGeneration;
    try {
        m_settingsRows = readSettingsRows();
    } catch (const KorvelError &e) {
        // Data too old for the currency table: the next refresh reads again.
        qCDebug(lcKVAcct).noquote() << e.message();
        m_settingsRows.reset();
    }
}

bool TKVAcctDM::RefreshSettingsIfChanged()
{
    // With no company open, or its data closed, there is nothing to refresh.
    if (!m_companyOpen || !KVAcctDatabase.isOpen())
        return false;
    // Without a snapshot the mark shortcut is skipped, and a full read follows.
    if (m_settingsRows) {
        // On a file: not one row written by anyone since the last look.
        const bool listUnchanged = !CompanyDatabase.isOpen()
                                || CompanyDatabase.db().unchangedSince(m_settingsRows->catalogMark);
        if (listUnchanged && KVAcctDatabase.db().unchangedSince(m_settingsRows->dataMark))
            return false;
    }
    SettingsRows now;
    try {
        now = readSettingsRows();
    } catch (const KorvelError &e) {
        // What was read before stays: a failed look is no reason to switch
        // a company's currencies off.
        qCDebug(lcKVAcct).noquote() << e.message();
        return false;
    }
    // Example: only an exchange rate changed in Currency, so now differs from the snapshot, and
    // defaults, base currency, the currency cache and company details are all applied again.
    const bool changed = !m_settingsRows || !(now == *m_settingsRows);
    m_settingsRows = std::move(now);
    if (!changed)
        return false;
    takeDefaults(m_settingsRows->defaults);
    // The first currency row flagged as base wins, the same choice as ReadBaseCurrency's ORDER BY
    // ID LIMIT 1.
    const Record *base = nullptr;
    for (const Record &r : m_settingsRows->currencies)
        if (r.flag("BaseCurrencyFlag")) {
            base = &r;
            break;
        }
    takeBaseCurrency(base);
    // The same version gate as in openCompany, so older data never fills the currency cache on
    // refresh.
    if (DataMajor > 1 || (DataMajor == 1 && DataMinor >= 1))
        takeCurrencies(m_settingsRows->currencies);
    // The data folder stays the one this company was opened in.
    if (m_settingsRows->company)
        copyCompanyDetails(*m_settingsRows->company);
    // Bumped a second time only when something was applied.
    ++m_settingsGeneration;
    sayIfCurrenciesChanged();
    return true;
}

void TKVAcctDM::NoteCurrenciesChanged()
{
    // Read whatever the last look found: the currencies may have been taken
    // since without it (LoadCurrencyMem), and a change that brings them
    // back to what that look saw (a currency added elsewhere, then deleted
    // here) would otherwise count as none and keep the deleted one.
    m_settingsRows.reset();
    RefreshSettingsIfChanged();
    // The baseline is reset before the notice, so the notice goes out even when the state matches
    // the previous one.
    m_currencyState = currencyState();
    sayCurrenciesChanged();
}

TKVAcctDM::CurrencyState TKVAcctDM::currencyState() const
{
    return {MultiCurrencyFlag, BaseCurrencyId, CurrencyMem.rows()};
}

void TKVAcctDM::sayIfCurrenciesChanged()
{
    CurrencyState now = currencyState();
    if (now == m_currencyState)
        return;
    m_currencyState = std::move(now);
    sayCurrenciesChanged();
}

void TKVAcctDM::sayCurrenciesChanged()
{
    // Several calls within one pass of the event loop are merged: the pending flag lets only the
    // first schedule a timer, and the flag clears just before the signal is emitted.
    if (m_currenciesChangePending)
        return;
    m_currenciesChangePending = true;
    // A zero-delay timer delays the signal until the current call chain, such as openCompany, has
    // finished updating the state.
    QTimer::singleShot(0, this, [this] {
        m_currenciesChangePending = false;
        emit CurrenciesChanged();
    });
}

void TKVAcctDM::checkServerCompanyComplete()
{
    db::Database &d = KVAcctDatabase.db();
    // One question for all of them: this runs at every open of a company.
    const QStringList missing = d.missingTables(essentialCompanyTables());
    if (missing.isEmpty())
        return;
    const QString name = CoName.trimmed();
    throw AppError(QStringLiteral("The data of %1 on the %2 is incomplete: schema %3 lacks the tables %4. It was not "
                                  "set up or moved to the end.\r\n\r\n"
                                  "Delete %1 from the list (File > Delete Company; its schema is left on the server "
                                  "for the administrator), then set it up or move it to the server again.")
                       .arg(name, Server.displayName(), DataFolderName.trimmed(), missing.join(QStringLiteral(", "))));
}

void TKVAcctDM::ReadDatabaseVersion()
{
    DataVersion.clear();
    DataMajor = DataMinor = DataRelease = 0;
    db::Database &d = KVAcctDatabase.db();
    const std::optional<Record> row = d.queryOne(QStringLiteral("SELECT VersionNo FROM Version ORDER BY ID LIMIT 1"));
    // Without a Version row DataVersion stays empty and the version reads as 0.0.0, which keeps
    // the caches off.
    if (!row)
        return;
    DataVersion = row->text("VersionNo").trimmed();
    // The result is not checked; an unreadable version leaves DataMajor, DataMinor and DataRelease
    // at zero.
    ParseVersion(DataVersion, &DataMajor, &DataMinor, &DataRelease);
}

void TKVAcctDM::ReadDefaults()
{
    try {
        takeDefaults(DefaultsRecord());
    } catch (const KorvelError &e) {
        qCWarning(lcKVAcct).noquote() << e.message();
        // On a read failure the built-in defaults are applied rather than keeping the previous
        // values.
        takeDefaults(std::nullopt);
    }
}

void TKVAcctDM::takeDefaults(const std::optional<Record> &row)
{
    // A company without a defaults row gets the documented defaults, never
    // the previous company's.
    MultiCurrencyFlag = false;
    InvoiceType = 0;
    TrackStartStopTimes = false;
    ShowStartStopTimesOnInvoice = false;
    InvoiceFontName = QStringLiteral("Arial");
    if (row) {
        MultiCurrencyFlag = row->flag("MultiCurrencyFlag");
        InvoiceType = int(row->integer("InvoiceType"));
        TrackStartStopTimes = row->flag("TrackStartStopTimes");
        ShowStartStopTimesOnInvoice = row->flag("ShowStartStopTimesOnInvoice");
        InvoiceFontName = row->text("InvoiceFontName");
    }
    // Example: a stored font name of "" or "  " becomes "Arial".
    if (InvoiceFontName.trimmed().isEmpty())
        InvoiceFontName = QStringLiteral("Arial");
}

std::optional<Record> TKVAcctDM::DefaultsRecord()
{
    return KVAcctDatabase.db().queryOne(QStringLiteral("SELECT * FROM Defaults ORDER BY ID LIMIT 1"));
}

void TKVAcctDM::ReadBaseCurrency()
{
    try {
        const std::optional<Record> row = KVAcctDatabase.db().queryOne(
            QStringLiteral("SELECT * FROM Currency WHERE BaseCurrencyFlag = 1 ORDER BY ID LIMIT 1"));
        takeBaseCurrency(row ? &*row : nullptr);
    } catch (const KorvelError &e) {
        qCWarning(lcKVAcct).noquote() << e.message();
        // A failed read uses currency 1 but, unlike a missing base row, does not set
        // NoBaseCurrency.
        NoBaseCurrency = false;
        BaseCurrencyId = 1;
        BaseCurrencySymbol.clear();
    }
}

void TKVAcctDM::takeBaseCurrency(const Record *row)
{
    NoBaseCurrency = !row;
    // With no base row the ID still falls back to 1 and the symbol is empty, while NoBaseCurrency
    // tells callers the fallback is in use.
    BaseCurrencyId = row ? row->id("ID") : 1;
    BaseCurrencySymbol = row ? row->text("CurrencySymbol") : QString();
}

void TKVAcctDM::LoadCurrencyMem()
{
    try {
        takeCurrencies(KVAcctDatabase.db().query(QStringLiteral("SELECT * FROM Currency ORDER BY ID")));
    } catch (const KorvelError &e) {
        qCWarning(lcKVAcct).noquote() << e.message();
        CurrencyMem.clear();
    }
    // Read while a company is opened: said once it is open.
    if (m_companyOpen)
        sayIfCurrenciesChanged();
}

void TKVAcctDM::takeCurrencies(const RecordSet &rows)
{
    // The cache is emptied first, so its rows always match the given set, in the order given (ID
    // order from both callers).
    CurrencyMem.clear();
    for (const Record &r : rows) {
        TCurrencyRow c;
        c.Id = r.id("ID");
        c.Descr = r.text("Descr");
        c.Symbol = r.text("Symbol");
        c.InvDescr = r.text("InvDescr");
        c.ExchangeRate = r.real("ExchangeRate");
        c.BaseCurrencyFlag = r.flag("BaseCurrencyFlag");
        c.CurrencySymbol = r.text("CurrencySymbol");
        CurrencyMem.append(c);
    }
}

void TKVAcctDM::LoadLanguageMem()
{
    LanguageMem.clear();
    try {
        for (const Record &r : KVAcctDatabase.db().query(QStringLiteral("SELECT * FROM Language ORDER BY LabelId"))) {
            TLanguageRow l;
            l.ID = r.id("ID");
            l.LanguageId = r.id("LanguageId");
            l.Language = r.text("Language");
            l.LabelId = r.id("LabelId");
            l.Label = r.text("Label");
            l.LabelDescr = r.text("LabelDescr");
            l.Caption = r.text("Caption");
            l.MaxWidth = r.id("MaxWidth");
            LanguageMem.append(l);
        }
    } catch (const KorvelError &e) {
        qCWarning(lcKVAcct).noquote() << e.message();
        LanguageMem.clear();
    }
}

void TKVAcctDM::CreateCompany(const QString &folder, bool sample,
                              const std::function<void(const QString &dataFolder)> &makeData)
{
    const db::TableDef &table = companyCatalogTable();
    // On a server no folder is made; for files the catalog folder is created one level deep when
    // it is missing.
    if (!UsesServer() && !QDir(folder).exists() && !QDir().mkdir(folder))
        throw AppError(table.createFailMessage);
    // CompanyFolderName changes before the catalog is created, so on failure it still points to
    // the new folder.
    CompanyFolderName = folder;
    try {
        CompanyDatabase.createInFolder(CatalogLocation());
        db::Database &d = CompanyDatabase.db();
        // Creating the Company table only when absent lets a new company be added to an existing
        // catalog without touching it.
        db::Transaction tx(d);
        if (!d.tableExists(table.name))
            d.createTable(table);
        tx.commit();
    } catch (const KorvelError &e) {
        // An existing catalog that cannot be opened is left exactly as it is.
        CompanyDatabase.close();
        throwIfCatalogUnusable(e, folder);
        throw AppError(withServerReason(table.createFailMessage, e));
    }

    Record row = sample ? sampleCompanyRow() : newCompanyRow();
    row.setValue("Addr3", QVariant());
    row.setValue("Addr4", QVariant());
    row.setValue("Addr5", QVariant());
    row.setValue("BeeperNo", QVariant());
    // On a server the schema name is left empty here, and AppendServerCompany chooses it while
    // holding the catalog transaction.
    row.setValue("DataFolderName", UsesServer() ? QString() : NextDataFolder());
    row.setValue("TaxRate", 0.0);
    row.setValue("TaxDescr", QString(""));
    if (UsesServer()) {
        try {
            // The catalog row and the schema are made before any data is written, so the name
            // stays reserved while makeData runs.
            AppendServerCompany(row, true);
        } catch (const AppError &) {
            throw;
        } catch (const KorvelError &e) {
            throw AppError(withServerReason(table.createFailMessage, e));
        }
        if (makeData) {
            try {
                makeData(row.text("DataFolderName"));
            } catch (const KorvelError &e) {
                // A failed data build removes the row and the schema again. If that works, the
                // original error is rethrown; if not, its reason is added to the message.
                const QString left = TakeBackServerCompany(row.id("ID"), row.text("DataFolderName"));
                if (left.isEmpty())
                    throw;
                throw AppError(e.message() + left);
            }
        }
    } else {
        // For files the data is built before the catalog row is written, so a failure in makeData
        // leaves no row behind.
        if (makeData)
            makeData(row.text("DataFolderName"));
        try {
            db::Database &d = CompanyDatabase.db();
            db::Transaction tx(d);
            // The first company of a new catalog is company 1.
            if (d.scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt() == 0)
                row.setValue("ID", 1);
            // Fitted after the ID is set, so the row is shortened to the column widths just before
            // the insert.
            db::fitToWidths(table, &row);
            row.setValue("ID", int(d.insert(table.name, row)));
            tx.commit();
        } catch (const KorvelError &e) {
            throw AppError(withServerReason(table.createFailMessage, e));
        }
    }

    // The new company is not opened here: its copies are filled with the new row while the data
    // connection stays closed and m_companyOpen is false.
    KVAcctDatabase.close();
    m_companyOpen = false;
    m_lastError.clear();
    clearCompanyCopies();
    copyCompany(row);
}

QString TKVAcctDM::NextDataFolder(const std::function<bool(int n)> &passOver)
{
    int lastId = 0;
    // Starts from 1 when there is no catalog or it is empty.
    if ((CompanyDatabase.isOpen() && CompanyDatabase.db().tableExists(QStringLiteral("Company"))) || connectCatalog()) {
        const RecordSet rows = CompanyDatabase.db().query(CompanyOrder);
        if (!rows.isEmpty())
            lastId = rows.last().id("ID");
    }
    // n starts one above the ID of the row listed last in name order, and then skips names that
    // are taken. Example: the last row has ID 4 and Data5 exists, so Data6 is returned.
    int n = lastId + 1;
    if (UsesServer()) {
        // A schema for the company, named by number like the folders; one
        // that exists or that the list names is passed over.
        while (!ServerSchemaRefusal(QStringLiteral("company_%1").arg(n)).isEmpty() || (passOver && passOver(n)))
            ++n;
        return QStringLiteral("company_%1").arg(n);
    }
    QString candidate;
    // passOver can exclude numbers that are not yet on disk.
    while (FolderExists(candidate = QDir(CompanyFolderName).filePath(QStringLiteral("Data%1").arg(n)))
           || (passOver && passOver(n)))
        ++n;
    return QDir::toNativeSeparators(candidate);
}

QString TKVAcctDM::ServerSchemaRefusal(const QString &schema)
{
    const QString name = schema.trimmed();
    // An empty string means the name is acceptable; any other result is the message to show.
    if (!db::isValidSchemaName(name))
        return QStringLiteral("\"%1\" cannot name a company's data on a server: use lower-case letters, digits and "
                              "underscores, beginning with a letter.")
            .arg(name);
    const auto inUse = [&] {
        return QStringLiteral("The company data \"%1\" is already in use on the %2. Choose another name for the new "
                              "company's data.")
            .arg(name, Server.displayName());
    };
    db::Database &d = catalog();
    if (d.schemaExists(name))
        return inUse();
    // A schema that exists on the server and one that a catalog row names are both refused, so a
    // name reserved but not yet made cannot be handed out twice.
    for (const Record &r : d.query(QStringLiteral("SELECT DataFolderName FROM Company")))
        if (r.text("DataFolderName").trimmed() == name)
            return inUse();
    return {};
}

int TKVAcctDM::AppendServerCompany(Record &row, bool mayRenumber)
{
    const db::TableDef &table = companyCatalogTable();
    db::Database &d = catalog();
    QString schema = row.text("DataFolderName").trimmed();
    // Each pass runs its own transaction. Passes 0 to 9 may retry on a schema that appeared
    // meanwhile, and an AlreadyExists on pass 10 is thrown.
    for (int attempt = 0;; ++attempt) {
        // The list's write lock: one new company at a time, whichever
        // machine makes it, so the name checked is the name made.
        db::Transaction tx(d);
        if (schema.isEmpty()) {
            schema = NextDataFolder();
        } else if (const QString refusal = ServerSchemaRefusal(schema); !refusal.isEmpty()) {
            if (!mayRenumber)
                throw AppError(refusal);
            schema = NextDataFolder();
        }
        // The working copy goes back to the caller's row only after the commit, so a failed pass
        // leaves the row unchanged.
        Record r = row;
        r.setValue("DataFolderName", schema);
        // The first company of a new list is company 1.
        if (d.scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt() == 0)
            r.setValue("ID", 1);
        else
            dropTakenKey(d, r);
        db::fitToWidths(table, &r);
        // The row is inserted before the schema is created, so the schema exists only if the row
        // does.
        const int id = int(d.insert(table.name, r));
        try {
            d.createSchema(schema);
        } catch (const DbError &e) {
            // Made outside the program a moment ago: the next name.
            if (e.cause() == DbError::Cause::AlreadyExists && mayRenumber && attempt < 10) {
                schema.clear();
                // continue leaves this pass's transaction uncommitted and asks NextDataFolder for
                // a new name.
                continue;
            }
            throw;
        }
        tx.commit();
        r.setValue("ID", id);
        row = r;
        return id;
    }
}

void TKVAcctDM::RemoveServerCompany(int id, const QString &schema)
{
    db::Database &d = catalog();
    // The row delete, the moved-company entry and the schema drop are done in one transaction.
    db::Transaction tx(d);
    d.exec(QStringLiteral("DELETE FROM Company WHERE ID = ?"), {id});
    forgetMove(d, id);
    d.dropSchema(schema.trimmed());
    tx.commit();
}

QString TKVAcctDM::TakeBackServerCompany(int id, const QString &schema)
{
    try {
        RemoveServerCompany(id, schema);
    } catch (const KorvelError &e) {
        return QStringLiteral("\r\n\r\nIt could not be taken off the list of companies again: %1\r\nDelete it with "
                              "File > Delete Company.")
            .arg(e.message());
    }
    return QString();
}

void TKVAcctDM::openOrCreateCatalogFile()
{
    if (UsesServer()) {
        // On a server the catalog is created only when closed or connected to another location; an
        // open session at the same location is kept.
        if (!CompanyDatabase.isOpen() || CompanyDatabase.folder() != CatalogLocation())
            CompanyDatabase.createInFolder(CatalogLocation());
        return;
    }
    // For files the folders are compared as QDir values, so the same folder written differently
    // does not cause a reopen.
    if (!CompanyDatabase.isOpen() || QDir(CompanyDatabase.folder()) != QDir(CompanyFolderName))
        CompanyDatabase.createInFolder(CompanyFolderName);
}

void TKVAcctDM::CreateLanTemplTable()
{
    const db::TableDef &table = lanTemplTable();
    try {
        openOrCreateCatalogFile();
        db::Database &d = CompanyDatabase.db();
        db::Transaction tx(d);
        // replaceTable leaves an empty template table; InstallLanguageTemplate fills it.
        d.replaceTable(table);
        tx.commit();
    } catch (const KorvelError &e) {
        throwIfCatalogUnusable(e, CompanyFolderName);
        throw AppError(table.createFailMessage);
    }
}

void TKVAcctDM::InstallLanguageTemplate()
{
    const db::TableDef &table = lanTemplTable();
    try {
        // The shipped rows are read before the catalog is touched, so if they cannot be read
        // nothing in the catalog changes.
        const RecordSet rows = shippedLanguageTemplate();
        openOrCreateCatalogFile();
        db::Database &d = CompanyDatabase.db();
        // All or nothing: a failure leaves the previous templates in place.
        db::Transaction tx(d);
        d.replaceTable(table);
        // Each row is a copy, so fitting it to the column widths does not change the shipped set.
        for (Record r : rows) {
            db::fitToWidths(table, &r);
            d.insert(table.name, r);
        }
        tx.commit();
    } catch (const KorvelError &e) {
        throwIfCatalogUnusable(e, CompanyFolderName);
        throw AppError(table.createFailMessage);
    }
}

void TKVAcctDM::forgetMove(db::Database &catalog, int id)
{
    // A company gone from the list may be moved from its folder again.
    if (catalog.isServer() && catalog.tableExists(movedCompanyTable().name))
        catalog.exec(QStringLiteral("DELETE FROM MovedCompany WHERE CompanyID = ?"), {id});
}

void TKVAcctDM::DeleteCompanyRecord(int id, const QString &name)
{
    try {
        db::Database &d = catalog();
        // Never taken off the list under another user's Edit Company.
        const db::RecordLock held = db::RecordLock::row(d, companyCatalogTable().name, id);
        db::Transaction tx(d);
        d.exec(QStringLiteral("DELETE FROM Company WHERE ID = ?"), {id});
        forgetMove(d, id);
        tx.commit();
    } catch (const LockError &) {
        throw OtherUserError(QStringLiteral("%1 is being edited by another user and cannot be deleted now.\r\n"
                                            "Please try again later.")
                                 .arg(name.trimmed()));
    } catch (const KorvelError &) {
        // Any other failure, including a missing catalog, gets the same text suggesting another
        // user deleted the company.
        throw AppError(QStringLiteral("An error occurred Deleting: ") + name + QStringLiteral("\r\n")
                       + QStringLiteral("Another user may have already deleted the Company."));
    }
}

void TKVAcctDM::StoreProgramVersion()
{
    try {
        db::Database &d = KVAcctDatabase.db();
        db::Transaction tx(d);
        // Only the lowest-ID Version row is updated, the same row ReadDatabaseVersion reads; an
        // empty table gets a new row.
        const QVariant first = d.scalar(QStringLiteral("SELECT ID FROM Version ORDER BY ID LIMIT 1"));
        if (first.isValid())
            d.exec(QStringLiteral("UPDATE Version SET VersionNo = ? WHERE ID = ?"), {ProductVersion, first});
        else
            d.exec(QStringLiteral("INSERT INTO Version (VersionNo) VALUES (?)"), {ProductVersion});
        tx.commit();
    } catch (const KorvelError &e) {
        throw AppError(QStringLiteral("The program version could not be stored in the company's data.\r\n")
                       + e.message());
    }
    // The in-memory version is updated only after the commit, so a failed write leaves the old
    // version in place.
    DataVersion = ProductVersion;
    ParseVersion(DataVersion, &DataMajor, &DataMinor, &DataRelease);
}

RecordSet TKVAcctDM::Companies()
{
    return catalog().query(CompanyOrder);
}

std::optional<Record> TKVAcctDM::CompanyRecord(int id)
{
    return catalog().queryOne(QStringLiteral("SELECT * FROM Company WHERE ID = ?"), {id});
}

int TKVAcctDM::AppendCompany(Record row)
{
    // The widths are fitted before the key check, so an oversized row is shortened before it is
    // inserted.
    db::fitToWidths(companyCatalogTable(), &row);
    db::Database &d = catalog();
    db::Transaction tx(d);
    dropTakenKey(d, row);
    const int id = int(d.insert(QStringLiteral("Company"), row));
    tx.commit();
    return id;
}

void TKVAcctDM::UpdateCompany(Record row)
{
    db::fitToWidths(companyCatalogTable(), &row);
    QStringList sets;
    QVariantList params;
    // Every field except ID, compared without regard to case, becomes one SET term under the
    // schema's spelling of the column name.
    for (int i = 0; i < row.count(); ++i) {
        if (row.fieldName(i).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            continue;
        // An unknown field name throws before any SQL is run, so a row with one bad name changes
        // nothing.
        if (!companyCatalogTable().column(row.fieldName(i)))
            throw AppError(QStringLiteral("Unknown company field %1").arg(row.fieldName(i)));
        sets << QStringLiteral("%1 = ?").arg(db::quoteIdentifier(companyCatalogTable().column(row.fieldName(i))->name));
        params << row.value(i);
    }
    // A row holding only ID updates nothing.
    if (sets.isEmpty())
        return;
    // ID is added last to fill the WHERE placeholder. Example: {ID 3, CoName "X", TaxRate 0.05}
    // gives two SET terms with the parameters X, 0.05 and 3.
    params << row.value(QStringLiteral("ID"));
    catalog().exec(QStringLiteral("UPDATE Company SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))), params);
}
