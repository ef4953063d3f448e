/*
 * Deletes reference rows from the company database only while no other table still points at them.
 * Each public Delete method builds a list of UsageCheck entries, each a lookup statement and its
 * refusal text, plus the failure text, and hands them to guardedDelete. guardedDelete runs the
 * checks, locks the row, runs the checks again inside a transaction, removes dependent phone rows
 * and then the row itself, and commits. A KorvelError raised along the way goes to
 * throwWriteFailure with the failure text.
 */
#include "setup/SetupDM.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/RecordLock.h"

// A statement that finds rows using the record (its key is bound to the
// first placeholder, a check type to the second when there is one), and the
// refusal shown when it finds any.
struct TSetupDM::UsageCheck
{
    QString sql;
    QString message;
    // Zero binds only the key; any other value is bound as a second parameter. This lets the
    // Checks table's EmpId column be tested for employees with 1 and for vendors with 2.
    int typeCheck = 0;
};

namespace {

// For example, clientRefusal("Jobs") gives "There are Jobs for this Client.  Cannot delete this
// Client.". The argument is read as Latin-1.
QString clientRefusal(const char *what)
{
    return QStringLiteral("There are %1 for this Client.  Cannot delete this Client.").arg(QLatin1String(what));
}

QString currencyRefusal(const char *what)
{
    return QStringLiteral("There are %1 using this Currency.  Cannot delete this Currency.").arg(QLatin1String(what));
}

} // namespace

// For example, the prefix "An error occurred Deleting: ", the name "Main" and a suffix give the
// prefix and "Main" on the first line and the suffix on the second, split by CRLF.
QString TSetupDM::failureText(const QString &prefix, const QString &name, const QString &suffix)
{
    return prefix + name + QStringLiteral("\r\n") + suffix;
}

void TSetupDM::guardedDelete(const QString &table, qint64 id, const QVector<UsageCheck> &checks,
                             const QString &failure, const QStringList &alsoDeleteFrom)
{
    db::Database &d = company();
    auto refuseWhenUsed = [&] {
        for (const UsageCheck &check : checks) {
            // The key always fills the first placeholder, so every check's statement must start
            // its parameters with the record's key.
            QVariantList params{id};
            if (check.typeCheck)
                params << check.typeCheck;
            // Any returned row counts as a use. The first check that finds one throws its message,
            // and the checks after it are not run.
            if (d.queryOne(check.sql, params))
                throw AppError(check.message);
        }
    };
    // The checks come first, so that a refusal names what uses the row even
    // while someone else holds it.
    try {
        refuseWhenUsed();
        // The lock is taken before the transaction begins. Both live to the end of the try block,
        // so a throw before commit leaves the transaction uncommitted.
        db::RecordLock lock = db::RecordLock::row(d, table, id);
        db::Transaction tx(d);
        // Again inside the transaction: a reference added since the first
        // look must still stop the delete.
        refuseWhenUsed();
        // The record and what hangs on it go together or not at all.
        for (const QString &statement : alsoDeleteFrom)
            d.exec(statement, {id});
        // The table name is spliced into the text and quoted, while the key stays a bound
        // parameter.
        d.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(db::quoteIdentifier(table)), {id});
        tx.commit();
    } catch (const KorvelError &) {
        // Only KorvelError is translated here; the caller sees the failure text, not the raw
        // database error.
        throwWriteFailure(failure);
    }
}

void TSetupDM::DeleteClient(qint64 id, const QString &name)
{
    // Six checks run in this order, so a client with both invoices and jobs is refused with the
    // Invoices message. Its CltPhone rows are removed in the same transaction, just before the
    // client row.
    guardedDelete(QStringLiteral("Clients"), id,
                  {{QStringLiteral("SELECT CltId FROM ArActy WHERE CltId = ?"),
                    clientRefusal("Accounts Receivable transactions")},
                   {QStringLiteral("SELECT CltId FROM Invoices WHERE CltId = ?"), clientRefusal("Invoices")},
                   {QStringLiteral("SELECT CltId FROM TimeLog WHERE CltId = ?"), clientRefusal("Time Logs")},
                   {QStringLiteral("SELECT CltId FROM Expenses WHERE CltId = ?"), clientRefusal("Expenses")},
                   {QStringLiteral("SELECT CltId FROM Jobs WHERE CltId = ?"), clientRefusal("Jobs")},
                   {QStringLiteral("SELECT ClientId FROM Contacts WHERE ClientId = ?"), clientRefusal("Contacts")}},
                  failureText(QStringLiteral("An error occurred Deleting: "), name,
                              QStringLiteral("Another user may have already deleted this Client.")),
                  {QStringLiteral("DELETE FROM CltPhone WHERE CltID = ?")});
}

void TSetupDM::DeleteContact(qint64 id, const QString &name)
{
    // A contact has no usage checks; only its ConPhone rows go with it in one transaction.
    guardedDelete(QStringLiteral("Contacts"), id, {},
                  failureText(QStringLiteral("An error occurred Deleting: "), name,
                              QStringLiteral("Another user may have already deleted this Contact.")),
                  {QStringLiteral("DELETE FROM ConPhone WHERE ContactID = ?")});
}

void TSetupDM::DeleteEmployee(qint64 id, const QString &name)
{
    // Checks with TypeCheck 1 are the employee's. Time logs and expenses are matched by EmpId.
    guardedDelete(
        QStringLiteral("Employee"), id,
        {{QStringLiteral("SELECT EmpId FROM Checks WHERE EmpId = ? AND TypeCheck = ?"),
          QStringLiteral("There are Checks for this Employee.  Cannot delete this Employee."), 1},
         {QStringLiteral("SELECT EmpId FROM TimeLog WHERE EmpId = ?"),
          QStringLiteral("There are Time Logs for this Employee.  Cannot delete this Employee.")},
         {QStringLiteral("SELECT EmpId FROM Expenses WHERE EmpId = ?"),
          QStringLiteral("There are Expenses for this Employee.  Cannot delete this Employee.")}},
        failureText(QStringLiteral("An error occurred Deleting: "), name,
                    QStringLiteral("Another user may have already deleted this Employee.")));
}

void TSetupDM::DeleteVendor(qint64 id, const QString &name)
{
    // A vendor's checks share the EmpId column of Checks but carry TypeCheck 2; its expenses live
    // in VenExps rather than Expenses.
    guardedDelete(QStringLiteral("Vendors"), id,
                  {{QStringLiteral("SELECT EmpId FROM Checks WHERE EmpId = ? AND TypeCheck = ?"),
                    QStringLiteral("There are Checks for this Vendor.  Cannot delete this Vendor."), 2},
                   {QStringLiteral("SELECT VenId FROM VenExps WHERE VenId = ?"),
                    QStringLiteral("There are Expenses for this Vendor.  Cannot delete this Vendor.")}},
                  failureText(QStringLiteral("An error occurred Deleting: "), name,
                              QStringLiteral("Another user may have already deleted this Vendor.")));
}

void TSetupDM::DeleteJob(qint64 id, const QString &name)
{
    // Projects are refused while any time log or expense names them.
    guardedDelete(QStringLiteral("Jobs"), id,
                  {{QStringLiteral("SELECT JobId FROM TimeLog WHERE JobId = ?"),
                    QStringLiteral("There are Time Logs for this Job.  Cannot delete this Job.")},
                   {QStringLiteral("SELECT JobId FROM Expenses WHERE JobId = ?"),
                    QStringLiteral("There are Expenses for this Job.  Cannot delete this Job.")}},
                  failureText(QStringLiteral("An error occurred Deleting: "), name,
                              QStringLiteral("Another user may have already deleted this Job.")));
}

void TSetupDM::DeleteTaskCode(qint64 id, const QString &name)
{
    // Only time logs hold task codes here, so that is the single check.
    guardedDelete(QStringLiteral("TaskCode"), id,
                  {{QStringLiteral("SELECT TaskId FROM TimeLog WHERE TaskId = ?"),
                    QStringLiteral("There are Time Logs for this Task Code.  Cannot delete this Task Code.")}},
                  failureText(QStringLiteral("An error occurred Deleting Task Code: "), name,
                              QStringLiteral("Another user may have already deleted the Task Code.")));
}

void TSetupDM::DeleteClientType(qint64 id, const QString &name)
{
    // A client type stays as long as any client is assigned to it.
    guardedDelete(
        QStringLiteral("CltTypes"), id,
        {{QStringLiteral("SELECT CltTypeId FROM Clients WHERE CltTypeId = ?"),
          QStringLiteral("There are Clients using this Client Type.  Cannot delete this Client Type.")}},
        failureText(QStringLiteral("An error occurred Deleting Client Type: "), name,
                    QStringLiteral("Another user may have already deleted the Client Type.")));
}

void TSetupDM::DeleteCurrency(qint64 id, const QString &name)
{
    // Fourteen checks run here. Expenses, TimeLog and VenExps are each looked at twice, once for
    // the billing currency and once for the payment currency, with the same message. The Jobs
    // check reports "Projects".
    guardedDelete(
        QStringLiteral("Currency"), id,
        {{QStringLiteral("SELECT DefaultCurrencyId FROM Clients WHERE DefaultCurrencyId = ?"), currencyRefusal("Clients")},
         {QStringLiteral("SELECT DefaultCurrencyId FROM Employee WHERE DefaultCurrencyId = ?"),
          currencyRefusal("Employees")},
         {QStringLiteral("SELECT DefaultCurrencyId FROM Vendors WHERE DefaultCurrencyId = ?"), currencyRefusal("Vendors")},
         {QStringLiteral("SELECT CurrencyId FROM BankAcct WHERE CurrencyId = ?"), currencyRefusal("Bank Accounts")},
         {QStringLiteral("SELECT CurrencyId FROM ArActy WHERE CurrencyId = ?"), currencyRefusal("A/R transaction")},
         {QStringLiteral("SELECT CurrencyId FROM Invoices WHERE CurrencyId = ?"), currencyRefusal("Invoices")},
         {QStringLiteral("SELECT CurrencyId FROM Checks WHERE CurrencyId = ?"), currencyRefusal("Checks")},
         {QStringLiteral("SELECT CurrencyId FROM Jobs WHERE CurrencyId = ?"), currencyRefusal("Projects")},
         {QStringLiteral("SELECT BillingCurrencyId FROM Expenses WHERE BillingCurrencyId = ?"),
          currencyRefusal("Expenses")},
         {QStringLiteral("SELECT PaymentCurrencyId FROM Expenses WHERE PaymentCurrencyId = ?"),
          currencyRefusal("Expenses")},
         {QStringLiteral("SELECT BillingCurrencyId FROM TimeLog WHERE BillingCurrencyId = ?"),
          currencyRefusal("Time Logs")},
         {QStringLiteral("SELECT PaymentCurrencyId FROM TimeLog WHERE PaymentCurrencyId = ?"),
          currencyRefusal("Time Logs")},
         {QStringLiteral("SELECT BillingCurrencyId FROM VenExps WHERE BillingCurrencyId = ?"),
          currencyRefusal("Vendor Expenses")},
         {QStringLiteral("SELECT PaymentCurrencyId FROM VenExps WHERE PaymentCurrencyId = ?"),
          currencyRefusal("Vendor Expenses")}},
        failureText(QStringLiteral("An error occurred Deleting Currency: "), name,
                    QStringLiteral("Another user may have already deleted the Currency.")));
    // The open views name and convert by the currencies: they hear of it
    // now, not when the list closes.
    if (m_context.currenciesChanged)
        m_context.currenciesChanged();
}

void TSetupDM::DeleteBankAccount(qint64 id, const QString &name)
{
    // The name goes into the refusal texts in double quotes, as in: There are A/R Transactions for
    // "Main".  Cannot delete this Account.
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    guardedDelete(QStringLiteral("BankAcct"), id,
                  {{QStringLiteral("SELECT BankId FROM ArActy WHERE BankId = ?"),
                    QStringLiteral("There are A/R Transactions for ") + quoted
                        + QStringLiteral(".  Cannot delete this Account.")},
                   {QStringLiteral("SELECT BankId FROM Checks WHERE BankId = ?"),
                    QStringLiteral("There are Check Transactions for ") + quoted
                        + QStringLiteral(".  Cannot delete this Account.")}},
                  failureText(QStringLiteral("An error occurred deleting Bank/Checking Account: "), name,
                              QStringLiteral("Another user may have already deleted the Bank/Checking Account")));
}

void TSetupDM::DeleteExpenseCode(qint64 id, const QString &name)
{
    // No usage checks are passed, so only the lock and the write itself can stop this delete.
    guardedDelete(QStringLiteral("ExpCodes"), id, {},
                  failureText(QStringLiteral("An error occurred Deleting Expense Code: "), name,
                              QStringLiteral("Another user may have already deleted the Code.")));
}

void TSetupDM::DeleteInvoiceType(qint64 id, const QString &name)
{
    // No usage checks are passed for invoice types either; any failure comes back with the Invoice
    // Type failure text.
    guardedDelete(QStringLiteral("InvTypes"), id, {},
                  failureText(QStringLiteral("An error occurred Deleting Invoice Type: "), name,
                              QStringLiteral("Another user may have already deleted the Invoice Type.")));
}
