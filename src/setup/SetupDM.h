#pragma once

#include "platform/db/MemTable.h"
#include "setup/SetupQuery.h"
#include "setup/SetupTable.h"

#include <QHash>
#include <functional>

class TKVAcctDM;
namespace db {
class Database;
class FolderDatabase;
} // namespace db

// What the reference data module takes from the start-up module: the open
// company's database, the catalog database in the company folder, the
// date-mask preference and the two services it calls there.
struct SetupContext
{
    db::FolderDatabase *company = nullptr; // the company tables
    db::FolderDatabase *catalog = nullptr; // Company and LanTempl
    bool dateMask = false;
    // Puts the shipped phrase templates into the catalog's LanTempl table.
    std::function<void()> installLanguageTemplate;
    // Reloads the invoice label texts that invoices print from.
    std::function<void()> loadLanguageMem;
    // A currency, or the currency a client is billed in, was written: the
    // open views convert and name amounts anew. May be empty.
    std::function<void()> currenciesChanged;

    // All of it from the start-up module.
    static SetupContext from(TKVAcctDM &kvacct);
};

// The data behind every reference data screen: clients and their phones,
// contacts, employees, vendors, projects, codes, client types, currencies,
// bank accounts, invoice types, numbering, and the invoice label sets. Each
// screen makes its own instance; instances share nothing but the tables.
//
// Deletes refuse a row that other tables still use, with a message naming
// what uses it. Deletes and phone saves report a row another user holds or
// changed with their own message (OtherUserError), and any other failure
// with the first line of it and then what happened (throwWriteFailure); all
// are AppError, and nothing is written in any of these cases.
class TSetupDM
{
public:
    explicit TSetupDM(const SetupContext &context);
    explicit TSetupDM(TKVAcctDM &kvacct) : TSetupDM(SetupContext::from(kvacct)) {}
    ~TSetupDM();
    TSetupDM(const TSetupDM &) = delete;
    TSetupDM &operator=(const TSetupDM &) = delete;

    SetupTable ClientsTbl;
    SetupTable CltPhonesTbl;
    SetupTable ContactsTbl;
    SetupTable ConPhonesTbl;
    SetupQuery SelectContactsQry;
    SetupTable EmployeeTbl;
    SetupTable VendorsTbl;
    SetupTable CltTypesTbl;
    SetupTable TaskCodesTbl;
    SetupTable ExpCodesTbl;
    SetupTable JobsTbl;
    SetupQuery SelectJobsQry;
    SetupTable CurrencyTbl;
    SetupTable BankAcctTbl;
    SetupQuery BankAcctQry;
    SetupTable InvTypesTbl;
    SetupTable NextNumsTbl;

    // The additional phone numbers of the client or contact being edited:
    // `ID` of the stored row (0 or NULL for one not stored yet), `CltID`,
    // `PhoneNo`.
    db::MemTable PhonesMem;
    // One language's template (LanTempl) and the company's label set
    // (Language), as working copies.
    db::MemTable LanTemplateMem;
    db::MemTable LanguageMem;
    // The tables and lists by component name, for screens that bind by name;
    // nullptr for an unknown name.
    SetupTable *Table(const QString &componentName);
    SetupQuery *Query(const QString &componentName);

    static FieldList PhonesMemFields();
    static FieldList LanTemplateMemFields();
    static FieldList LanguageMemFields();

    void DeleteClient(qint64 id, const QString &name);
    void DeleteClientPhones(qint64 clientId, const QString &name);
    // Removes the stored phone `id` and its PhonesMem row: `memRow`, or the
    // row holding that `ID` when -1.
    void DeleteClientPhone(qint64 id, const QString &name, int memRow = -1);
    // The contact and its phones go together.
    void DeleteContact(qint64 id, const QString &name);
    void DeleteContactPhones(qint64 contactId, const QString &name);
    void DeleteContactPhone(qint64 id, const QString &name, int memRow = -1);
    void DeleteEmployee(qint64 id, const QString &name);
    void DeleteVendor(qint64 id, const QString &name);
    void DeleteJob(qint64 id, const QString &name);
    void DeleteTaskCode(qint64 id, const QString &name);
    void DeleteClientType(qint64 id, const QString &name);
    void DeleteCurrency(qint64 id, const QString &name);
    void DeleteBankAccount(qint64 id, const QString &name);
    void DeleteExpenseCode(qint64 id, const QString &name);
    void DeleteInvoiceType(qint64 id, const QString &name);

    // Appends the stored phones to PhonesMem.
    void LoadClientPhones(qint64 clientId);
    void LoadContactPhones(qint64 contactId);
    // Replaces the stored phones by the non-blank PhonesMem rows, all or
    // nothing, and empties PhonesMem.
    void SaveClientPhones(qint64 clientId);
    void SaveContactPhones(qint64 contactId);
    // Posts the client (contact) being edited and replaces its stored phones
    // by PhonesMem in one transaction, and returns its key. Both are stored,
    // or neither: after a failure the row is still in edit or insert with
    // what was entered and PhonesMem holds what it held, so that posting
    // again stores all of it once.
    qint64 PostClientWithPhones();
    qint64 PostContactWithPhones();

    // One row per project: client, budget and the billed amount of its time
    // logs; closed projects only when `openOnly` is false.
    RecordSet SelectJobs(bool openOnly);

    // Fills LanTemplateMem with a language's template.
    void LoadLanguageTemplate(int languageId);
    // Writes LanTemplateMem back to the rows it came from.
    void SaveLanguageTemplate();
    // Fills LanguageMem with the company's label set, or with a template
    // when the company has none yet.
    void LoadInvoiceLabels(int languageId);
    // Writes LanguageMem to the company's label set and reloads the labels
    // that invoices print from.
    void SaveInvoiceLabels();
    // Empties LanguageMem and fills it from LanTemplateMem (a new language
    // chosen for the label set), with label 23 where the template lacks it.
    void CopyTemplateToInvoiceLabels();
    // Whether LanguageMem differs from the set as it was loaded or last
    // saved (a caption edited, another language's template chosen).
    bool InvoiceLabelsChanged() const;

    // Field rules of JobsTbl.
    static void JobsTblCalcFields(Record &row);
    void JobsTblCltIDChange(db::EditBuffer &job);
    static void JobsTblNoHoursChange(db::EditBuffer &job);

private:
    struct UsageCheck;
    void DataModuleCreate();
    db::Database &company() const;
    db::Database &catalog() const;
    void guardedDelete(const QString &table, qint64 id, const QVector<UsageCheck> &checks,
                       const QString &failure, const QStringList &alsoDeleteFrom = {});
    void deletePhones(const QString &table, const QString &keyField, qint64 ownerId, const QString &failure);
    void deleteStoredPhone(const QString &table, qint64 id, const QString &failure, int memRow);
    void loadPhones(const QString &table, const QString &keyField, qint64 ownerId);
    void savePhones(const QString &table, const QString &keyField, qint64 ownerId, const QString &failure);
    qint64 postWithPhones(SetupTable &owner, const std::function<void(qint64)> &savePhones);
    void rememberLabelRows(const RecordSet &rows);
    void rememberLabelsShown();
    // Adds label 23 to a label set that lacks it.
    void addNonHourlyLabel();
    // The text of a failed delete: what failed, the row's name, then why.
    static QString failureText(const QString &prefix, const QString &name, const QString &suffix);

    SetupContext m_context;
    // The stored label rows as they were read, to tell another user's
    // change from ours when writing back: templates by ID, the company's
    // labels by LabelId.
    QHash<qint64, Record> m_templateRead;
    QHash<qint64, Record> m_labelsRead;
    // LanguageMem as loaded or last saved.
    QList<Record> m_labelsShown;
};
