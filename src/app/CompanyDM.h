#pragma once

#include "platform/db/Record.h"

#include <QDate>
#include <QString>
#include <functional>

class TKVAcctDM;
namespace db {
class Database;
}

// What the company screens do to the data: the first company of the
// wizard, a new company, a change of the current company's row and data
// folder, and the delete of a catalog row. The screens ask the questions;
// this does the work, so every path is testable without a window.
class TCompanyDM
{
public:
    explicit TCompanyDM(TKVAcctDM &kv);

    static QString logoFileName() { return QStringLiteral("InvLogo.bmp"); }

    // The wizard's OK: catalog in the company folder with its first company
    // (the sample company or "New Company"), its data folder with all tables,
    // the sample rows and logo when asked for, the version stamp and the
    // views' start dates. A failure removes the catalog row again and raises
    // AppError.
    void CreateFirstCompany(bool sample, const QDate &today = QDate::currentDate());

    // The new-company dialog's OK: posts `row` (DataFolderName names the
    // folder), builds the folder with all tables, sets the multi-currency
    // flag, stamps the version, loads the sample rows when `loadSample`
    // answers yes, and opens the new company. A failure removes the row
    // again, leaves the previous company open and raises AppError. Returns
    // the new company's ID.
    int CreateNewCompany(Record row, bool multiCurrency, const std::function<bool()> &loadSample);

    // The same folder, whatever the spelling (trailing separator, "./",
    // symbolic links).
    static bool SameFolder(const QString &a, const QString &b);
    // The folder already holds a company's tables.
    static bool FolderHoldsCompany(const QString &folder);

    // The edit dialog's OK. `row` carries the catalog fields (with ID);
    // when its DataFolderName is another folder than `oldFolder`, a folder
    // that already holds company tables is opened as it is (the screen asks
    // first), any other gets all tables anew. The flag goes into the
    // `Defaults` of the folder the company goes on with. A folder that
    // cannot be made raises AppError and leaves the row and company as they
    // were.
    void SaveCompanyEdit(Record row, bool multiCurrency, const QString &oldFolder);

    // The multi-currency flag of the open company's first `Defaults` row
    // (`whenEmpty` without one).
    bool MultiCurrencyFlag(bool whenEmpty);
    // True while no transaction table of `company` mixes currencies, so the
    // company may go back to a single currency.
    static bool CanClearMultiCurrency(db::Database &company);

    void DeleteCompany(int id, const QString &name);

    // The companies listed in the catalog of the local company folder
    // (CompanyFolderName), whether or not a server is set; empty when there
    // is no catalog there.
    RecordSet LocalCompanies();
    // Copies the local company of catalog row `localRow` (a row of
    // LocalCompanies()) into a new schema on the server: every table, every
    // row with its keys, generated keys going on after the highest; then
    // adds it to the server's company list under the same name and opens it.
    // The local folder is only read. A failure leaves nothing on the server
    // (no schema, no row) and raises AppError naming the server. Returns the
    // new company's ID.
    int MoveCompanyToServer(const Record &localRow);

private:
    void writeMultiCurrencyFlag(bool on);

    TKVAcctDM &m_kv;
};
