/*
 * Holds the makeTable helper that every companytables builder uses. It also gathers the builders'
 * definitions into one static schema, built on first use, and supplies the data version string and
 * the unbilled-time test.
 */
#include "app/schema/CompanySchema.h"

#include "app/schema/CompanyTables.h"

namespace companytables {

db::TableDef makeTable(const char *name, const char *createFailMessage, QVector<db::ColumnDef> columns,
                       QVector<db::IndexDef> indexes)
{
    db::TableDef t;
    t.name = QString::fromLatin1(name);
    t.createFailMessage = QString::fromLatin1(createFailMessage);
    t.columns = std::move(columns);
    t.indexes = std::move(indexes);
    return t;
}

} // namespace companytables

// Adding a table means writing its builder, declaring it in CompanyTables.h and inserting its add
// call here at its place by name.
static db::Schema buildCompanySchema()
{
    using namespace companytables;
    // Creation order is the order of the table names, letter case ignored.
    db::Schema s;
    s.add(arActyTable());
    s.add(arOpenTable());
    s.add(arPymtTable());
    s.add(bankAcctTable());
    s.add(checksTable());
    s.add(chkDedctTable());
    s.add(clientsTable());
    s.add(cltPhoneTable());
    s.add(cltTypesTable());
    s.add(conPhoneTable());
    s.add(contactsTable());
    s.add(currencyTable());
    s.add(deductsTable());
    s.add(defaultsTable());
    s.add(employeeTable());
    s.add(expCodesTable());
    s.add(expensesTable());
    s.add(invCmtsTable());
    s.add(invDtlTable());
    s.add(invoicesTable());
    s.add(invTypesTable());
    s.add(jobsTable());
    s.add(languageTable());
    s.add(miscInvTable());
    s.add(miscPayTable());
    s.add(nextNumsTable());
    s.add(taskCodeTable());
    s.add(timeLogTable());
    s.add(vendorsTable());
    s.add(venExpsTable());
    s.add(versionTable());
    return s;
}

const db::Schema &companySchema()
{
    static const db::Schema schema = buildCompanySchema();
    return schema;
}

QString companyDataVersion()
{
    // versionTable() seeds the Version row with this string.
    return QStringLiteral("1.7.0");
}

QString unbilledTimeTest()
{
    // Billed 1 is the only value the test rejects; NULL, 0, 2 and negative values all count as
    // unbilled.
    return QStringLiteral("(Billed IS NULL OR Billed < 1 OR Billed > 1)");
}
