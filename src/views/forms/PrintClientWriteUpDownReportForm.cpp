/*
 * Runs a dialog that chooses a date range and sets of clients and employees for the write up /
 * write down report. The dates live in a record bound through a RecordSource to the widgets tagged
 * 3. Each Picker pairs a grid of all rows with a grid of picks held in the params module's
 * SelClientsMem or SelEmployeeMem, and the picks grid is redrawn from that table after every
 * change. View requires both sets to be non-empty, copies the bound record back into ParamsMem and
 * previews the report. The dialog deletes itself when closed.
 */
#include "views/forms/PrintClientWriteUpDownReportForm.h"

#include "app/KVAcctDM.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "views/forms/ClientWriteUpDownRptForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Makes a one-column, read-only list that selects whole rows. multi allows extended selection for
// the grids of all rows; the grids of picks take one row at a time.
QTableWidget *makeGrid(QWidget *parent, const QString &name, const QString &title, int tag, bool multi)
{
    auto *grid = new QTableWidget(0, 1, parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels({title});
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 200);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    ui::setTag(grid, tag);
    return grid;
}

// Sizes the grid to the rows and sets one item per row, so a shorter set drops the rows left over
// from before.
void fill(QTableWidget *grid, const RecordSet &rows, const QString &nameField)
{
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        grid->setItem(i, 0, new QTableWidgetItem(rows[i].text(nameField)));
}

QPushButton *moveButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::ClickFocus); // no tab stop
    return b;
}
} // namespace

TPrintClientWriteUpDownReportForm::TPrintClientWriteUpDownReportForm(TKVAcctDM &kvacct, QWidget *parent)
    : QDialog(parent), ParamsDM(kvacct.KVAcctDatabase, kvacct.DateMask, this), m_kvacct(kvacct)
{
    // Close calls close(), and this attribute then destroys the dialog; no caller keeps it
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Client Write Up / Write Down Report"));
    ui::setHelpContext(this, HelpContext);

    ParamsDM.OpenEmployees();
    ParamsDM.OpenClients();
    const QDate today = QDate::currentDate();
    // The dates are set on a copy that is written back and also given to ParamsDS. Run on 17
    // March, the range is 1 March to 17 March.
    Record params = ParamsDM.ParamsMem;
    params.setValue(QStringLiteral("FromDate"), QDate(today.year(), today.month(), 1));
    params.setValue(QStringLiteral("ThruDate"), today);
    ParamsDM.ParamsMem = params;
    ParamsDS = new ui::RecordSource(params, this);

    auto *layout = new QVBoxLayout(this);
    auto *dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("From:"), this), 0, 0);
    FromDateEdit = addDate(QStringLiteral("FromDateEdit"), QStringLiteral("FromDateBtn"), QStringLiteral("FromDate"),
                           &FromDateBtn);
    dates->addWidget(FromDateEdit, 0, 1);
    dates->addWidget(FromDateBtn, 0, 2);
    dates->addWidget(new QLabel(QStringLiteral("Thru:"), this), 0, 3);
    ThruDateEdit = addDate(QStringLiteral("ThruDateEdit"), QStringLiteral("ThruDateBtn"), QStringLiteral("ThruDate"),
                           &ThruDateBtn);
    dates->addWidget(ThruDateEdit, 0, 4);
    dates->addWidget(ThruDateBtn, 0, 5);
    layout->addLayout(dates);

    // The grids start null. makePicker creates them and stores them into this member, which is why
    // the Pickers are assigned before makePicker is called.
    m_clients = Picker{nullptr, nullptr, &ParamsDM.ClientsTbl, &ParamsDM.SelClientsMem, QStringLiteral("CltId"),
                       QStringLiteral("CltName"), QStringLiteral("ID"), QStringLiteral("CltName")};
    m_employees = Picker{nullptr, nullptr, &ParamsDM.EmployeeTbl, &ParamsDM.SelEmployeeMem, QStringLiteral("EmpId"),
                         QStringLiteral("EmpName"), QStringLiteral("ID"), QStringLiteral("EmpName")};
    layout->addWidget(makePicker(m_clients, QStringLiteral("Client"), QStringLiteral("Clients"), 4, 5,
                                 &ClientToSelectedBtn, &AllClientsToSelectedBtn, &ClientFromSelectedBtn,
                                 &AllClientsFromSelectedBtn));
    layout->addWidget(makePicker(m_employees, QStringLiteral("Employee"), QStringLiteral("Employees"), 1, 2,
                                 &EmployeeToSelectedBtn, &AllEmployeesToSelectedBtn, &EmployeeFromSelectedBtn,
                                 &AllEmployeesFromSelectedBtn));
    // These grid pointers exist only once makePicker has filled the Pickers.
    ClientsGrid = m_clients.source;
    SelectedClientsGrid = m_clients.selected;
    EmployeesGrid = m_employees.source;
    SelectedEmployeesGrid = m_employees.selected;

    auto *buttons = new QHBoxLayout;
    ViewBtn = new QPushButton(QStringLiteral("&View"), this);
    ViewBtn->setDefault(true);
    ViewBtn->setObjectName(QStringLiteral("ViewBtn"));
    ExitBtn = new QPushButton(QStringLiteral("&Close"), this);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    buttons->addStretch();
    buttons->addWidget(ViewBtn);
    buttons->addWidget(ExitBtn);
    layout->addLayout(buttons);
    connect(ViewBtn, &QPushButton::clicked, this, &TPrintClientWriteUpDownReportForm::ViewBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::close);

    // Binds the widgets tagged 3, which here are the two date edits, to ParamsDS.
    SetDataSourceByTag(this, ParamsDS, 3);
    // All employees start picked and no clients do, so View warns until at least one client is
    // added.
    allToSelected(m_employees);
    if (EmployeesGrid->rowCount() > 0)
        EmployeesGrid->setCurrentCell(0, 0);
}

// The edit's mask comes from the params field, and its key presses pass through this dialog's
// eventFilter. The button opens the date picker and sets the date only when one is picked. Focus
// returns to the edit with its text selected either way.
ui::DateEdit *TPrintClientWriteUpDownReportForm::addDate(const QString &editName, const QString &btnName,
                                                      const QString &field, QToolButton **btn)
{
    auto *edit = new ui::DateEdit(this);
    edit->setObjectName(editName);
    edit->setEditMask(ParamsDM.editMask(field));
    ui::setTag(edit, 3);
    ui::setDataField(edit, field);
    edit->installEventFilter(this);
    *btn = new QToolButton(this);
    (*btn)->setObjectName(btnName);
    ui::makeDateButton(*btn);
    connect(*btn, &QToolButton::clicked, this, [this, edit] {
        if (const std::optional<QDate> d = ui::selectADate(this))
            edit->setDate(*d);
        edit->setFocus();
        edit->selectAll();
    });
    return edit;
}

// Lays out the ALL box, the four move buttons, then the SELECTED box. The source grid is filled
// once from p.rows; the picks grid is filled only through showPicks. Double-clicking the source
// adds the current row, and double-clicking the picks removes one.
QWidget *TPrintClientWriteUpDownReportForm::makePicker(Picker &p, const QString &what, const QString &plural,
                                                       int sourceTag, int selectedTag, QPushButton **to,
                                                       QPushButton **allTo, QPushButton **from,
                                                       QPushButton **allFrom)
{
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *allBox = new QGroupBox(QStringLiteral(" ALL ") + plural + QStringLiteral(" "), row);
    p.source = makeGrid(allBox, plural == QLatin1String("Clients") ? QStringLiteral("ClientsGrid")
                                                                   : QStringLiteral("EmployeesGrid"),
                        what + QStringLiteral(" Name"), sourceTag, true);
    (new QVBoxLayout(allBox))->addWidget(p.source);
    fill(p.source, *p.rows, p.sourceNameField);

    auto *mid = new QVBoxLayout;
    *to = moveButton(row, what + QStringLiteral("ToSelectedBtn"), QStringLiteral(">"));
    *allTo = moveButton(row, QStringLiteral("All") + plural + QStringLiteral("ToSelectedBtn"), QStringLiteral(">>"));
    *from = moveButton(row, what + QStringLiteral("FromSelectedBtn"), QStringLiteral("<"));
    *allFrom = moveButton(row, QStringLiteral("All") + plural + QStringLiteral("FromSelectedBtn"),
                          QStringLiteral("<<"));
    mid->addStretch();
    for (QPushButton *b : {*to, *allTo, *from, *allFrom})
        mid->addWidget(b);
    mid->addStretch();

    auto *selBox = new QGroupBox(QStringLiteral(" SELECTED ") + plural + QStringLiteral(" "), row);
    p.selected = makeGrid(selBox, QStringLiteral("Selected") + plural + QStringLiteral("Grid"),
                          what + QStringLiteral(" Name"), selectedTag, false);
    (new QVBoxLayout(selBox))->addWidget(p.selected);
    h->addWidget(allBox);
    h->addLayout(mid);
    h->addWidget(selBox);

    // The lambdas keep the Picker's address. p is one of the dialog's own members, so the address
    // stays valid while the buttons exist.
    Picker *pp = &p;
    connect(*to, &QPushButton::clicked, this, [this, pp] { toSelected(*pp); });
    connect(*allTo, &QPushButton::clicked, this, [this, pp] { allToSelected(*pp); });
    connect(*from, &QPushButton::clicked, this, [this, pp] { fromSelected(*pp); });
    connect(*allFrom, &QPushButton::clicked, this, [this, pp] { allFromSelected(*pp); });
    connect(p.source, &QTableWidget::cellDoubleClicked, this, [this, pp] { toSelected(*pp); });
    connect(p.selected, &QTableWidget::cellDoubleClicked, this, [this, pp] { fromSelected(*pp); });
    return row;
}

void TPrintClientWriteUpDownReportForm::addRow(Picker &p, int row)
{
    // An out-of-range row, such as -1 when the grid has no current row, is ignored.
    if (row < 0 || row >= p.rows->size())
        return;
    const Record &r = p.rows->at(row);
    const int id = r.id(p.sourceIdField);
    // An id already picked is skipped, so a set never holds the same id twice; the check scans
    // every pick.
    for (const Record &pick : *p.picks)
        if (pick.id(p.idField) == id)
            return;
    Record pick;
    pick.setValue(p.idField, id);
    pick.setValue(p.nameField, r.text(p.sourceNameField));
    p.picks->append(pick);
}

void TPrintClientWriteUpDownReportForm::showPicks(Picker &p)
{
    fill(p.selected, *p.picks, p.nameField);
}

void TPrintClientWriteUpDownReportForm::toSelected(Picker &p)
{
    // With nothing marked, the current row is added instead.
    const QModelIndexList marked = p.source->selectionModel()->selectedRows();
    if (marked.isEmpty())
        addRow(p, p.source->currentRow());
    else
        for (const QModelIndex &i : marked)
            addRow(p, i.row());
    showPicks(p);
}

void TPrintClientWriteUpDownReportForm::allToSelected(Picker &p)
{
    for (int i = 0; i < p.rows->size(); ++i)
        addRow(p, i);
    showPicks(p);
}

void TPrintClientWriteUpDownReportForm::fromSelected(Picker &p)
{
    if (p.picks->isEmpty())
        return;
    const int row = p.selected->currentRow();
    // Removes the current pick, or the first pick when no row is current. For example, current row
    // -1 with three picks removes pick 0.
    p.picks->removeAt(row >= 0 && row < p.picks->size() ? row : 0);
    showPicks(p);
    if (p.selected->rowCount() > 0) {
        // After the redraw, the current cell goes back to row 0, and an Up key is sent when the
        // grid has focus.
        p.selected->setCurrentCell(0, 0);
        if (p.selected->hasFocus())
            SendUpKey();
    }
}

void TPrintClientWriteUpDownReportForm::allFromSelected(Picker &p)
{
    p.picks->clear();
    showPicks(p);
}

void TPrintClientWriteUpDownReportForm::AddSelectedClient()
{
    // Adds only the current row, ignoring any extended selection.
    addRow(m_clients, ClientsGrid->currentRow());
    showPicks(m_clients);
}

void TPrintClientWriteUpDownReportForm::AddSelectedEmployee()
{
    addRow(m_employees, EmployeesGrid->currentRow());
    showPicks(m_employees);
}

void TPrintClientWriteUpDownReportForm::ViewBtnClick()
{
    // Warns and leaves the dialog open, with nothing built, until both sets have a pick.
    if (ParamsDM.SelEmployeeMem.isEmpty() || ParamsDM.SelClientsMem.isEmpty()) {
        ui::Messages::warning(QStringLiteral("Please select at least one Employee and one Client."),
                              QStringLiteral("Warning"));
        return;
    }
    // Copies the bound record back so the dates on screen reach the params module before the
    // report reads it.
    ParamsDM.ParamsMem = ParamsDS->record();
    // The report belongs to the application object, not to this dialog.
    auto *report = new TClientWriteUpDownRptForm(m_kvacct.KVAcctDatabase.db(), AcctContext::from(m_kvacct),
                                                 m_kvacct.CoName, qApp);
    report->PreviewReport(ParamsDM);
}

bool TPrintClientWriteUpDownReportForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Only key presses on the date edits are handled here; everything else falls through to
        // QDialog.
        if (auto *edit = qobject_cast<ui::DateEdit *>(watched)) {
            // A nonzero step moves the date by that many days. When the edit has focus, Shift+End
            // is sent, and the key is consumed.
            if (const int days = edit->stepOf(k)) {
                edit->setDate(edit->date().addDays(days));
                if (edit->hasFocus())
                    SendShiftEndKeys();
                return true;
            }
            // Enter moves to the next field only when the account's EnterAsTab is set; otherwise
            // it reaches the dialog, where View is the default button.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_kvacct.EnterAsTab) {
                focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
