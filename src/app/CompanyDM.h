#pragma once

#include "app/CompanyCopy.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/Record.h"
#include "platform/db/RecordLock.h"
#include "platform/db/RowEditor.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TKVAcctDM;
namespace db {
class Database;
}

// What the company screens do to the data: the first company of the
// wizard, a new company, a change of the current company's row and data
// folder, and the delete of a catalog row. The screens ask the questions;
// this does the work, so every path is testable without a window.
//
// The list of companies is shared by every user of the company folder (or
// the server). The edit dialog holds the current company's row in edit, and
// the new-company dialog the row it is about to add, from the dialog's
// creation until its OK or Cancel, under the same record locks as every
// other editor: a second user's Edit Company is refused while the first is
// open, here or on another machine, and the lock goes with a program that
// dies.
class TCompanyDM
{
public:
    explicit TCompanyDM(TKVAcctDM &kv);
    ~TCompanyDM();
    TCompanyDM(const TCompanyDM &) = delete;
    TCompanyDM &operator=(const TCompanyDM &) = delete;

    static QString logoFileName() { return QStringLiteral("InvLogo.bmp"); }

    // The wizard's OK: catalog in the company folder with its first company
    // (the sample company or "New Company"), its data folder with all tables,
    // the sample rows and logo when asked for, the version stamp and the
    // views' start dates. A failure removes the catalog row again and raises
    // AppError.
    void CreateFirstCompany(bool sample, const QDate &today = QDate::currentDate());
    // CreateFirstCompany's last step, once the list and the data of company
    // `id` are in place: opens it, and with `sample` saves the sample logo
    // beside it and turns the Getting Started page on; sets the views' start
    // dates.
    void OpenFirstCompany(int id, bool sample, const QDate &today = QDate::currentDate());

    // The new-company dialog's row from the dialog's creation: reserves the
    // key the row will be stored under and the data folder proposed for it,
    // each by a record lock on the company list, until CreateNewCompany has
    // stored it, CancelNewCompany, or the end of this object. Another user's
    // new company meanwhile is given the next key and the next folder, so no
    // two dialogs ever make their companies in one folder. Returns the folder
    // proposed (NextDataFolder's, passing over those reserved).
    QString BeginNewCompany();
    void CancelNewCompany();

    // The new-company dialog's OK: builds the folder (DataFolderName of
    // `row`) with all tables, sets the multi-currency flag, stamps the
    // version, loads the sample rows when `loadSample` answers yes, and only
    // then adds `row` to the list of companies (under the key reserved by
    // BeginNewCompany, if any) and opens the new company. A failure leaves
    // nothing in the list (and no folder that this call made), leaves the
    // previous company open and raises AppError with the cause; the
    // reservation stays, so that OK again makes one company. Returns the new
    // company's ID.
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

    // What a company is not stored without, by a new company or an edit:
    // its name, which every list of companies and the title bar show it by.
    // EntryRefusedError naming the field otherwise.
    static void CheckEntries(const Record &row);

    // The same folder, whatever the spelling (trailing separator, "./",
    // symbolic links).
    static bool SameFolder(const QString &a, const QString &b);
    // The folder already holds a company's tables.
    static bool FolderHoldsCompany(const QString &folder);

    // The edit dialog's row: puts the company list's row `id` in edit,
    // locked against every other editor of it until SaveCompanyEdit,
    // CancelCompanyEdit or the end of this object, and returns it as read
    // under the lock (nothing when there is no such row). Another user
    // editing it is refused with LockError (CompanyBeingEdited); a lock that
    // cannot be had at all (a lock file this account may not open, a server
    // away) with AppError saying why.
    std::optional<Record> EditCompany(int id);
    void CancelCompanyEdit();
    bool EditingCompany() const;
    static QString CompanyBeingEdited(const QString &name);

    // The edit dialog's OK. `row` carries the catalog fields (with ID); only
    // those that differ from the row as EditCompany read it are written
    // (without EditCompany, the row is put in edit here first), and the
    // write is refused (OtherUserError, nothing written) when the stored row
    // is no longer what was read. When its DataFolderName is another folder
    // than `oldFolder`, a folder that already holds company tables is opened
    // as it is (the screen asks first) once its data version passes the
    // check of a company opened from the list (TConvertDM::RefusalFor: data
    // of a newer program or an unreadable version is refused, AppError, and
    // the company stays where it was; an older one is left for the Version
    // Update), data there that cannot be opened is refused with its reason,
    // and any other folder gets all tables anew. The
    // flag goes into the `Defaults` of the folder the company goes on with.
    // A folder that cannot be made raises AppError and leaves the row and
    // company as they were.
    //
    // A change of the data folder is refused (AppError, nothing written)
    // while another program has the company open: it would go on writing
    // to the folder the list no longer names.
    void SaveCompanyEdit(Record row, bool multiCurrency, const QString &oldFolder);
    // Why the open company's data folder cannot be changed now, or empty.
    QString FolderChangeRefusal();
    // Why `path` cannot become the current company's data path, or empty:
    // a company on a server keeps its data in a schema there (a path that
    // is no schema name is refused; SaveCompanyEdit refuses it too, as
    // EntryRefusedError of DataFolderName). A move between a folder and a
    // server is MoveCompanyToServer's.
    QString DataPathRefusal(const QString &path) const;
    // Whether the data path names a place that is there: a folder, or a
    // schema on the server for a company kept there.
    bool DataPathExists(const QString &path);
    // The question before a data path that is not there is made: a folder
    // of this computer, or a new place on the server for a company kept
    // there.
    QString NewDataPlaceQuestion(const QString &path) const;
    // The question before the company is pointed at a place that already
    // holds company data: a folder, or a place on the server.
    QString HeldPlaceQuestion(const QString &path) const;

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
    // The list of companies on a connection of this object's own, which
    // the start-up data module's reconnections leave alone.
    db::Database *ownCatalog(); // nullptr when there is no list yet
    // A new company's data at `location`: all tables, the flag (when
    // given), the version stamp, and the sample rows when `loadSample` says so.
    // `folderMade`, when given, is called once the folder is there, before
    // anything else is written in it.
    void makeCompanyData(const QString &location, std::optional<bool> multiCurrency,
                         const std::function<bool()> &loadSample, const std::function<void()> &folderMade = {});
    // Takes away the data folders under the company folder that a new
    // company made and never listed (its program was killed, the power
    // went): marked when made, the mark held by the program making it and
    // removed once the company is listed. A folder whose mark another
    // program holds, or that the list names, stays; so does any file the
    // program did not put there. Nothing is taken when the list cannot be
    // read.
    void removeUnlistedFolders();
    // Marks `folder`, just made for a new company, until `m_unlisted` is
    // released (once the company is listed).
    void markUnlisted(const QString &folder);
    void unmarkListed();

    TKVAcctDM &m_kv;
    db::FolderDatabase m_catalog;
    std::unique_ptr<db::RowEditor> m_edit;
    // The new company's reserved key and data folder number (0: none).
    db::RecordLock m_newKeyLock;
    db::RecordLock m_newFolderLock;
    qint64 m_newKey = 0;
    // The mark of the folder being made for a new company, and its hold.
    QString m_unlistedMark;
    db::RecordLock m_unlistedHold;
};
