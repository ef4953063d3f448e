/*
 * Builds the employee- or vendor-expense list. The constructor seeds the data module's header from
 * the remembered settings, RefreshItems selects rows by that header, and showSelection lays them
 * out into grid rows. Each entry of the two order tables gives the field list used as SortByStr
 * and the key changes that close a group. IsNewGroup compares each row with the running Sums, and
 * AddGroupTotalRow writes a subtotal before the row that starts the next group. Filter and sort
 * changes write the header, rebuild the filter text and then refresh, in that order. New, edit and
 * delete run editor screens by class name.
 */
#include "time/forms/EnterExpensesForm.h"

#include "app/ViewTables.h"

#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "platform/core/DateEntry.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/core/MoneyTotal.h"
#include "platform/ui/FormUtils.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "print/forms/ExportGridsForm.h"
#include "time/ExpensesDM.h"
#include "time/forms/FieldSource.h"
#include "time/forms/FilterTimeLogsForm.h"
#include "time/forms/FilterVenExpensesForm.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableView>

namespace {

// One choice of the sort box: item is the text shown, fields the list stored as SortByStr for the
// select, and the flags say which differences between consecutive rows close a group.
struct ExpenseSortOrder
{
    const char *item;
    const char *fields;
    // Which changes start a group: party, client, project, date.
    bool party, clt, job, date;
};

// A table index is both the SortBy value kept in settings and the sort box's index, so reordering
// entries changes which order a remembered SortBy means; here the party flag compares EmpId.
const ExpenseSortOrder kEmployeeOrders[] = {
    {"Employee, Date", "EmpName, ExpDate", true, false, false, false},
    {"Client, Date", "CltName, ExpDate", false, true, false, false},
    {"Client, Employee, Date", "CltName, EmpName, ExpDate", true, true, false, false},
    {"Client, Project, Date", "CltName, JobName, ExpDate", false, true, true, false},
    {"Client, Project, Employee, Date", "CltName, JobName, EmpName, ExpDate", true, true, true, false},
    {"Date", "ExpDate", false, false, false, true},
};

// Seven entries against the employee table's six, so the same SortBy names different orders in the
// two views; here the party flag compares VenId.
const ExpenseSortOrder kVendorOrders[] = {
    {"Vendor, Date", "VenName, ExpDate", true, false, false, false},
    {"Vendor, Client, Date", "VenName, CltName, ExpDate", true, true, false, false},
    {"Client, Date", "CltName, ExpDate", false, true, false, false},
    {"Client, Vendor, Date", "CltName, VenName, ExpDate", true, true, false, false},
    {"Client, Project, Date", "CltName, JobName, ExpDate", false, true, true, false},
    {"Client, Project, Vendor, Date", "CltName, JobName, VenName, ExpDate", true, true, true, false},
    {"Date", "ExpDate", false, false, false, true},
};

// An order the view does not have (a hand-edited settings file) starts no
// groups and sorts as the first one.
const ExpenseSortOrder *orderOf(TExpenseListView::Party party, int sortBy)
{
    // Out-of-range gives null: SortBy 6 is "Date" for vendors but null for employees.
    if (party == TExpenseListView::VendorParty)
        return sortBy >= 0 && sortBy < int(std::size(kVendorOrders)) ? &kVendorOrders[sortBy] : nullptr;
    return sortBy >= 0 && sortBy < int(std::size(kEmployeeOrders)) ? &kEmployeeOrders[sortBy] : nullptr;
}

// Writes the filter fields both settings types share; the party id is written by the caller since
// its field differs. An unset FromDate becomes the first of the current month and an unset
// ThruDate today, so on 15 March the range is 1 March to 15 March.
template<class Settings>
void startFrom(const Settings &s, const std::function<void(const char *, QVariant)> &set)
{
    const QDate today = QDate::currentDate();
    set("FromDate", s.FromDate.isValid() ? s.FromDate : QDate(today.year(), today.month(), 1));
    set("ThruDate", s.ThruDate.isValid() ? s.ThruDate : today);
    set("CltId", s.CltId);
    set("JobId", s.JobId);
    set("SortBy", s.SortBy);
    set("BilledOnly", s.BilledOnly);
    set("UnbilledOnly", s.UnbilledOnly);
    set("IgnoreDates", s.IgnoreDates);
}

} // namespace

// Running state while rows are laid out: the previous row's ids and date, which IsNewGroup
// compares against; partyId -1 means no row yet, which keeps AddGroupTotalRow from writing a
// subtotal before the first row.
struct TExpenseListView::Sums
{
    int partyId = -1, cltId = -1, jobId = -1;
    QDate date;
    // Past what an amount holds (amounts put in by other means), a total
    // says so while every expense is still listed.
    MoneyTotal groupAmount, totalAmount;
};

namespace {
// A total that MoneyTotal flags as too large shows the fixed too-large text instead of a figure.
QString totalText(const MoneyTotal &total, const QString &currencySymbol)
{
    return total.tooLarge() ? MoneyTotal::tooLargeText() : FormatAmount(currencySymbol, total.value());
}
} // namespace

// Built once, in table order, so the combo index always equals the SortBy value orderOf expects.
const QStringList &TExpenseListView::SortItems(Party party)
{
    static const QStringList employee = [] {
        QStringList l;
        for (const ExpenseSortOrder &o : kEmployeeOrders)
            l << QString::fromLatin1(o.item);
        return l;
    }();
    static const QStringList vendor = [] {
        QStringList l;
        for (const ExpenseSortOrder &o : kVendorOrders)
            l << QString::fromLatin1(o.item);
        return l;
    }();
    return party == VendorParty ? vendor : employee;
}

QString TExpenseListView::SortFields(Party party, int sortBy)
{
    const ExpenseSortOrder *o = orderOf(party, sortBy);
    // An unknown order falls back to the first order's fields, so the select always gets a field
    // list.
    return QString::fromLatin1(o ? o->fields : orderOf(party, 0)->fields);
}

TExpenseListView::TExpenseListView(TKVAcctDM &kvacct, Party party, QWidget *parent)
    : TItemListView(kvacct,
                    {party == VendorParty ? QStringLiteral("Vendor Expenses") : QStringLiteral("Employee Expenses"),
                     {"refresh", "top", "bottom", "new", "edit", "delete", "filter", "export", "worksheet", "help"},
                     party == VendorParty ? 41060 : 41000,
                     104,
                     false,
                     false,
                     QStringLiteral("Or, press the \"F4\" key")},
                    parent),
      m_party(party)
{
    watchTables(viewtables::expenses());
    SortByComboBox->addItems(SortItems(party));
    // The kind column follows the seven shown columns; it holds 1 for an item row and 2 for total
    // and blank rows, and decides each cell's markup.
    const int kindCol = 7;
    const QString kindField = QStringLiteral("C%1").arg(kindCol);
    const auto cell = [&](const QString &title, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
        db::GridColumn c(QString(), title, a);
        c.html = true;
        c.rowMarkup = [kindField](const db::Row &r) {
            // A row of kind 2 wraps its text in bold right-aligned markup; any other row shows the
            // text as is.
            return r.integer(kindField) == 2 ? HtmlRightBold(QStringLiteral("%1")) : QStringLiteral("%1");
        };
        return c;
    };
    QVector<db::GridColumn> cols{db::GridColumn(QString(), QString()),
                                 cell(QStringLiteral("Date")),
                                 cell(vendor() ? QStringLiteral("Vendor") : QStringLiteral("Emp.")),
                                 cell(QStringLiteral("Client / Project")),
                                 cell(QStringLiteral("Description")),
                                 cell(QStringLiteral("Amount"), Qt::AlignRight | Qt::AlignVCenter),
                                 cell(QStringLiteral("Inv. No."), Qt::AlignHCenter | Qt::AlignVCenter)};
    // Hidden columns after the shown ones hold the row kind, the id and the numeric amount that
    // showSelection writes.
    for (int i = 0; i < 4; ++i)
        cols << db::GridColumn(QString(), QString());
    setColumns(cols, {18, 65, vendor() ? 119 : 34, 180, 181, 65, vendor() ? 54 : 46}, kindCol, kindCol, kindCol + 1);
    FitColumnToDates(DataGrid, 1);

    m_dm = new TExpensesDM(kvacct, this);
    // Bound edits read and write the data module's header record, the same record the select
    // reads, so a date typed in the edits is the date selected by.
    m_hdr = new TFieldSource([this](const QString &f) { return m_dm->expHdr().value(f); },
                             [this](const QString &f, const QVariant &v) { m_dm->setHdrValue(f, v); }, this);

    const auto set = [this](const char *f, const QVariant &v) { m_dm->setHdrValue(QString::fromLatin1(f), v); };
    if (vendor()) {
        startFrom(kvacct.VenExpensesSettings, set);
        set("VenId", kvacct.VenExpensesSettings.VenId);
    } else {
        startFrom(kvacct.ExpensesSettings, set);
        set("EmpId", kvacct.ExpensesSettings.EmpId);
    }
    // A stored SortBy the view does not have shows the first item in the box while the header
    // keeps the stored value.
    const int sortBy = m_dm->expHdr().integer(QStringLiteral("SortBy"));
    SortByComboBox->setCurrentIndex(orderOf(party, sortBy) ? sortBy : 0);
    // Both date edits take the edit mask of the header's FromDate field.
    bindDates(m_hdr, findField(m_dm->ExpHdrMemFields, QStringLiteral("FromDate"))->editMask);
    UpdateFilterText();
}

TExpenseListView::~TExpenseListView() = default;

QString TExpenseListView::partyField() const
{
    return vendor() ? QStringLiteral("VenId") : QStringLiteral("EmpId");
}

const RecordSet &TExpenseListView::selection() const
{
    return vendor() ? m_dm->SelectVenExpsQry() : m_dm->SelectExpensesQry();
}

// Rebuilds the memo from the data module's filter lines, ending with a newline only when there are
// lines, and stores the current order's field list as SortByStr; RefreshItems passes that to the
// select, so this must run before it after a sort change.
void TExpenseListView::UpdateFilterText()
{
    const Record &h = m_dm->expHdr();
    const QStringList parts = m_dm->FilterLines(vendor());
    FilterMemo->clear();
    FilterMemo->setPlainText(QStringLiteral("Filter: ") + parts.join(QLatin1Char('\n'))
                             + (parts.isEmpty() ? QString() : QStringLiteral("\n")));
    m_dm->setHdrValue(QStringLiteral("SortByStr"), SortFields(m_party, h.integer(QStringLiteral("SortBy"))));
}

bool TExpenseListView::IsNewGroup(const Record &row, const Sums &s) const
{
    const ExpenseSortOrder *o = orderOf(m_party, m_dm->expHdr().integer(QStringLiteral("SortBy")));
    if (!o)
        return false;
    // Any flagged key that differs closes a group: under "Client, Project, Date" a change of CltId
    // or JobId does, whatever the date.
    return (o->party && row.id(partyField()) != s.partyId) || (o->clt && row.id(QStringLiteral("CltId")) != s.cltId)
           || (o->job && row.id(QStringLiteral("JobId")) != s.jobId)
           || (o->date && row.date(QStringLiteral("ExpDate")) != s.date);
}

void TExpenseListView::AddGroupTotalRow(Rows &rows, Sums &s)
{
    // partyId is still -1 before the first row, so there is no group to close yet.
    if (s.partyId < 0)
        return;
    // Two rows: the subtotal, then a blank kind-2 row as a gap; the group amount restarts while
    // totalAmount keeps running.
    const int row = rows.next();
    rows.set(row, AmountCol, totalText(s.groupAmount, m_kvacct.BaseCurrencySymbol));
    rows.set(row, m_kindCol, 2);
    rows.set(rows.next(), m_kindCol, 2);
    s.groupAmount = MoneyTotal();
}

void TExpenseListView::AddFinalTotalRow(Rows &rows, const Sums &s)
{
    // lastItemRow still 0 means no item was laid out, so an empty selection gets no final totals
    // row.
    if (rows.lastItemRow == 0)
        return;
    const int row = rows.next();
    rows.set(row, DescrCol, QStringLiteral("FINAL TOTALS:"));
    rows.set(row, AmountCol, totalText(s.totalAmount, m_kvacct.BaseCurrencySymbol));
    rows.set(row, m_kindCol, 2);
}

void TExpenseListView::RefreshItems()
{
    // Currencies and rates as the company has them now, not as they were
    // when the view opened.
    m_dm->context() = AcctContext::from(m_kvacct);
    const Record &h = m_dm->expHdr();
    // Reads the header once and passes the same nine values to whichever select fits the party;
    // the generic lambda lets both selects share one argument list.
    const auto args = [&](auto select) {
        select(h.id(partyField()), h.id(QStringLiteral("CltId")), h.id(QStringLiteral("JobId")),
               h.date(QStringLiteral("FromDate")), h.date(QStringLiteral("ThruDate")), h.flag(QStringLiteral("BilledOnly")),
               h.flag(QStringLiteral("UnbilledOnly")), h.flag(QStringLiteral("IgnoreDates")),
               h.text(QStringLiteral("SortByStr")));
    };
    {
        // The Reading guard covers the select only; the grid is rebuilt after it is gone.
        Reading reading(*this);
        if (vendor())
            args([this](auto... a) { m_dm->SelectVendorExpenses(a...); });
        else
            args([this](auto... a) { m_dm->SelectExpenses(a...); });
    }
    showSelection();
    // The focus stays where the person is: a reload on leaving a date must
    // not take Tab and Shift+Tab to the grid.
    remember();
}

void TExpenseListView::ShowForCurrencies()
{
    // Each row holds its amount, currency and rate: the figures are made
    // again from them, nothing is read.
    m_dm->context() = AcctContext::from(m_kvacct);
    // Recomputes each selected row's converted amount in memory before the grid is redrawn.
    m_dm->ConvertSelections();
    showSelection();
}

void TExpenseListView::showSelection()
{
    Sums s;
    Rows rows = emptyRows();
    // The group check runs before the row's ids overwrite the previous ones, so the group closed
    // is the one the previous row belonged to.
    for (const Record &r : selection()) {
        if (IsNewGroup(r, s))
            AddGroupTotalRow(rows, s);
        s.partyId = r.id(partyField());
        s.cltId = r.id(QStringLiteral("CltId"));
        s.jobId = r.id(QStringLiteral("JobId"));
        s.date = r.date(QStringLiteral("ExpDate"));
        // Totals add the converted amount CvtAmtBilled, while the row shows AmtBilledStr and keeps
        // AmtBilled as a number in the hidden column.
        s.groupAmount += r.money(QStringLiteral("CvtAmtBilled"));
        s.totalAmount += r.money(QStringLiteral("CvtAmtBilled"));

        const int row = rows.next();
        rows.set(row, 1, dateentry::toText(s.date));
        rows.set(row, 2, r.text(vendor() ? QStringLiteral("VenName") : QStringLiteral("Initials")));
        rows.set(row, 3, r.text(QStringLiteral("CltName")) + QLatin1Char('\n') + r.text(QStringLiteral("JobName")));
        rows.set(row, DescrCol, r.text(QStringLiteral("Descr")));
        rows.set(row, AmountCol, r.text(QStringLiteral("AmtBilledStr")));
        const qint64 invNo = r.integer(QStringLiteral("InvNo"));
        // An invoice number of 0 or less shows an empty cell.
        rows.set(row, InvNoCol, invNo > 0 ? QString::number(invNo) : QString());
        rows.set(row, m_kindCol, 1);
        rows.set(row, m_idCol, r.id(QStringLiteral("ID")));
        rows.set(row, m_idCol + 1, r.money(QStringLiteral("AmtBilled")).toDouble());
        rows.lastItemRow = row;
    }
    // Closes the last group after the loop; with no rows partyId is still -1 and nothing is added.
    AddGroupTotalRow(rows, s);
    AddFinalTotalRow(rows, s);
    showRows(std::move(rows));
}

// Copies the date edits into the party's settings; the default sortBy -1 leaves the stored order
// alone, so only SortChanged stores a new one.
void TExpenseListView::remember(int sortBy)
{
    const auto store = [&](auto &s) {
        s.FromDate = FromDateEdit->date();
        s.ThruDate = ThruDateEdit->date();
        if (sortBy >= 0)
            s.SortBy = sortBy;
    };
    if (vendor())
        store(m_kvacct.VenExpensesSettings);
    else
        store(m_kvacct.ExpensesSettings);
}

void TExpenseListView::SortChanged(int index)
{
    // Header first, then the filter text turns SortBy into SortByStr, then the refresh selects
    // with it.
    m_dm->setHdrValue(QStringLiteral("SortBy"), index);
    remember(index);
    UpdateFilterText();
    RefreshItems();
    DataGrid->setFocus();
}

// Only item rows (kind 1) map to a record: total and blank rows, or an id no longer in the
// selection, give null. The hidden id is matched by a linear search of the selection.
const Record *TExpenseListView::selectedItem() const
{
    const int row = SelectedRow();
    if (RowKind(row) != 1)
        return nullptr;
    const int id = RowId(row);
    for (const Record &r : selection())
        if (r.id(QStringLiteral("ID")) == id)
            return &r;
    return nullptr;
}

void TExpenseListView::NewExpense()
{
    // The editor screen is chosen by party and its method called by name through Qt's meta-object
    // system; the new expense starts with the filter's party id and the range's end date.
    keepingRow([this] {
        runScreen(vendor() ? QStringLiteral("TEditBillingVendorExpensesForm") : QStringLiteral("TEditBillingExpensesForm"),
                  QStringLiteral("New"), [this](QObject *editor) {
                      QMetaObject::invokeMethod(editor, vendor() ? "NewExpenseForVendor" : "NewExpenseForEmployee",
                                                Q_ARG(int, m_dm->expHdr().id(partyField())),
                                                Q_ARG(QDate, m_dm->expHdr().date(QStringLiteral("ThruDate"))));
                  });
    });
}

void TExpenseListView::EditSelectedExpense()
{
    const Record *item = selectedItem();
    if (!item)
        return;
    // A billed expense is not opened for editing; the warning is all that happens.
    if (item->flag(QStringLiteral("Billed"))) {
        ui::Messages::warning(QStringLiteral("This Expense has been BILLED."), QStringLiteral("Warning"));
        return;
    }
    const int id = item->id(QStringLiteral("ID"));
    const QString text = item->text(QStringLiteral("DescrStr"));
    keepingRow([&] {
        runScreen(vendor() ? QStringLiteral("TEditBillingVendorExpensesForm") : QStringLiteral("TEditBillingExpensesForm"),
                  QStringLiteral("Edit"), [&](QObject *editor) {
                      QMetaObject::invokeMethod(editor, vendor() ? "EditVendorExpense" : "EditExpense", Q_ARG(int, id),
                                                Q_ARG(QString, text));
                  });
    });
}

void TExpenseListView::DeleteSelectedExpense()
{
    const Record *item = selectedItem();
    if (!item)
        return;
    if (item->flag(QStringLiteral("Billed"))) {
        ui::Messages::warning(TExpensesDM::billedMessage(), QStringLiteral("Warning"));
        return;
    }
    // The confirmation quotes the selected row's description cell.
    if (!ui::Messages::confirm(QStringLiteral("Delete \"") + CellText(SelectedRow(), DescrCol) + QStringLiteral("\"?")))
        return;
    const int id = item->id(QStringLiteral("ID"));
    try {
        if (vendor())
            m_dm->DeleteVendorExpense(id, item->text(QStringLiteral("VenName")));
        else
            m_dm->DeleteExpense(id, item->text(QStringLiteral("EmpName")));
    } catch (const RefusedError &e) {
        // Billed by someone else since the list was read.
        ui::Messages::warning(e.message(), QStringLiteral("Warning"));
    }
    // The list is read again whether the delete went through or was refused.
    RefreshItems();
}

void TExpenseListView::ShowFilter()
{
    // A negative party id from the dialog leaves the header unchanged; otherwise the party and all
    // five other filter fields are written together.
    const auto apply = [this](const TFilterItemsForm &d, int partyId) {
        if (partyId < 0)
            return;
        m_dm->setHdrValue(partyField(), partyId);
        m_dm->setHdrValue(QStringLiteral("CltId"), d.ResultCltId);
        m_dm->setHdrValue(QStringLiteral("JobId"), d.ResultJobId);
        m_dm->setHdrValue(QStringLiteral("UnbilledOnly"), d.ResultUnbilledOnly);
        m_dm->setHdrValue(QStringLiteral("BilledOnly"), d.ResultBilledOnly);
        m_dm->setHdrValue(QStringLiteral("IgnoreDates"), d.ResultIgnoreDates);
    };
    if (vendor()) {
        TFilterVenExpensesForm d(m_kvacct, this);
        ui::execModal(&d);
        apply(d, d.ResultVenId);
    } else {
        TFilterTimeLogsForm d(m_kvacct, this);
        d.setWindowTitle(QStringLiteral("Filter Expenses"));
        // The employee view uses the time-log filter dialog, retitled and started from the expense
        // settings.
        d.StartFromExpenses();
        ui::execModal(&d);
        apply(d, d.ResultEmpId);
    }
    // The filter text and refresh run even when the dialog applied nothing.
    UpdateFilterText();
    RefreshItems();
}

void TExpenseListView::ExportExpenses()
{
    TExportGridsForm form;
    // Every amount, the totals included, is in the local currency's template.
    form.AddAmountColumn(AmountCol, m_kvacct.BaseCurrencySymbol);
    // Invoice numbers export as numbers, empty cells included.
    form.AddNumericColumn(InvNoCol);
    form.ExecuteExport(DataGrid, windowTitle());
}
