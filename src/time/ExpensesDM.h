#pragma once

#include "platform/db/Record.h"
#include "setup/FieldInfo.h"
#include "time/AcctContext.h"
#include "time/MasterList.h"

#include <QObject>
#include <memory>

class TKVAcctDM;
namespace db { class Database; class FolderDatabase; class RowEditor; class EditBuffer; }

// The expense data module: employee expenses (Expenses) and vendor
// purchases (VenExps). Fills their amounts, tax, currencies and pay side as
// they are typed, saves them with the billed and paid copies, deletes them,
// and selects them for the expense views. Each screen makes its own.
class TExpensesDM : public QObject
{
    Q_OBJECT
public:
    TExpensesDM(db::FolderDatabase &companyDb, AcctContext context, QObject *parent = nullptr);
    // On the open company of the start-up data module, with what it holds
    // of the company now.
    explicit TExpensesDM(TKVAcctDM &acct, QObject *parent = nullptr);
    ~TExpensesDM() override;

    AcctContext &context() { return m_ctx; }
    db::Database &database() const;

    // The fields as the screens show them, with their formats and edit
    // masks: the two records, the view state and the rows of the two
    // selections (calculated fields included).
    FieldList ExpensesTblFields;
    FieldList VenExpsTblFields;
    FieldList ExpHdrMemFields;
    FieldList SelectExpensesQryFields;
    FieldList SelectVenExpsQryFields;
    // Dates are typed through a mask that fits the regional date format when
    // the date-mask preference asks for it, else with no mask.
    void DataModuleCreate();

    // Selection lists. Storing an id through a setter moves the matching
    // list to that id; an id the list does not offer is read from its row.
    MasterList EmployeeTbl{QStringLiteral("Employee"), QStringLiteral("EmpName")};
    MasterList VendorsTbl{QStringLiteral("Vendors"), QStringLiteral("VenName")};
    MasterList ClientsTbl{QStringLiteral("Clients"), QStringLiteral("CltName")};
    MasterList JobsTbl{QStringLiteral("Jobs"), QStringLiteral("JobName")};
    MasterList ExpCodesTbl{QStringLiteral("ExpCodes"), QStringLiteral("Descr")};
    void openEmployees(bool activeOnly);
    void openVendors(bool activeOnly);
    void openClients(); // active clients only
    void openExpCodes();
    // The project list: the client's open projects, or all of them (a
    // view's filter offers closed ones too).
    void restrictJobs(int cltId, bool includeClosed = false);

    enum class Kind { Employee, Vendor };
    enum class State { Browse, Insert, Edit };

    // ---- the record being entered or edited, one of each kind ----
    // A new record with Billed and Paid false.
    void newRecord(Kind kind);
    // Locks and reads the row; false when it does not exist.
    bool editRecord(Kind kind, int id);
    void cancelRecord(Kind kind);
    State state(Kind kind) const;
    bool isModified(Kind kind) const;
    const Record &record(Kind kind) const;
    QVariant value(Kind kind, const QString &field) const;
    // Stores a value and runs the field's rules, depth first.
    void setValue(Kind kind, const QString &field, const QVariant &value);

    // Saves the current record with its billed and paid copies and returns
    // its id; the layer's own errors (a lock, a change by another user) pass
    // unchanged and the record stays in its state.
    int SaveExpense();
    int SaveVendorExpense();
    // After a save refused because another user changed or deleted the row
    // (ChangedByOtherError): the record as stored now with what was typed
    // since it was opened put back over it where it still may change (an
    // expense billed meanwhile keeps only the description typed here); one
    // deleted meanwhile becomes a new record with the values as they stand.
    // Returns the message that says what was loaded again.
    QString reloadRecord(Kind kind);
    // Whether the editor may still change `field` of the record as it
    // stands: a billed expense takes a new description only.
    bool canChange(Kind kind, const QString &field) const;
    // Deletes the row; an id already gone is no error. An expense billed by
    // then is kept: RefusedError(billedMessage()); so is one open in another
    // user's editor: RefusedError(beingEditedMessage()).
    void DeleteExpense(int id, const QString &name);
    void DeleteVendorExpense(int id, const QString &name);

    // ---- selections for the views ----
    // Ids of 0 or less do not restrict; orderBy is the view's list of result
    // columns ("CltName, EmpName, ExpDate"), each optionally ASC or DESC.
    void SelectExpenses(int empId, int cltId, int jobId, const QDate &fromDate, const QDate &thruDate,
                        bool billedOnly, bool unbilledOnly, bool ignoreDates, const QString &orderBy);
    void SelectVendorExpenses(int venId, int cltId, int jobId, const QDate &fromDate, const QDate &thruDate,
                              bool billedOnly, bool unbilledOnly, bool ignoreDates, const QString &orderBy);
    const RecordSet &SelectExpensesQry() const { return m_expenses; }
    const RecordSet &SelectVenExpsQry() const { return m_venExps; }
    // The selected rows' amounts in the base currency and their texts made
    // again in the context now in force, from the amounts, currencies and
    // rates the rows hold: nothing is read.
    void ConvertSelections();

    // The filter and sort state of an expense view.
    const Record &expHdr() const { return m_hdr; }
    void setHdrValue(const QString &field, const QVariant &value) { m_hdr.setValue(field, value); }
    // The lines of the view's filter text (an employee's or, for `vendor`,
    // a vendor's view), the names read by id as the text is made.
    QStringList FilterLines(bool vendor) const;

    static QString deleteFailedMessage(Kind kind, const QString &name);
    static QString billedMessage();
    static QString beingEditedMessage();

private:
    void makeFields();
    struct Side;
    Side &side(Kind kind) const;
    db::RowEditor &editor(Kind kind);
    void registerHandlers(Side &s);
    Record masterRow(MasterList &list, int id);
    int save(Kind kind);
    void remove(Kind kind, int id, const QString &name);
    // A selected row's CvtAmtBilled and AmtBilledStr in the context in force.
    void convertRow(Record &r, ConvertUnbilledAt unbilledRate) const;
    RecordSet select(Kind kind, int partyId, int cltId, int jobId, const QDate &fromDate, const QDate &thruDate,
                     bool billedOnly, bool unbilledOnly, bool ignoreDates, const QString &orderBy);

    db::FolderDatabase &m_companyDb;
    AcctContext m_ctx;
    std::unique_ptr<Side> m_employee;
    std::unique_ptr<Side> m_vendor;
    RecordSet m_expenses;
    RecordSet m_venExps;
    Record m_hdr;
};
