/*
 * Builds the field lists the expense screens show, from the company schema plus view-only fields.
 * makeFields takes the Expenses and VenExps columns with their dates formatted, the view state's
 * fields, and each selection's columns in result order followed by four calculated fields.
 * DataModuleCreate then puts the date edit mask on fields that makeFields made, so it runs after
 * it.
 */
#include "time/ExpensesDM.h"

#include "platform/core/Formats.h"
#include "app/schema/CompanySchema.h"

namespace {

using db::ColType;

// The display format shared by every date field here: on the records, the selections and the view
// state.
const QString kExpDate = QStringLiteral("dd-mmm-yyyy");

FieldList recordFields(const char *table)
{
    FieldList f = tableFields(companySchema().require(QString::fromLatin1(table)));
    // Only the date's format changes; every other column keeps what the schema gives it.
    findField(f, QStringLiteral("ExpDate"))->format = kExpDate;
    return f;
}

// The columns of a selection in its order, `names` taken from the tables
// they come from ("Table.Column"), then the calculated fields.
FieldList selectionFields(const QStringList &names, int descrWidth)
{
    FieldList f;
    for (const QString &qualified : names) {
        // "Clients.CltName" splits into table "Clients" and column "CltName"; the table is the
        // schema table whose column supplies the field's type and size.
        const QString table = qualified.section(QLatin1Char('.'), 0, 0);
        const QString column = qualified.section(QLatin1Char('.'), 1, 1);
        FieldInfo field = columnField(companySchema().require(table), column);
        // The expense date takes the shared format, and Billed is shown through the display values
        // Yes and No.
        if (column == QLatin1String("ExpDate"))
            field.format = kExpDate;
        else if (column == QLatin1String("Billed"))
            field.displayValues = QStringLiteral("Yes;No");
        f << field;
    }
    // The calculated fields come after the table columns. descrWidth sizes DescrStr: 250 for
    // employee expenses and 200 for vendor purchases.
    FieldList calculated = {plainField(QStringLiteral("DescrStr"), ColType::Char, descrWidth),
                            plainField(QStringLiteral("InvNo"), ColType::Integer),
                            plainField(QStringLiteral("CvtAmtBilled"), ColType::Money, 0, QStringLiteral("#####,##0.00")),
                            plainField(QStringLiteral("AmtBilledStr"), ColType::Char)};
    for (FieldInfo &c : calculated) {
        // These fields are marked calculated, unlike the table columns before them;
        // ConvertSelections refills CvtAmtBilled and AmtBilledStr.
        c.calculated = true;
        f << c;
    }
    return f;
}

} // namespace

void TExpensesDM::makeFields()
{
    ExpensesTblFields = recordFields("Expenses");
    VenExpsTblFields = recordFields("VenExps");

    // The view state mixes plain fields for ids, dates and flags with Initials, EmpName and
    // VenName, which carry their tables' column type and size.
    ExpHdrMemFields = {plainField(QStringLiteral("EmpId"), ColType::Integer),
                       columnField(companySchema().require(QStringLiteral("Employee")), QStringLiteral("Initials")),
                       columnField(companySchema().require(QStringLiteral("Employee")), QStringLiteral("EmpName")),
                       plainField(QStringLiteral("VenId"), ColType::Integer),
                       columnField(companySchema().require(QStringLiteral("Vendors")), QStringLiteral("VenName")),
                       plainField(QStringLiteral("CltId"), ColType::Integer),
                       plainField(QStringLiteral("JobId"), ColType::Integer),
                       plainField(QStringLiteral("ExpDate"), ColType::Date, 0, kExpDate),
                       plainField(QStringLiteral("FromDate"), ColType::Date, 0, kExpDate),
                       plainField(QStringLiteral("ThruDate"), ColType::Date, 0, kExpDate),
                       plainField(QStringLiteral("UnbilledOnly"), ColType::Boolean),
                       plainField(QStringLiteral("BilledOnly"), ColType::Boolean),
                       plainField(QStringLiteral("IgnoreDates"), ColType::Boolean),
                       plainField(QStringLiteral("SortBy"), ColType::Integer),
                       plainField(QStringLiteral("SortByStr"), ColType::Char)};

    SelectExpensesQryFields = selectionFields(
        {"Expenses.ExpDate", "Expenses.ID", "Expenses.CltId", "Clients.CltName", "Expenses.JobId", "Jobs.JobName",
         "Expenses.EmpId", "Employee.EmpName", "Employee.Initials", "Expenses.Descr", "Expenses.BillingAmt",
         "Expenses.AmtBilled", "Expenses.Billed", "Expenses.InvId", "Expenses.BillingCurrencyId",
         "Expenses.BillingExchangeRate"},
        250);
    SelectVenExpsQryFields = selectionFields(
        {"VenExps.ExpDate", "VenExps.ID", "VenExps.CltId", "Clients.CltName", "VenExps.JobId", "Jobs.JobName",
         "VenExps.VenId", "Vendors.VenName", "VenExps.Descr", "VenExps.BillingAmt", "VenExps.AmtBilled",
         "VenExps.BillingCurrencyId", "VenExps.BillingExchangeRate", "VenExps.Billed", "VenExps.InvId"},
        200);
}

void TExpensesDM::DataModuleCreate()
{
    // With the date-mask preference off, the mask is empty, which clears any mask on these fields.
    const QString mask = m_ctx.dateMask ? DateEditMask(QStringLiteral("!99/99/00;1;_")) : QString();
    findField(ExpensesTblFields, QStringLiteral("ExpDate"))->editMask = mask;
    findField(VenExpsTblFields, QStringLiteral("ExpDate"))->editMask = mask;
    for (const char *name : {"ExpDate", "FromDate", "ThruDate"})
        findField(ExpHdrMemFields, QString::fromLatin1(name))->editMask = mask;
}
