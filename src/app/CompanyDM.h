#pragma once

#include "app/CompanyCopy.h"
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
    //
    // With a server the row and a new schema of that name are made in one
    // transaction of the company list: a schema that exists or that the
    // list names is refused (AppError, nothing written), unless
    // `folderProposed` (the name is the one NextDataFolder proposed), when
    // the next free name is taken instead. A failure later drops the schema
    // again with the row.
    int CreateNewCompany(Record row, bool multiCurrency, const std::function<bool()> &loadSample,
                         bool folderProposed = false);

    // What the new-company dialog does with a data path the user typed:
    // Free; Exists, a folder that exists (the dialog asks before erasing);
    // Refused, a server schema that cannot take a new company, `why` saying
    // so.
    struct NewFolderCheck
    {
        enum Result { Free, Exists, Refused } result = Free;
        QString why;
    };
    NewFolderCheck CheckNewDataFolder(const QString &path);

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
    // The local companies not yet moved to the server (all of them when
    // no company is on the server yet).
    RecordSet MovableCompanies();
    // Copies the local company of catalog row `localRow` (a row of
    // LocalCompanies()) into a new schema on the server: every table, every
    // row with its keys, each table's key counter (so a key given out
    // before, even to a row deleted since, is never given out again); then
    // it is on the server's company list under the same name, marked as
    // moved from this machine's data file, and opened. The local folder is
    // only read. A company moved before (and still listed) is refused with
    // nothing written. The company reaches the list only once it is whole
    // there: a failure leaves nothing on the server (no schema, no row) and
    // raises AppError naming the server, and a move cut short (the program
    // killed, the power or the server gone) leaves the list as it was, its
    // schema removed by the next move. `progress` hears the rows as they
    // go. Returns the new company's ID.
    int MoveCompanyToServer(const Record &localRow, const companycopy::RowProgress &progress = {});

private:
    void writeMultiCurrencyFlag(bool on);
    void forgetNewCompany(int id, const QString &name, const QString &folder);

    TKVAcctDM &m_kv;
};
