#pragma once

#include "app/KVAcctCaches.h"
#include "app/KVAcctSettings.h"
#include "app/SmtpSettings.h"
#include "platform/db/ChangeMark.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/KeptLock.h"

#include <QObject>
#include <functional>
#include <optional>

// The start-up data module: created before any window and freed after the
// last, it reads and writes the settings, keeps the company catalog, opens
// the current company and holds what every screen reads about it.
//
// Errors: a missing catalog (first start) is not an error; the company list
// or a company's data that exist but cannot be read are, and are raised as
// AppError with the reason (creation keeps the text in StartupError instead,
// for the main window to show). A failed open leaves no company open
// (CompanyIsOpen() false), never a company that merely looks old.
class TKVAcctDM : public QObject, public KVAcctSettings
{
    Q_OBJECT
public:
    // Reads the settings from the program folder and opens the current
    // company.
    explicit TKVAcctDM(QObject *parent = nullptr);
    // Writes the settings unless DataModuleDestroy() already ran.
    ~TKVAcctDM() override;
    // The instance of the run (the first one created), or nullptr.
    static TKVAcctDM *instance();

    // Writes "KorvelBilling.INI", then "SMTP.INI", and closes the
    // databases. Runs once; throws AppError when the settings cannot be
    // written (the e-mail settings are then not written either).
    void DataModuleDestroy();

    // --- the run -----------------------------------------------------------
    QString ProgramFolder;
    QString ProductVersion;
    int ProductMajor = 0;
    int ProductMinor = 0;
    int ProductRelease = 0;
    bool LoggingOn = false;
    int TimerRunning = 0;
    QString CurrentEmpName;
    // Why creation could not open the company (empty when it could).
    QString StartupError;

    // --- the open company -----------------------------------------------------
    QString DataVersion; // `Version.VersionNo`; empty only for a table without a row
    int DataMajor = 0;
    int DataMinor = 0;
    int DataRelease = 0;
    int OpenCompanyId = -1;
    QString CoName, Addr1, Addr2, Addr3, Addr4, Addr5;
    QString PhoneNo, FaxNo, CellNo, BeeperNo, EMailAddr, WebAddr;
    QString InvComments, DataFolderName, TaxDescr;
    double TaxRate = 0.0;

    bool MultiCurrencyFlag = false;
    int InvoiceType = 0;
    bool TrackStartStopTimes = false;
    bool ShowStartStopTimesOnInvoice = false;
    QString InvoiceFontName = QStringLiteral("Arial");
    int BaseCurrencyId = 1;
    QString BaseCurrencySymbol;
    bool NoBaseCurrency = false;
    TCurrencyMem CurrencyMem;
    TLanguageMem LanguageMem;

    TSmtpSettings SmtpSettings;

    // --- databases ---------------------------------------------------------------
    db::Session KVAcctSession;
    db::FolderDatabase KVAcctDatabase;  // the open company's data folder
    db::FolderDatabase CompanyDatabase; // the catalog in CompanyFolderName

    // --- operations --------------------------------------------------------------
    static QString GetProductVersion() { return QStringLiteral("1.7.0"); }
    static QString GetTempFolder();
    static bool FolderExists(const QString &path);
    // Splits "major.minor.release" at the points; missing parts are 0
    // ("1.1" is 1.1.0). False (and zeros) when a part is not a number.
    static bool ParseVersion(const QString &text, int *major, int *minor, int *release);

    // Opens the catalog row `id` (the first by name when id < 0 or when
    // there is no such row) and its data folder. Throws AppError when the
    // catalog or the data cannot be read; a missing or empty catalog leaves
    // CurrentCompany -1 without an error. A refused switch to another
    // company of the same list leaves the program as it was: the company
    // that was open is open again (or none stays open), never the refused
    // one, so that no command goes on with it.
    void OpenCompany(int id);
    // Connects the catalog of CompanyFolderName. No catalog there: false and
    // CurrentCompany -1. A catalog that cannot be read: AppError.
    bool ConnectCompanyDatabase();
    void ReadDatabaseVersion();
    void ReadDefaults();
    void ReadBaseCurrency();
    void LoadCurrencyMem();
    void LoadLanguageMem();

    // The settings read above (the `Defaults` row, the currencies with
    // their rates, the company's own row in the list: tax rate, name and
    // address) as they stand now: read again when another program, or
    // another screen of this one, changed them since they were read. Every
    // entry and posting asks this first, so that none of them stores a
    // stale rate or shows fields a stale setting chose. The question is
    // cheap: on a file nothing is read while neither file was written to
    // (then a few small reads), on a server a few small reads. True when
    // something was taken anew.
    bool RefreshSettingsIfChanged();
    // Raised each time the settings are taken anew (a company opened, a
    // refresh that found a change), for copies of them to compare.
    quint64 SettingsGeneration() const { return m_settingsGeneration; }
    // This program changed what the company's amounts are converted and
    // named by in a way the settings do not show (the currency a client is
    // billed in), or changed the currencies themselves: the settings are
    // taken anew and CurrenciesChanged follows.
    void NoteCurrenciesChanged();

signals:
    // The company's currencies are not what they were: multi-currency
    // switched on or off, the base currency, a currency added, changed or
    // deleted, or a client's currency (NoteCurrenciesChanged). Said once on
    // the next turn of the event loop, however many changes that turn made,
    // so that the open views that refresh on it do so outside the work that
    // made the change.
    void CurrenciesChanged();

public:
    // True when a company is open with its data version read.
    bool CompanyIsOpen() const { return m_companyOpen; }
    // What a command that needs a company says while none is open.
    static QString NoCompanyOpenText();
    // Whether another program (of this or another account, or on another
    // machine of the server) has the open company open now, so that a
    // change of its data folder would leave it writing where nobody looks.
    // False when it cannot be told (no lock file this account may use).
    bool OthersHaveCompanyOpen();
    // No company could be opened and nothing went wrong: there is no catalog
    // yet, or it is empty. This is when the first-run wizard belongs.
    bool NeedsFirstRun() const { return CurrentCompany <= 0 && m_lastError.isEmpty(); }
    const QString &LastOpenError() const { return m_lastError; }

    // Makes the catalog in `folder` when it has none (an existing catalog is
    // kept with all its rows), appends the first company ("New Company", or
    // the sample company) with the next free data folder, and makes it the
    // current company: its row is copied into the fields above (so
    // DataFolderName names the folder to create) but the data folder is not
    // connected. Throws AppError.
    //
    // `makeData`, when given, makes the company's data in the folder it is
    // given (the row's DataFolderName) before the row is listed on a file,
    // so that its failure lists nothing; on a server, where the row and its
    // schema are made together first, a failure takes both away again. Its
    // error reaches the caller as it is.
    void CreateCompany(const QString &folder, bool sample,
                       const std::function<void(const QString &dataFolder)> &makeData = {});
    // A new empty `LanTempl` in the catalog (replacing any). Throws AppError.
    void CreateLanTemplTable();
    // Replaces `LanTempl` with the program's phrase template, all or
    // nothing. Throws AppError (the old table then stays as it was).
    void InstallLanguageTemplate();
    // The first "Data<n>" under CompanyFolderName that does not exist, n
    // starting at 1 + the ID of the last company by name; with a server the
    // first schema "company_<n>" that neither exists nor is named by the
    // company list. Nothing is made or reserved here; `passOver`, when
    // given, is asked about each n that would do, and a true answer (the
    // number is reserved elsewhere) passes over it.
    QString NextDataFolder(const std::function<bool(int n)> &passOver = {});
    void DeleteCompanyRecord(int id, const QString &name);
    // Stamps ProductVersion into `Version` and takes it as the data version.
    // Throws AppError when it cannot be written.
    void StoreProgramVersion();

    // --- a server -------------------------------------------------------------
    // The schema of the server's company list.
    static QString ServerCatalogSchema() { return QStringLiteral("korvel_catalog"); }
    bool UsesServer() const { return Server.isSet(); }
    // Where the company list is: the catalog folder, or its schema on the server.
    QString CatalogLocation() const;
    // Where a company's data is: its data folder, or, with a server set, the
    // location of the schema its catalog row names.
    QString DataLocation(const QString &dataFolderName) const;

    // With a server: why `schema` cannot hold a new company's data (not a
    // name the program gives, a schema that exists, or one the company list
    // names already), or empty when it can. Throws AppError without a list.
    QString ServerSchemaRefusal(const QString &schema);
    // With a server: adds `row` to the company list and makes its schema in
    // one transaction of the list, holding the list's write lock, so no two
    // machines are ever given the same schema. The schema is the row's
    // DataFolderName; when that is empty or, with `mayRenumber`, taken, the
    // next free one. A refused name raises AppError with the refusal and
    // writes nothing. `row` comes back with its ID and schema. Returns the ID.
    int AppendServerCompany(Record &row, bool mayRenumber);
    // Takes a company this program just made off the server: its list row
    // and its schema, in one transaction.
    void RemoveServerCompany(int id, const QString &schema);
    // The same for a company that could not be finished: what could not be
    // undone, in words to add to the failure's message (empty when all was).
    QString TakeBackServerCompany(int id, const QString &schema);

    // Catalog rows for the company screens, in company-name order.
    RecordSet Companies();
    std::optional<Record> CompanyRecord(int id);
    // Inserts a catalog row (texts cut to their widths) under its ID when it
    // carries a free one, else under the next; returns its ID.
    int AppendCompany(Record row);
    void UpdateCompany(Record row);
    // The first `Defaults` row of the open company, if any.
    std::optional<Record> DefaultsRecord();

private:
    // A server company's schema holds every table the program always makes;
    // AppError naming what is missing and what to do otherwise.
    void checkServerCompanyComplete();
    void openCompany(int id);
    void forgetMove(db::Database &catalog, int id);
    void clearCompanyCopies();
    void copyCompany(const Record &row);
    void copyCompanyDetails(const Record &row);
    void takeDefaults(const std::optional<Record> &row);
    void takeBaseCurrency(const Record *row);
    void takeCurrencies(const RecordSet &rows);

    // The rows the settings come from, with where each database stood
    // just before they were read.
    struct SettingsRows
    {
        db::ChangeMark dataMark;
        db::ChangeMark catalogMark;
        std::optional<Record> defaults;
        RecordSet currencies;
        std::optional<Record> company;
        bool operator==(const SettingsRows &o) const
        {
            return defaults == o.defaults && currencies == o.currencies && company == o.company;
        }
    };
    SettingsRows readSettingsRows();
    void rememberSettings();
    db::Database &catalog();
    bool connectCatalog();
    void openOrCreateCatalogFile();

    // While a company is open: the mark that tells other programs so, and
    // the check, on every write to its data, that the company list still
    // names the folder it was opened in (what another program's change of
    // the data folder, or a hand on the list, would leave unread).
    // A server that stops takes the mark with its session: the mark is
    // kept (taken again within seconds of the server being back, whether
    // or not this program does anything), and since another program may
    // have changed the data folder while it was gone, reading and writing
    // alike check the list again before they go on.
    void watchOpenCompany();
    void checkDataFolderListed(int id, const QString &name, const QString &folder, bool writing);
    db::KeptLock m_openMark;
    bool m_placeUnverified = false;
    db::ChangeMark m_listedMark;

    QString m_lastError;
    bool m_companyOpen = false;
    bool m_destroyed = false;
    std::optional<SettingsRows> m_settingsRows;
    quint64 m_settingsGeneration = 0;

    // What CurrenciesChanged was last said about.
    struct CurrencyState
    {
        bool multiCurrency = false;
        int baseCurrencyId = 0;
        QVector<TCurrencyRow> currencies;
        bool operator==(const CurrencyState &) const = default;
    };
    CurrencyState currencyState() const;
    // Says CurrenciesChanged when the currencies taken differ from those
    // last said.
    void sayIfCurrenciesChanged();
    void sayCurrenciesChanged();
    CurrencyState m_currencyState;
    bool m_currenciesChangePending = false;
};
