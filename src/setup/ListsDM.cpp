/*
 * Runs the queries behind the reference lists against the database given at construction. Each row
 * returned then gets its derived columns in memory. PhoneFaxNo and Phones build the phone texts,
 * RoundingName names the rounding flag, and SelectJobsList adds a budget total and a closed
 * marker. Only SelectJobsList takes criteria, and it passes them as bound parameters with `?`
 * placeholders.
 */
#include "setup/ListsDM.h"

#include "app/KVAcctUtils.h"
#include "platform/db/Database.h"

namespace {
// Takes the rows by value, adds a PhoneFaxNo column to each and returns the changed copy.
RecordSet withPhoneFax(RecordSet rows)
{
    for (Record &r : rows)
        r.setValue(QStringLiteral("PhoneFaxNo"), TListsDM::PhoneFaxNo(r));
    return rows;
}
} // namespace

QString TListsDM::PhoneFaxNo(const Record &row)
{
    const QString phone = row.text(QStringLiteral("PhoneNo"));
    const QString fax = row.text(QStringLiteral("FaxNo"));
    // A blank fax gives the phone alone. Phone "555-1000" with fax "555-1001" gives
    // "555-1000\nFAX: 555-1001".
    if (fax.trimmed().isEmpty())
        return phone;
    return phone + QStringLiteral("\nFAX: ") + fax;
}

QString TListsDM::Phones(const Record &row)
{
    QString out;
    // Numbers that are empty or only blanks are skipped. Each kept number ends with '\n', so the
    // text has a trailing line break and is empty when every number is blank.
    const auto add = [&](const char *field, const QString &prefix) {
        const QString v = row.text(QString::fromLatin1(field));
        if (!v.trimmed().isEmpty())
            out += prefix + v + QLatin1Char('\n');
    };
    add("PhoneNo", {});
    add("PhoneNo2", {});
    add("PhoneNo3", {});
    add("FaxNo", QStringLiteral("FAX: "));
    add("CellNo", QStringLiteral("CELL: "));
    add("BeeperNo", QStringLiteral("BEEPER: "));
    return out;
}

RecordSet TListsDM::CltBillingQry() const
{
    RecordSet rows = m_db.query(QStringLiteral(
        "SELECT CltName, Active, BillingRate, RoundingFlag, PrintJobNameOnInvoice, JobsRequired, PoNumbersRequired, "
        "Taxable, DefaultCurrencyId, Currency.Descr AS CurrDescr FROM Clients "
        "LEFT JOIN Currency ON Clients.DefaultCurrencyId = Currency.ID ORDER BY CltName"));
    for (Record &r : rows)
        r.setValue(QStringLiteral("RoundingFlagDescr"), RoundingName(r.id(QStringLiteral("RoundingFlag"))));
    return rows;
}

RecordSet TListsDM::CltPhoneQry() const
{
    // The LEFT JOIN gives one row per additional phone, and a client without any still gets one
    // row with null CltPhone columns. The main phone is aliased PhoneNo so PhoneFaxNo reads it;
    // the additional number comes back as PhoneNos.
    return withPhoneFax(m_db.query(QStringLiteral(
        "SELECT Clients.CltName, Clients.PhoneNo AS PhoneNo, Clients.FaxNo, CltPhone.ID, CltPhone.PhoneNo AS PhoneNos "
        "FROM Clients LEFT JOIN CltPhone ON Clients.ID = CltPhone.CltId ORDER BY Clients.CltName, CltPhone.ID")));
}

RecordSet TListsDM::ConPhoneQry() const
{
    // The same shape as CltPhoneQry, for contacts and their ConPhone rows.
    return withPhoneFax(m_db.query(QStringLiteral(
        "SELECT Contacts.ContactName, Contacts.PhoneNo AS PhoneNo, Contacts.FaxNo, ConPhone.ID, "
        "ConPhone.PhoneNo AS PhoneNos FROM Contacts LEFT JOIN ConPhone ON Contacts.ID = ConPhone.ContactId "
        "ORDER BY Contacts.ContactName, ConPhone.ID")));
}

RecordSet TListsDM::EmployeeQry() const
{
    RecordSet rows = m_db.query(QStringLiteral("SELECT * FROM Employee ORDER BY EmpName"));
    // Phones reads the PhoneNo, PhoneNo2, PhoneNo3, FaxNo, CellNo and BeeperNo columns, all of
    // which `SELECT *` brings.
    for (Record &r : rows)
        r.setValue(QStringLiteral("Phones"), Phones(r));
    return rows;
}

RecordSet TListsDM::CltTypesQry() const
{
    return m_db.query(QStringLiteral("SELECT Descr FROM CltTypes ORDER BY Descr"));
}

RecordSet TListsDM::TaskCodesQry() const
{
    return m_db.query(QStringLiteral("SELECT * FROM TaskCode ORDER BY Descr"));
}

RecordSet TListsDM::ExpCodesQry() const
{
    return m_db.query(QStringLiteral("SELECT * FROM ExpCodes ORDER BY Descr"));
}

RecordSet TListsDM::BankAcctQry() const
{
    return m_db.query(QStringLiteral(
        "SELECT BankAcct.ID, BankAcct.AcctName, BankAcct.CurrencyId, Currency.Descr AS CurrDescr, "
        "Currency.ExchangeRate FROM BankAcct LEFT JOIN Currency ON BankAcct.CurrencyId = Currency.ID "
        "ORDER BY BankAcct.AcctName"));
}

RecordSet TListsDM::CurrencyQry() const
{
    return m_db.query(QStringLiteral("SELECT * FROM Currency ORDER BY Descr"));
}

RecordSet TListsDM::SelectJobsList(int cltId, int jobId, bool openOnly) const
{
    QString sql = QStringLiteral(
        "SELECT Clients.CltName, Jobs.JobName, Jobs.ID, Jobs.Descr, Jobs.RequestedBy, Jobs.AuthorizedBy, "
        "Jobs.CustomerPoNo, Jobs.RequestDate, Jobs.StartDate, Jobs.CompletionDate, Jobs.FlatRate, Jobs.NoHours, "
        "Jobs.BillingRate, Jobs.BillingAmt, Jobs.ExpenseAmt, Jobs.InvComments, Jobs.Comments, Jobs.Closed "
        "FROM Jobs LEFT JOIN Clients ON Jobs.CltID = Clients.ID");
    QStringList where;
    QVariantList params;
    // A project whose flag was never set is open.
    if (openOnly)
        where << QStringLiteral("COALESCE(Jobs.Closed, 0) = 0");
    // jobId takes precedence over cltId. cltId 5 with jobId 12 keeps only `Jobs.ID = ?` with 12;
    // both at 0 or below add no restriction.
    if (jobId > 0) {
        where << QStringLiteral("Jobs.ID = ?");
        params << jobId;
    } else if (cltId > 0) {
        where << QStringLiteral("Jobs.CltID = ?");
        params << cltId;
    }
    // WHERE is added only when there are conditions, joined with AND. openOnly with cltId 5 gives
    // "WHERE COALESCE(Jobs.Closed, 0) = 0 AND Jobs.CltID = ?".
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY Clients.CltName, Jobs.JobName");
    RecordSet rows = m_db.query(sql, params);
    for (Record &r : rows) {
        // BudgetAmt is the Money sum of the billing and expense budgets, e.g. 1,000.00 + 250.00 =
        // 1,250.00.
        r.setValue(QStringLiteral("BudgetAmt"),
                   QVariant::fromValue(r.money(QStringLiteral("BillingAmt")) + r.money(QStringLiteral("ExpenseAmt"))));
        // Open projects get an empty ClosedStr, so the marker prints only for closed ones.
        r.setValue(QStringLiteral("ClosedStr"),
                   r.flag(QStringLiteral("Closed")) ? QStringLiteral("(CLOSED)") : QString());
    }
    return rows;
}
