/*
 * Keeps an in-memory debug log and checks a fixed list of company tables. The first TDebugDM built
 * takes the process-wide slot and routes db::setStatementLog to AddDebugLine. Its destructor
 * removes that route and frees the slot; later instances do neither. AddDebugLine keeps lines only
 * while the owning TKVAcctDM has LoggingOn set. TableCheck tests checkedTables against the open
 * company's database and rebuilds Problems, and TableStructureLines runs that check and adds the
 * version lines.
 */
#include "app/DebugDM.h"

#include "app/KVAcctDM.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"

namespace {
// Set only by the first instance built and cleared only by that instance's destructor; instance()
// returns it.
TDebugDM *g_debugDM = nullptr;

// One entry of the check list: the table name looked up in the database, and the wording used in
// the problem line.
struct CheckedTable
{
    const char *name;
    const char *description;
};

// `TimeDtl` has never been a company table; it stays on the list, so a
// complete company shows exactly one problem line.
const CheckedTable checkedTables[] = {
    {"ArActy", "A/R Activity"},
    {"ArOpen", "A/R Open"},
    {"ArPymt", "A/R Payments"},
    {"Bankacct", "Bank Accounts"},
    {"Checks", "Checks"},
    {"ChkDedct", "Employee Deductions"},
    {"Clients", "Clients"},
    {"CltPhone", "Client Phones"},
    {"CltTypes", "Client Types"},
    {"Contacts", "Contacts"},
    {"ConPhone", "Contact Phones"},
    {"Currency", "Currency"},
    {"Deducts", "Deductions"},
    {"Defaults", "Defaults"},
    {"Employee", "Employees"},
    {"ExpCodes", "Expense Codes"},
    {"Expenses", "Expenses"},
    {"Invoices", "Invoices"},
    {"InvCmts", "Invoice Comments"},
    {"InvDtl", "Invoice Detail"},
    {"InvTypes", "Invoice Types"},
    {"Jobs", "Jobs"},
    {"Language", "Language"},
    {"MiscInv", "Misc. Invoice"},
    {"MiscPay", "Misc. Payments"},
    {"NextNums", "Next Invoice Number"},
    {"TaskCode", "Task Codes"},
    {"TimeDtl", "Time Log Detail Start/Stop Times"},
    {"TimeLog", "Time Logs"},
    {"Vendors", "Vendors"},
    {"VenExps", "Vendor Expenses"},
    {"Version", "Version"},
};

// A table opens when it exists with every column the program reads.
bool tableOpens(db::FolderDatabase &folder, const QString &name)
{
    // Any KorvelError, whether from reaching the database, asking for the table or reading its
    // columns, counts as the table not opening.
    try {
        db::Database &d = folder.db();
        if (!d.tableExists(name))
            return false;
        const db::TableDef *def = companySchema().table(name);
        // A table the company schema does not describe passes on existence alone.
        if (!def)
            return true;
        const QStringList present = d.columnNames(name);
        // Names are compared without regard to case, and extra columns in the table are allowed;
        // one missing column is enough to fail.
        for (const db::ColumnDef &c : def->columns)
            if (!present.contains(c.name, Qt::CaseInsensitive))
                return false;
        return true;
    } catch (const KorvelError &) {
        return false;
    }
}
} // namespace

TDebugDM::TDebugDM(TKVAcctDM &kvacct, QObject *parent) : QObject(parent), m_kvacct(kvacct)
{
    setObjectName(QStringLiteral("DebugDM"));
    // Only the first instance is routed the statement log, so a later one gets only lines passed
    // to it directly.
    if (!g_debugDM) {
        g_debugDM = this;
        // Failed statements are for this log, never for a message box.
        db::setStatementLog([this](const QString &line) { AddDebugLine(line); });
    }
}

TDebugDM::~TDebugDM()
{
    // Only the instance that set the route removes it, so destroying a later instance leaves the
    // first one's logging in place.
    if (g_debugDM == this) {
        db::setStatementLog({});
        g_debugDM = nullptr;
    }
}

TDebugDM *TDebugDM::instance()
{
    return g_debugDM;
}

void TDebugDM::AddDebugLine(const QString &line)
{
    if (Logging())
        DebugLines.append(line);
}

bool TDebugDM::Logging() const
{
    return m_kvacct.LoggingOn;
}

void TDebugDM::TableCheck()
{
    Problems.clear();
    for (const CheckedTable &t : checkedTables)
        if (!tableOpens(m_kvacct.KVAcctDatabase, QString::fromLatin1(t.name)))
            Problems.append(QStringLiteral("Problem occured with table: ") + QString::fromLatin1(t.description));
}

QStringList TDebugDM::TableStructureLines()
{
    // Each call runs a fresh check, so the problem lines reflect the database as it is now.
    TableCheck();
    QStringList lines = Problems;
    // The problem lines come first, then the program's and the company's version, with labels
    // padded so the colons line up.
    lines << QStringLiteral("        Version: ") + m_kvacct.ProductVersion
          << QStringLiteral("Version on File: ") + m_kvacct.DataVersion;
    return lines;
}
