/*
 * Builds the setup data module: a SetupTable for each reference table, three SetupQuery views and
 * three in-memory lists, all opened on the company database named in a SetupContext. The
 * constructor creates the members and then calls DataModuleCreate. That call wires the rules every
 * screen shares: active filters, error messages, checks run before a post, post handlers that
 * report currency changes, the client default for new phones, and the handlers behind project
 * fields. Table and Query find members by component name. SelectJobs rebuilds the SQL of
 * SelectJobsQry on each call and returns its rows.
 */
#include "setup/SetupDM.h"

#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"

namespace {

// A field with its name and display settings only. Its type stays Char and its width 0 unless
// typed or the caller sets them.
FieldInfo fld(const QString &name, const QString &label = QString(), const QString &format = QString(),
              const QString &displayValues = QString())
{
    FieldInfo f;
    f.name = name;
    f.label = label;
    f.format = format;
    f.displayValues = displayValues;
    return f;
}

// Takes the field by value and returns the copy with its type set, so it can wrap a fld() call
// inline.
FieldInfo typed(FieldInfo f, db::ColType type)
{
    f.type = type;
    return f;
}

// The five address lines that clients, contacts, employees and vendors share, placed after each
// one's name fields.
FieldList addressLines()
{
    return {fld("Addr1"), fld("Addr2"), fld("Addr3"), fld("Addr4"), fld("Addr5")};
}

const db::TableDef &table(const char *name)
{
    return companySchema().require(QString::fromLatin1(name));
}

// Turns a missing database into a DbError instead of a null dereference further on.
db::FolderDatabase &required(db::FolderDatabase *database)
{
    if (!database)
        throw DbError(QStringLiteral("The reference data module has no database."));
    return *database;
}

// The display pair for flag fields: the first word shows for true, the second for false.
const QString yesNo = QStringLiteral("Yes;No");

// A text the record is not stored without: every list and choice of the
// program shows its rows by it, and a blank one could not be told apart.
void requireText(const db::EditBuffer &row, const char *field, const char *message)
{
    // A value of only blanks counts as empty. The refusal names the field together with the
    // message to show.
    if (row.text(QString::fromLatin1(field)).trimmed().isEmpty())
        throw EntryRefusedError(QString::fromLatin1(field), QString::fromUtf8(message));
}

FieldList clientFields()
{
    FieldList f = {fld("ID"), fld("CltName", "Client"), fld("Active")};
    f += addressLines();
    f += {fld("CltTypeID"), fld("PhoneNo", "Phone"), fld("FaxNo"), fld("EMailAddr"), fld("WebAddr"),
          fld("ModemNo"), fld("LoginId"), fld("LoginPassword"), fld("BillingRate", {}, RateMask(true)),
          fld("RoundingFlag"), fld("InvoiceFormat"), fld("TaxExemptNo"), fld("InvComments"), fld("Comments"),
          fld("PrintJobNameOnInvoice", {}, {}, yesNo), fld("Taxable", {}, {}, yesNo), fld("JobsRequired"),
          fld("PoNumbersRequired"), fld("DefaultCurrencyId"), fld("DefaultDueDays"), fld("InvoiceTermsPhrase1"),
          fld("InvoiceTermsPhrase2")};
    return f;
}

FieldList contactFields()
{
    FieldList f = {fld("ID"), fld("ClientID"), fld("ContactName"), fld("Active")};
    f += addressLines();
    f += {fld("PhoneNo"), fld("FaxNo"), fld("EMailAddr"), fld("WebAddr"), fld("Comments")};
    return f;
}

FieldList employeeFields()
{
    FieldList f = {fld("ID"), fld("Initials"), fld("EmpName", "Employee Name")};
    f += addressLines();
    f += {fld("PhoneNo", "Phone"), fld("PhoneNo2"), fld("PhoneNo3"), fld("FaxNo"), fld("CellNo"), fld("BeeperNo"),
          fld("EMailAddr"), fld("HourlyRate", {}, RateMask()), fld("Comments"), fld("RoundingFlag"),
          fld("Active", {}, {}, yesNo), fld("DefaultCurrencyId")};
    return f;
}

FieldList vendorFields()
{
    FieldList f = {fld("ID"), fld("VenName", "Vendor"), fld("Active")};
    f += addressLines();
    f += {fld("PhoneNo", "Phone"), fld("PhoneNo2"), fld("PhoneNo3"), fld("FaxNo"), fld("CellNo"), fld("BeeperNo"),
          fld("EMailAddr"), fld("HourlyRate", {}, RateMask()), fld("RoundingFlag"), fld("Comments"), fld("DefaultCurrencyId")};
    return f;
}

// TotalAmt is the only calculated field here; JobsTblCalcFields fills it from the two budgets.
FieldList jobFields()
{
    const QString date = QStringLiteral("dd-mmm-yyyy");
    const QString amount = QStringLiteral("#,###,##0.00");
    // Typed Money so that it holds the Money that JobsTblCalcFields stores.
    FieldInfo total = typed(fld("TotalAmt", {}, amount), db::ColType::Money);
    total.calculated = true;
    return {fld("ID"), fld("CltID"), fld("JobName"), fld("Descr"), fld("RequestedBy"), fld("AuthorizedBy"),
            fld("CustomerPoNo"), fld("RequestDate", {}, date), fld("StartDate", {}, date),
            fld("CompletionDate", {}, date), fld("InvComments"), fld("Comments"), fld("Closed"), fld("FlatRate"),
            fld("NoHours", {}, HoursMask(true)), fld("BillingRate", {}, RateMask()), fld("BillingAmt", {}, amount),
            fld("ExpenseAmt", {}, amount), total, fld("InvoiceTermsPhrase1"), fld("InvoiceTermsPhrase2")};
}

// The names and types follow the column aliases SelectJobs selects. The budget and actual amounts
// show without decimals.
FieldList selectJobsFields()
{
    return {typed(fld("CltID"), db::ColType::Integer),
            fld("CltName", "Client"),
            typed(fld("JobId"), db::ColType::Integer),
            fld("JobName", "Project"),
            typed(fld("Closed", "Closed?", {}, yesNo), db::ColType::Boolean),
            typed(fld("BillingAmt", "Budget", "##,###,##0"), db::ColType::Money),
            typed(fld("AmtBilled", "Actual", "##,###,##0"), db::ColType::Money)};
}

FieldList currencyFields()
{
    return {fld("ID"),
            fld("Descr", "Description"),
            fld("Symbol", "Code"),
            fld("InvDescr", "Invoice Description"),
            fld("ExchangeRate", "Exchange Rate", "#####0.00000000"),
            fld("BaseCurrencyFlag", "Local Currency?", {}, yesNo),
            fld("CurrencySymbol")};
}

FieldList bankAcctQryFields()
{
    return {typed(fld("ID"), db::ColType::Integer), fld("AcctName", "Account Name"),
            typed(fld("CurrencyId"), db::ColType::Integer), fld("CurrDescr", "Currency"),
            typed(fld("ExchangeRate", "Exchange Rate", "#####0.0000"), db::ColType::Float)};
}

FieldList selectContactsFields()
{
    return {typed(fld("ID"), db::ColType::Integer), fld("ContactName", "Contact"), fld("CltName", "Client"),
            fld("PhoneNo", "Phone")};
}

} // namespace

// The lambdas capture `kvacct` by reference, so a context made here must not be used after that
// TKVAcctDM is destroyed.
SetupContext SetupContext::from(TKVAcctDM &kvacct)
{
    SetupContext c;
    c.company = &kvacct.KVAcctDatabase;
    c.catalog = &kvacct.CompanyDatabase;
    c.dateMask = kvacct.DateMask;
    c.installLanguageTemplate = [&kvacct] { kvacct.InstallLanguageTemplate(); };
    c.loadLanguageMem = [&kvacct] { kvacct.LoadLanguageMem(); };
    c.currenciesChanged = [&kvacct] { kvacct.NoteCurrenciesChanged(); };
    return c;
}

// Only ClientsTbl's initialiser goes through required(), which throws DbError when there is no
// company database; the other members dereference `context.company` directly.
TSetupDM::TSetupDM(const SetupContext &context)
    : ClientsTbl(required(context.company), "ClientsTbl", table("Clients"), clientFields(), "CltName")
    , CltPhonesTbl(*context.company, "CltPhonesTbl", table("CltPhone"),
                   {fld("ID"), fld("CltID"), fld("PhoneNo", "Phone No.")}, "CltID")
    , ContactsTbl(*context.company, "ContactsTbl", table("Contacts"), contactFields(), "ContactName")
    , ConPhonesTbl(*context.company, "ConPhonesTbl", table("ConPhone"),
                   {fld("ID"), fld("ContactId"), fld("PhoneNo", "Phone")}, "ContactId")
    , SelectContactsQry(*context.company, "SelectContactsQry", selectContactsFields(),
                        QStringLiteral("SELECT Contacts.ID, Contacts.ContactName, Clients.CltName, Contacts.PhoneNo\n"
                                       "FROM Contacts LEFT JOIN Clients ON Contacts.ClientId = Clients.ID\n"
                                       "ORDER BY Contacts.ContactName, Clients.CltName;"))
    , EmployeeTbl(*context.company, "EmployeeTbl", table("Employee"), employeeFields(), "EmpName")
    , VendorsTbl(*context.company, "VendorsTbl", table("Vendors"), vendorFields(), "VenName")
    , CltTypesTbl(*context.company, "CltTypesTbl", table("CltTypes"),
                  {fld("ID"), fld("Descr", "Client Type Description")}, "Descr")
    , TaskCodesTbl(*context.company, "TaskCodesTbl", table("TaskCode"),
                   {fld("ID"), fld("Descr", "Description"), fld("Taxable"), fld("Billable"), fld("Rate", {}, RateMask()),
                    fld("NonHourly"), fld("FlatRate"), fld("UseAsDefaultDescr")},
                   "Descr")
    , ExpCodesTbl(*context.company, "ExpCodesTbl", table("ExpCodes"),
                  {fld("ID"), fld("Descr", "Description"), fld("Taxable", "Taxable?")}, "Descr")
    , JobsTbl(*context.company, "JobsTbl", table("Jobs"), jobFields(), "JobName")
    , SelectJobsQry(*context.company, "SelectJobsQry", selectJobsFields())
    , CurrencyTbl(*context.company, "CurrencyTbl", table("Currency"), currencyFields(), "Descr")
    , BankAcctTbl(*context.company, "BankAcctTbl", table("BankAcct"),
                  {fld("ID"), fld("AcctName", "Account Name"), fld("CurrencyId")}, "AcctName")
    , BankAcctQry(*context.company, "BankAcctQry", bankAcctQryFields(),
                  QStringLiteral("SELECT BankAcct.ID, BankAcct.AcctName, BankAcct.CurrencyId,\n"
                                 "Currency.Descr AS CurrDescr, Currency.ExchangeRate\n"
                                 "FROM BankAcct LEFT JOIN Currency ON BankAcct.CurrencyId = Currency.ID\n"
                                 "ORDER BY BankAcct.AcctName;"))
    , InvTypesTbl(*context.company, "InvTypesTbl", table("InvTypes"),
                  {fld("ID"), fld("InvoiceType"), fld("InvoiceDescr")}, "InvoiceType")
    , NextNumsTbl(*context.company, "NextNumsTbl", table("NextNums"), {fld("NextInvNo")}, QString())
    , PhonesMem(QStringList{"ID", "CltID", "PhoneNo"})
    , LanTemplateMem(QStringList{"ID", "LanguageId", "Language", "LabelId", "LabelDescr", "Label", "Caption"})
    , LanguageMem(
          QStringList{"ID", "LanguageId", "Language", "LabelId", "Label", "LabelDescr", "Caption", "MaxWidth"})
    , m_context(context)
{
    // Runs after every member is built, because the handlers it installs refer to ClientsTbl,
    // JobsTbl and m_context.
    DataModuleCreate();
}

TSetupDM::~TSetupDM() = default;

db::Database &TSetupDM::company() const
{
    // Throws DbError when the context has no company database.
    return required(m_context.company).db();
}

db::Database &TSetupDM::catalog() const
{
    return required(m_context.catalog).db();
}

SetupTable *TSetupDM::Table(const QString &componentName)
{
    // A case-insensitive match over the fourteen tables, so "clientstbl" finds ClientsTbl. A name
    // matching none gives nullptr.
    for (SetupTable *t : {&ClientsTbl, &CltPhonesTbl, &ContactsTbl, &ConPhonesTbl, &EmployeeTbl, &VendorsTbl,
                          &CltTypesTbl, &TaskCodesTbl, &ExpCodesTbl, &JobsTbl, &CurrencyTbl, &BankAcctTbl,
                          &InvTypesTbl, &NextNumsTbl}) {
        if (t->componentName().compare(componentName, Qt::CaseInsensitive) == 0)
            return t;
    }
    return nullptr;
}

SetupQuery *TSetupDM::Query(const QString &componentName)
{
    // The same case-insensitive match over the three queries, nullptr when none matches.
    for (SetupQuery *q : {&SelectContactsQry, &SelectJobsQry, &BankAcctQry}) {
        if (q->componentName().compare(componentName, Qt::CaseInsensitive) == 0)
            return q;
    }
    return nullptr;
}

FieldList TSetupDM::PhonesMemFields()
{
    FieldInfo phone = fld("PhoneNo", "Phone");
    // The phone text is given a width of 40 characters; the two ids are typed Integer.
    phone.width = 40;
    return {typed(fld("ID"), db::ColType::Integer), typed(fld("CltID"), db::ColType::Integer), phone};
}

FieldList TSetupDM::LanTemplateMemFields()
{
    FieldList f = {typed(fld("ID"), db::ColType::Integer),
                   typed(fld("LanguageId"), db::ColType::Integer),
                   fld("Language"),
                   typed(fld("LabelId"), db::ColType::Integer),
                   fld("LabelDescr", "English Description"),
                   fld("Label", "Invoice Label"),
                   fld("Caption", "Local Description")};
    // The texts are as wide as the template table holds them.
    for (FieldInfo &text : f) {
        // Only the fields still typed Char get the width: Language, LabelDescr, Label and Caption.
        // The three ids were typed Integer above.
        if (text.type == db::ColType::Char)
            text.width = 32;
    }
    return f;
}

FieldList TSetupDM::LanguageMemFields()
{
    return {typed(fld("ID"), db::ColType::Integer), typed(fld("LanguageId"), db::ColType::Integer),
            fld("Language"),                         typed(fld("LabelId"), db::ColType::Integer),
            fld("Label"),                            fld("LabelDescr"),
            fld("Caption"),                          typed(fld("MaxWidth"), db::ColType::Integer)};
}

void TSetupDM::DataModuleCreate()
{
    ClientsTbl.setFilter(QStringLiteral("Active=true"), QStringLiteral("Active = 1"), false);
    EmployeeTbl.setFilter(QStringLiteral("Active=true"), QStringLiteral("Active = 1"), true);

    // The three texts are, in order: a change that another user blocks, a failed add, and a failed
    // change.
    const SetupTable::Messages clients{
        QStringLiteral("An error occurred changing this Client.\r\nSomeone else is probably making changes."),
        QStringLiteral("An error occurred adding this Client.\r\nThis Client may already be on file."),
        QStringLiteral("An error occurred changing this Client.\r\nThis Client may already be on file.\r\n"
                       "Or, someone may have already changed it.")};
    ClientsTbl.setMessages(clients);
    // The open views convert a client's amounts by its currency, and every
    // amount by the currencies' rates and names.
    if (m_context.currenciesChanged) {
        ClientsTbl.setPostedHandler([this](const Record &asRead, const Record &written) {
            // A record read with no fields, as for a row that had nothing read before it, never
            // reports a change. Otherwise only a change of the client's DefaultCurrencyId reports
            // one.
            if (!asRead.fieldNames().isEmpty()
                && asRead.id(QStringLiteral("DefaultCurrencyId")) != written.id(QStringLiteral("DefaultCurrencyId")))
                m_context.currenciesChanged();
        });
        // Every post to the Currency table reports a change, whatever field was edited.
        CurrencyTbl.setPostedHandler([this](const Record &, const Record &) { m_context.currenciesChanged(); });
    }
    CltPhonesTbl.setMessages(
        {QStringLiteral("An error occurred changing this Client's Phone.\r\nSomeone else is probably making changes."),
         QStringLiteral("An error occurred adding a Phone number to this Client.\r\n"
                        "This Phone number may already be on file."),
         QStringLiteral("An error occurred changing the Phone number for this Client.\r\n"
                        "The Phone number may already be on file.\r\nOr, someone may have already changed it.")});
    CltTypesTbl.setMessages(
        {QStringLiteral("An error occurred changing this Client Type.\r\nSomeone else is probably making changes."),
         QStringLiteral("An error occurred adding this Client Type.\r\nThis Client Type may already be on file."),
         QStringLiteral("An error occurred changing this Client Type.\r\nThis Client Type may already be on file.\r\n"
                        "Or, someone may have already changed it.")});
    EmployeeTbl.setMessages(
        {QStringLiteral("An error occurred changing this Employee.\r\nSomeone else is probably making changes."),
         QStringLiteral("An error occurred adding this Employee.\r\nThis Employee may already be on file."),
         QStringLiteral("An error occurred changing this Employee.\r\nThis Employee may already be on file.\r\n"
                        "Or, someone may have already changed it.")});
    ExpCodesTbl.setMessages(
        {QStringLiteral("An error occurred changing this Expense Code.\r\nSomeone else is probably making changes."),
         QStringLiteral("An error occurred adding this Expense Code.\r\nThis Phrase may already be on file."),
         QStringLiteral("An error occurred changing this Expense Code.\r\nThis Phrase may already be on file.\r\n"
                        "Or, someone may have already changed it.")});
    TaskCodesTbl.setMessages(
        {QStringLiteral("An error occurred changing this Task Code.\r\nSomeone else is probably making changes."),
         QStringLiteral("An error occurred adding this Task Phrase.\r\nThis Phrase may already be on file."),
         QStringLiteral("An error occurred changing this Task Phrase.\r\nThis Phrase may already be on file.\r\n"
                        "Or, someone may have already changed it.")});
    VendorsTbl.setMessages(
        {QStringLiteral("An error occurred changing this Vendor.\r\nSomeone else is probably making changes."),
         QStringLiteral("An error occurred adding this Vendor.\r\nThis Vendor may already be on file."),
         QStringLiteral("An error occurred changing this Vendor.\r\nThis Vendor may already be on file.\r\n"
                        "Or, someone may have already changed it.")});
    // Projects have their own message for a row another user holds; a
    // failed post keeps the layer's message.
    JobsTbl.setMessages(
        {QStringLiteral("An error occurred changing this Job.\r\nSomeone else is probably making changes."), {}, {}});

    // What a record is not stored without, whichever screen saves it.
    ClientsTbl.setPostCheck([](const db::EditBuffer &client) {
        // Each check runs before its table posts, so a refused record stays in edit with the
        // message.
        requireText(client, "CltName", "Please enter the Client's Name.\nEvery list of clients shows them by name.");
    });
    ContactsTbl.setPostCheck([](const db::EditBuffer &contact) {
        requireText(contact, "ContactName",
                    "Please enter the Contact's Name.\nEvery list of contacts shows them by name.");
    });
    EmployeeTbl.setPostCheck([](const db::EditBuffer &employee) {
        requireText(employee, "EmpName",
                    "Please enter the Employee's Name.\nEvery list of employees shows them by name.");
    });
    VendorsTbl.setPostCheck([](const db::EditBuffer &vendor) {
        requireText(vendor, "VenName", "Please enter the Vendor's Name.\nEvery list of vendors shows them by name.");
    });
    JobsTbl.setPostCheck([](const db::EditBuffer &job) {
        requireText(job, "JobName", "Please enter the Project Name.\nEvery list of projects shows them by name.");
        // Time is logged, and invoiced, to a project through its client.
        if (job.integer(QStringLiteral("CltID")) <= 0)
            throw EntryRefusedError(QStringLiteral("CltID"),
                                    QStringLiteral("Please choose the Client of this Project.\n"
                                                   "Time is logged and invoiced to a project through its client."));
    });
    CurrencyTbl.setPostCheck([](const db::EditBuffer &currency) {
        requireText(currency, "Descr",
                    "Please enter the Currency's Description.\nEvery list of currencies shows them by it.");
        requireText(currency, "Symbol",
                    "Please enter the Currency Code.\nThe time-log views show each entry's currency by it.");
        // Every amount in the currency is multiplied by its rate.
        if (!(currency.real(QStringLiteral("ExchangeRate")) > 0.0))
            throw EntryRefusedError(QStringLiteral("ExchangeRate"),
                                    QStringLiteral("Please enter an Exchange Rate above 0.\n"
                                                   "Amounts in this currency are multiplied by it to convert them "
                                                   "to your Local Currency (1 for the Local Currency itself)."));
    });

    // A new additional phone belongs to the client being edited.
    CltPhonesTbl.setNewRecordHandler([this](db::EditBuffer &phone) {
        // Only when a client is being edited. Otherwise CltID is left as the new row starts it.
        if (ClientsTbl.isEditing())
            phone.setValue(QStringLiteral("CltID"), ClientsTbl.buffer().value(QStringLiteral("ID")));
    });

    // JobsTblCalcFields fills TotalAmt on each row of JobsTbl.
    JobsTbl.setCalcFields(&TSetupDM::JobsTblCalcFields);
    // A change of client can fill the project's billing rate from that client.
    JobsTbl.onFieldChange(QStringLiteral("CltID"), [this](db::EditBuffer &job) { JobsTblCltIDChange(job); });
    // Hours and rate both recompute the billing budget through the same handler, so whichever of
    // the two is typed last updates BillingAmt.
    JobsTbl.onFieldChange(QStringLiteral("NoHours"), &TSetupDM::JobsTblNoHoursChange);
    JobsTbl.onFieldChange(QStringLiteral("BillingRate"), &TSetupDM::JobsTblNoHoursChange);

    // Project dates are typed through a mask that fits the regional date
    // format when the preference asks for it, else with their separators.
    for (const char *name : {"RequestDate", "StartDate", "CompletionDate"}) {
        // All three names are in jobFields, so field() finds each one here.
        FieldInfo *f = JobsTbl.field(QString::fromLatin1(name));
        // DateEditMask receives the field's current mask, which fld leaves empty. With the
        // preference off the mask is cleared.
        f->editMask = m_context.dateMask ? DateEditMask(f->editMask) : QString();
    }
}

void TSetupDM::JobsTblCalcFields(Record &row)
{
    Money total;
    try {
        // The Money sum throws MoneySumRangeError past its range. It is turned into an AppError
        // that states the largest amount.
        total = row.money(QStringLiteral("BillingAmt")) + row.money(QStringLiteral("ExpenseAmt"));
    } catch (const MoneySumRangeError &) {
        // Said at the budget just typed, which the project keeps as it was.
        throw AppError(QStringLiteral("The Billing Budget and the Expenses Budget together come to more than the "
                                      "largest amount the program can hold, %1.\r\nPlease enter smaller budgets.")
                           .arg(LargestAmountText()));
    }
    row.setValue(QStringLiteral("TotalAmt"), QVariant::fromValue(total));
}

void TSetupDM::JobsTblCltIDChange(db::EditBuffer &job)
{
    // A rate the user gave the project stays; only an unset one takes the
    // client's.
    if (job.real(QStringLiteral("BillingRate")) != 0.0)
        return;
    // The client's rate comes from a bound query on the new CltID.
    const QVariant rate = company().scalar(QStringLiteral("SELECT BillingRate FROM Clients WHERE ID = ?"),
                                           {job.value(QStringLiteral("CltID"))});
    // A missing client row or a NULL rate gives 0.0, which leaves the rate unset.
    job.setValue(QStringLiteral("BillingRate"), rate.isValid() && !rate.isNull() ? rate.toDouble() : 0.0);
}

void TSetupDM::JobsTblNoHoursChange(db::EditBuffer &job)
{
    // The budget is the product as the money column holds it, to the
    // ten-thousandth, without rounding to the currency decimals.
    const double amount = job.real(QStringLiteral("NoHours")) * job.real(QStringLiteral("BillingRate"));
    job.setValue(QStringLiteral("BillingAmt"), QVariant::fromValue(Money::fromDouble(amount)));
}

RecordSet TSetupDM::SelectJobs(bool openOnly)
{
    // Each project's billings summed in one pass over the time logs, then
    // joined to the projects: summing per project through the project index
    // would read each time log's row on its own, and a GROUP BY over the
    // joined rows would sort every time log with its project's columns.
    // The pass groups without the project index (its order is scattered
    // over the file); the CAST keeps the sum's key an integer, so the join
    // finds each project's sum by its key. Projects without time logs have
    // no sum; a project whose Closed flag was never set counts as open.
    const QString project = QStringLiteral("CAST(%1 AS INTEGER)").arg(db::unindexed(QStringLiteral("TimeLog.JobId")));
    // The %1 placeholder appears twice: once in the inner SELECT and once in its GROUP BY, so both
    // use the same cast key.
    QString sql = QStringLiteral(
        "SELECT Clients.ID as CltID, Clients.CltName, Jobs.ID as JobID, Jobs.JobName, Jobs.Closed, "
        "Jobs.BillingAmt, Billings.AmtBilled "
        "FROM Jobs LEFT JOIN Clients ON Jobs.CltId = Clients.ID "
        "LEFT JOIN (SELECT %1 AS JobId, SUM(TimeLog.AmtBilled) AS AmtBilled FROM TimeLog GROUP BY %1) Billings "
        "ON Billings.JobId = Jobs.ID "
        "WHERE Jobs.ID > 0").arg(project);
    if (openOnly)
        sql += QStringLiteral(" AND COALESCE(Jobs.Closed, 0) <> 1");
    sql += QStringLiteral(" ORDER BY Clients.ID, Clients.CltName, Jobs.ID;");
    // The SQL is replaced on each call, so the last openOnly choice decides what the query
    // returns.
    SelectJobsQry.setSql(sql);
    return SelectJobsQry.rows();
}
