/*
 * Gives the time-log and expense list views their shared frame: a header of links, a criteria
 * panel with From/Thru date edits, a read-only filter memo and a sort list, and a grid on a
 * RecordTableModel whose lines come from a Rows map of own rows and source rows. A Reading counts
 * a read, begins the read mark and blanks the grid. showRows then loads the built Rows, marks the
 * dates read only if that mark was begun, and selects the last item row. Grid rows are counted
 * from 1 under the header, so row r is model row r - 1. Nothing is read until the first show;
 * after it, new dates, a currency change and the view coming to the front read again.
 */
#include "time/forms/ItemListView.h"

#include "app/KVAcctDM.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/LinkHeader.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ReadsWhenFronted.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "platform/ui/WindowOpening.h"
#include "time/forms/FieldSource.h"
#include "platform/ui/HtmlCellDelegate.h"

#include <algorithm>

#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// emptyRows makes 99 blank own rows (r = 1 to 99), so with the header the empty grid shows 100
// lines.
const int kEmptyRowCount = 100; // header row included

// Link text for a header anchor; an anchor missing from the table is shown under its own name.
QString caption(const QString &anchor)
{
    static const QHash<QString, QString> captions{
        {"refresh", "Refresh"}, {"top", "Top"},       {"bottom", "Bottom"},       {"new", "New"},
        {"edit", "Edit"},       {"delete", "Delete"}, {"filter", "Filter"},       {"print", "Print"},
        {"export", "Export"},   {"worksheet", "Unbilled Recap"}, {"help", "Help"}, {"close", "Close"}};
    return captions.value(anchor, anchor);
}

// Field name of grid column col: 0 gives "C0", 12 gives "C12". setColumns and emptyRows both use
// it, so model columns and MemTable fields line up by position.
QString fieldOf(int col)
{
    return QStringLiteral("C%1").arg(col);
}

} // namespace

// Own rows are stored in map as -(table row + 1), so table row 0 is -1 and the values from 0 up
// stay free for source rows. A slot past the end of map gets a new own row. A slot holding a
// source row from an earlier use also gets a fresh own row. A slot that is already negative, such
// as a blank from emptyRows, is reused as it is. Example: after emptyRows map[0] is -1, so the
// first next() returns 1 and writes to table row 0.
int TItemListView::Rows::next()
{
    ++counter;
    if (map.size() < counter) {
        map.append(-(table.appendRow() + 1));
    } else if (map.at(counter - 1) >= 0) {
        map[counter - 1] = -(table.appendRow() + 1);
    }
    return counter;
}

// Returns the 1-based grid row. Source rows are stored as they are (0 up), and set() refuses them
// through its assert.
int TItemListView::Rows::nextItem(int sourceRow)
{
    ++counter;
    // A blank row of the empty grid it takes the place of stays unused.
    if (map.size() < counter)
        map.append(sourceRow);
    else
        map[counter - 1] = sourceRow;
    return counter;
}

// row is 1-based like the grid: a map[row - 1] of -3 decodes to table row 2. Only own rows have
// cells here; item rows take theirs from source.
void TItemListView::Rows::set(int row, int col, const QVariant &value)
{
    // Columns are the fields C0, C1, ... in order.
    Q_ASSERT(map.at(row - 1) < 0);
    table.setValue(-map.at(row - 1) - 1, col, value);
}

// Builds the header, the criteria panel and the grid top to bottom in one zero-margin layout. The
// read state is handed currenciesChanged as the call to make for a change it holds back. Nothing
// is read here; the first Reload waits for showEvent.
TItemListView::TItemListView(TKVAcctDM &kvacct, Setup setup, QWidget *parent)
    : QWidget(parent), m_kvacct(kvacct),
      // A view of years holds a few hundred thousand rows.
      m_readState(new ui::ViewReadState([this] { currenciesChanged(); }, 250000, this)), m_setup(std::move(setup))
{
    // The view deletes itself when its window closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_setup.title);
    ui::setHelpContext(this, m_setup.helpContext);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    // One line of links; two on a panel too narrow for them.
    header->setMinimumHeight(40);
    header->setAutoFillBackground(true);
    auto *headerLayout = new QHBoxLayout(header);
    AdvPanel1 = new ui::LinkLabel(header);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    // The title is HTML-escaped before it goes into the rich text. The anchors follow it on the
    // same line, each after a non-breaking space and a blank.
    QString html = QStringLiteral("<b><font color=\"navy\">%1</font></b>").arg(m_setup.title.toHtmlEscaped());
    for (const QString &a : m_setup.anchors)
        html += QStringLiteral("&nbsp; <a href=\"%1\">%2</a>").arg(a, caption(a));
    AdvPanel1->setText(html);
    AdvPanel1->setTextFormat(Qt::RichText);
    AdvPanel1->setWordWrap(true);
    // Clicks and hovers on the links come back through AdvPanel1AnchorClick and
    // AdvPanel1AnchorHint; the label returned is kept as HTMLabel1.
    HTMLabel1 = ui::addLinksAndClose(
        this, headerLayout, AdvPanel1, [this](const QString &anchor) { AdvPanel1AnchorClick(anchor); },
        [this](const QString &anchor) { return AdvPanel1AnchorHint(anchor); });
    layout->addWidget(header);

    auto *criteria = new QWidget(this);
    criteria->setFixedHeight(m_setup.criteriaHeight);
    auto *grid = new QGridLayout(criteria);
    // Makes one date line: a label, an edit and a calendar button, named from `name` ("FromDate"
    // gives FromDateEdit and FromDateBtn). The label is the edit's buddy, so its & key focuses the
    // edit, and dateEntered is hooked to datesEntered.
    const auto dateRow = [&](int row, const QString &label, ui::DateEdit *&edit, QToolButton *&btn, const char *name) {
        edit = new ui::DateEdit(criteria);
        edit->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
        btn = new QToolButton(criteria);
        btn->setObjectName(QString::fromLatin1(name) + QStringLiteral("Btn"));
        ui::makeDateButton(btn);
        auto *l = new QLabel(label, criteria);
        l->setBuddy(edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(btn, row, 2);
        connect(edit, &ui::DateEdit::dateEntered, this, [this] { datesEntered(); });
    };
    dateRow(0, QStringLiteral("&From:"), FromDateEdit, FromDateBtn, "FromDate");
    dateRow(1, QStringLiteral("&Thru:"), ThruDateEdit, ThruDateBtn, "ThruDate");
    // A calendar pick goes through pickDate, which also runs datesEntered.
    connect(FromDateBtn, &QToolButton::clicked, this, [this] { pickDate(FromDateEdit); });
    connect(ThruDateBtn, &QToolButton::clicked, this, [this] { pickDate(ThruDateEdit); });

    grid->addWidget(new QLabel(QStringLiteral("Filter:"), criteria), 0, 3);
    FilterMemo = new ui::MemoEdit(criteria);
    FilterMemo->setObjectName(QStringLiteral("FilterMemo"));
    FilterMemo->setReadOnly(true);
    FilterMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FilterMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter text spans criteria rows 0 to 2 in column 4.
    grid->addWidget(FilterMemo, 0, 4, 3, 1);

    SortByComboBox = new QComboBox(criteria);
    SortByComboBox->setObjectName(QStringLiteral("SortByComboBox"));
    auto *sortLabel = new QLabel(QStringLiteral("&Sort By:"), criteria);
    sortLabel->setBuddy(SortByComboBox);
    grid->addWidget(sortLabel, 0, 5);
    grid->addWidget(SortByComboBox, 0, 6);
    m_extras = new QVBoxLayout;
    // Controls a view adds through criteriaExtras sit under the sort list, in rows 1 and 2 of
    // columns 5 and 6.
    grid->addLayout(m_extras, 1, 5, 2, 2);
    layout->addWidget(criteria);
    // activated fires on a user's pick, not when code sets the index; an index of -1 (no item) is
    // ignored.
    connect(SortByComboBox, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            SortChanged(i);
    });

    DataGrid = new QTableView(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::tabLeavesGrid(DataGrid);
    DataGrid->verticalHeader()->setDefaultSectionSize(21);
    DataGrid->verticalHeader()->hide();
    DataGrid->horizontalHeader()->setFixedHeight(37);
    QFont hf = DataGrid->horizontalHeader()->font();
    hf.setBold(true);
    DataGrid->horizontalHeader()->setFont(hf);
    // Cells are painted through THtmlCellDelegate, so cells marked as rich text show formatted.
    DataGrid->setItemDelegate(new THtmlCellDelegate(DataGrid));
    m_model = new db::RecordTableModel(this);
    DataGrid->setModel(m_model);
    wrapTextInRows(DataGrid);
    layout->addWidget(DataGrid, 1);
    connect(DataGrid, &QTableView::doubleClicked, this, [this] { EditSelected(); });
    // The filter sees the grid's keys and focus changes before the table does; see eventFilter.
    DataGrid->installEventFilter(this);

    // These criteria widgets get formKey's handling: date steps, F5, F4 and Enter as Tab.
    for (QWidget *w : {static_cast<QWidget *>(FromDateEdit), static_cast<QWidget *>(ThruDateEdit),
                       static_cast<QWidget *>(FilterMemo), static_cast<QWidget *>(SortByComboBox)})
        watchKeys(w);
    connect(&kvacct, &TKVAcctDM::CurrenciesChanged, this, &TItemListView::currenciesChanged);
}

// Example: item id 42 was on row 5, and a subtotal sits there after the change. The loop finds id
// 42 at row 7 and selects it. A selected total or blank row (kind not 1) keeps its position if the
// grid still reaches it. The scroll position is put back only when a row gets selected.
void TItemListView::currenciesChanged()
{
    // Before the first read there is nothing shown: that read takes the
    // currencies as they are.
    if (!m_kvacct.CompanyIsOpen() || !m_shown)
        return;
    // When followLater returns true, the change is left to the read state, which holds the
    // callback given in the constructor.
    if (m_readState->followLater())
        return;
    const int row = SelectedRow();
    const int kind = RowKind(row), id = RowId(row);
    // These are taken before ShowForCurrencies, which may replace every row.
    const int scrolled = DataGrid->verticalScrollBar()->value();
    ShowForCurrencies();
    // The row the person was on: where it was, else wherever it went.
    int select = row > 0 && row < RowCount() && RowKind(row) == kind && RowId(row) == id ? row : 0;
    for (int r = 1; select == 0 && kind == 1 && r < RowCount(); ++r)
        if (RowKind(r) == 1 && RowId(r) == id)
            select = r;
    if (select == 0 && kind != 1 && row < RowCount())
        select = row;
    if (select > 0) {
        SelectRow(select);
        DataGrid->verticalScrollBar()->setValue(scrolled);
    }
}

void TItemListView::watchKeys(QWidget *w)
{
    w->installEventFilter(this);
}

// The callers' field names are replaced by C0, C1, ..., so own-row cells written by Rows::set land
// in the right columns. widths may be shorter than columns; the columns past its end keep their
// width. Until the first read, the grid shows the blank rows of emptyRows.
void TItemListView::setColumns(const QVector<db::GridColumn> &columns, const QVector<int> &widths, int firstHidden,
                               int kindCol, int idCol)
{
    m_kindCol = kindCol;
    m_idCol = idCol;
    QVector<db::GridColumn> cols = columns;
    for (int c = 0; c < cols.size(); ++c)
        cols[c].field = fieldOf(c);
    m_model->setColumns(cols);
    for (int c = 0; c < cols.size(); ++c) {
        DataGrid->setColumnHidden(c, c >= firstHidden);
        if (c < widths.size())
            DataGrid->setColumnWidth(c, widths[c]);
    }
    // Headings wrap, so that the names and descriptions have the room.
    FitColumnHeadings(DataGrid->horizontalHeader());
    const Rows empty = emptyRows();
    m_model->setRows(empty.table, empty.source, empty.map);
}

// A blank grid: one own row per line, with the source table left at its default.
TItemListView::Rows TItemListView::emptyRows() const
{
    QStringList fields;
    for (int c = 0; c < m_model->columnCount(); ++c)
        fields << fieldOf(c);
    Rows rows;
    rows.table = db::MemTable(fields);
    for (int r = 1; r < kEmptyRowCount; ++r)
        rows.map.append(-(rows.table.appendRow() + 1));
    return rows;
}

// Starts a read. It counts the read for ReadCount, marks the read's start so writes during it
// count as later ones, stops painting, and lets go of the rows shown by loading blank ones.
TItemListView::Reading::Reading(TItemListView &view) : m_view(view), m_reading(*view.m_readState)
{
    ++view.m_reads;
    // What is read stands as the tables stand now: a write while the rows
    // come in counts as one after the read.
    view.m_datesShown.beginRead();
    // The grid keeps its picture, and nothing is drawn of the rows it
    // shows while they go.
    view.DataGrid->setUpdatesEnabled(false);
    const Rows empty = view.emptyRows();
    view.m_model->setRows(empty.table, empty.source, empty.map);
}

TItemListView::Reading::~Reading()
{
    // After a failed read as well, the grid draws what it holds.
    m_view.DataGrid->setUpdatesEnabled(true);
}

TItemListView::~TItemListView()
{
    ui::forgetDateEntries(this);
}

// The database is reached through a lambda at each use. When the view comes to the front, it reads
// again only if it has shown rows, no read is running, a company is open and a watched table was
// written. keepingRow with an empty action then does the Reload and puts the selection back.
void TItemListView::watchTables(const QStringList &tables)
{
    m_datesShown.watch([this]() -> db::Database & { return m_kvacct.KVAcctDatabase.db(); }, tables);
    new ui::ReadsWhenFronted(this, [this] {
        if (m_shown && !reading() && m_kvacct.CompanyIsOpen() && dataChanged())
            keepingRow([] {});
    });
}

void TItemListView::datesEntered()
{
    // A date entered as it was (a click into From and out again) reads
    // nothing while nothing the view reads was written since: the rows
    // shown are those of these dates as stored.
    if (!m_datesShown.differs({FromDateEdit->date(), ThruDateEdit->date()}))
        return;
    Reload();
}

// Example: with counter 12 the map is cut to 12 entries, dropping the unused blank rows, so
// RowCount() is 13. With counter 0 or 1 the map keeps its full length and no row is selected.
// shown() gets the number of source rows, not of grid rows.
void TItemListView::showRows(Rows rows)
{
    // Rows read count as shown once they show; rows laid out again from
    // what was read keep the read's mark.
    if (m_datesShown.readBegun())
        m_datesShown.read({FromDateEdit->date(), ThruDateEdit->date()});
    const qint64 shownRows = rows.source.count();
    DataGrid->setUpdatesEnabled(false);
    if (rows.counter > 1)
        rows.map.resize(rows.counter);
    m_model->setRows(rows.table, rows.source, std::move(rows.map));
    // The rows in sight grow to show their names and descriptions whole,
    // wrapped in their columns; the others as they come into sight.
    FitVisibleRowsNow(DataGrid);
    if (rows.counter > 1)
        SelectRow(rows.lastItemRow);
    DataGrid->setUpdatesEnabled(true);
    m_readState->shown(shownRows);
}

void TItemListView::setDescriptionHeader(int col, const QString &title)
{
    m_model->setColumnTitle(col, title);
}

void TItemListView::bindDates(TFieldSource *hdr, const QString &editMask)
{
    FromDateEdit->setEditMask(editMask);
    ThruDateEdit->setEditMask(editMask);
    ui::setTag(FromDateEdit, 1);
    ui::setDataField(FromDateEdit, QStringLiteral("FromDate"));
    ui::setTag(ThruDateEdit, 1);
    ui::setDataField(ThruDateEdit, QStringLiteral("ThruDate"));
    ui::bindControl(FromDateEdit, hdr);
    ui::bindControl(ThruDateEdit, hdr);
}

// Model rows plus the header: 12 model rows give 13, and the valid rows are 1 to 12.
int TItemListView::RowCount() const
{
    return m_model->rowCount() + 1;
}

// Returns 0 when the grid has no current index.
int TItemListView::SelectedRow() const
{
    const QModelIndex i = DataGrid->currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

// Rows out of range are ignored. The current index goes to column 1, past the indicator column 0,
// and the whole row is selected.
void TItemListView::SelectRow(int row)
{
    if (row < 1 || row >= RowCount())
        return;
    const QModelIndex i = m_model->index(row - 1, 1);
    DataGrid->setCurrentIndex(i);
    DataGrid->selectRow(row - 1);
}

// Outside 1 to RowCount() - 1 an invalid QVariant comes back, so RowKind and RowId read 0 there.
QVariant TItemListView::CellValue(int row, int col) const
{
    if (row < 1 || row >= RowCount())
        return QVariant();
    return m_model->data(m_model->index(row - 1, col), Qt::EditRole);
}

QString TItemListView::CellText(int row, int col) const
{
    return CellValue(row, col).toString();
}

// keepingRow and currenciesChanged treat kind 1 as an item row and every other kind as a row with
// nothing to act on.
int TItemListView::RowKind(int row) const
{
    return CellValue(row, m_kindCol).toInt();
}

int TItemListView::RowId(int row) const
{
    return CellValue(row, m_idCol).toInt();
}

// Example: row 6 was selected, and after the reload the grid has rows 1 to 5 with a total on 5. at
// = 5, and d = 1 tries 4, then 6 (past the end); if row 4 is an item, it is selected. When the row
// was past the end and the last row is an item, the final check fails and SelectRow is not called.
void TItemListView::keepingRow(const std::function<void()> &action, bool reload)
{
    const int row = SelectedRow();
    action();
    if (reload)
        Reload();
    // An item that left the view (saved out of its dates or filter) takes
    // its row with it: the cursor goes to the item nearest to where it
    // was, never onto a total or blank row, which has nothing for Return or
    // Edit to act on.
    const int last = RowCount() - 1;
    if (row >= 1 && last >= 1 && RowKind(std::min(row, last)) != 1) {
        const int at = std::min(row, last);
        for (int d = 1; d <= last; ++d) {
            for (const int near : {at - d, at + d}) {
                if (near >= 1 && near <= last && RowKind(near) == 1) {
                    SelectRow(near);
                    return;
                }
            }
        }
    }
    if (row < RowCount())
        SelectRow(row);
}

// ---- links and keys ----

void TItemListView::AdvPanel1AnchorClick(const QString &anchor)
{
    // Anchors not listed here do nothing.
    if (anchor == QLatin1String("refresh"))
        Reload();
    else if (anchor == QLatin1String("top"))
        gridKey(Qt::Key_Home);
    else if (anchor == QLatin1String("bottom"))
        gridKey(Qt::Key_End);
    else if (anchor == QLatin1String("new"))
        NewItem();
    else if (anchor == QLatin1String("edit"))
        EditSelected();
    else if (anchor == QLatin1String("delete"))
        DeleteSelected();
    else if (anchor == QLatin1String("filter"))
        ShowFilterDialog();
    else if (anchor == QLatin1String("print"))
        PrintItems();
    else if (anchor == QLatin1String("export"))
        ExportItems();
    else if (anchor == QLatin1String("worksheet"))
        OpenUnbilledRecap();
    else if (anchor == QLatin1String("help")) {
        // The grid takes the focus first, so the F1 key lands there. When SendKey fails, help is
        // shown for the view directly.
        DataGrid->setFocus();
        if (!SendKey(vk::F1))
            ui::showHelpFor(this);
    }
}

QString TItemListView::AdvPanel1AnchorHint(const QString &anchor) const
{
    // There is no hint when the company's Hints setting is off, or, for views set with
    // hintsOnlyInGrid, while the grid lacks the focus. Edit's hint comes from Setup for each view;
    // an anchor without a hint gives an empty string.
    if (!m_kvacct.Hints || (m_setup.hintsOnlyInGrid && !m_gridFocused))
        return QString();
    static const QHash<QString, QString> hints{
        {"top", "Or, press the \"Home\" key"},
        {"bottom", "Or, press the \"End\" Key"},
        {"new", "Or, press the \"Ins\" / \"Insert\" key"},
        {"delete", "Or, press the \"Del\" / \"Delete\" key"},
        {"filter", "Or, press the \"F5\" key"},
        {"help", "Or, press the \"F1\" key"}};
    if (anchor == QLatin1String("edit"))
        return m_setup.editHint;
    return hints.value(anchor);
}

// Returns true for each key it handles, so the table does not also act on them. Home and End move
// only when there are at least two rows (RowCount() > 2), but they are swallowed either way. F4,
// Return and Enter all edit.
bool TItemListView::gridKey(int key)
{
    switch (key) {
    case Qt::Key_Home:
        if (RowCount() > 2) {
            SelectRow(1);
            DataGrid->scrollToTop();
        }
        return true;
    case Qt::Key_End:
        if (RowCount() > 2)
            SelectRow(RowCount() - 1);
        return true;
    case Qt::Key_Insert:
        NewItem();
        return true;
    case Qt::Key_Delete:
        DeleteSelected();
        return true;
    case Qt::Key_F4:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EditSelected();
        return true;
    case Qt::Key_F5:
        ShowFilterDialog();
        return true;
    default:
        return false;
    }
}

bool TItemListView::formKey(QObject *watched, QKeyEvent *event)
{
    const int key = event->key();
    auto *dateEdit = qobject_cast<ui::DateEdit *>(watched);
    // stepOf gives the day step a key means for a date edit, and 0 for other keys; other widgets
    // skip the step.
    if (const int days = dateEdit ? dateEdit->stepOf(event) : 0) {
        stepDate(dateEdit, days);
        return true;
    }
    if (key == Qt::Key_F5) {
        ShowFilterDialog();
        return true;
    }
    if (key == Qt::Key_F4 && m_setup.f4OutsideGrid) {
        EditSelected();
        return true;
    }
    // With EnterAsTab set, Return moves on like Tab instead of reaching the widget.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_kvacct.EnterAsTab) {
        SendTabKey();
        return true;
    }
    // Keys not handled here reach the widget as usual.
    return false;
}

bool TItemListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DataGrid) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Ctrl and Alt combinations pass through untouched.
            if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                return false;
            return gridKey(k->key());
        }
        if (event->type() == QEvent::FocusIn)
            gridEntered(true);
        else if (event->type() == QEvent::FocusOut)
            gridEntered(false);
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return formKey(watched, static_cast<QKeyEvent *>(event));
    return false;
}

// m_gridFocused gates the link hints. On entry the current row is selected again, which puts the
// current index on column 1 with the whole row selected.
void TItemListView::gridEntered(bool entered)
{
    m_gridFocused = entered;
    if (entered && SelectedRow() > 0)
        SelectRow(SelectedRow());
}

// The step is added to the date shown, and a focused edit then gets Shift+End. datesEntered is not
// called here.
void TItemListView::stepDate(ui::DateEdit *edit, int days)
{
    edit->setDate(edit->date().addDays(days));
    if (edit->hasFocus())
        SendShiftEndKeys();
}

// datesEntered runs even when the picker is cancelled, so a date left as it was still reads again
// if a watched table was written.
void TItemListView::pickDate(ui::DateEdit *edit)
{
    if (const std::optional<QDate> d = ui::selectADate(this))
        edit->setDate(*d);
    edit->setFocus();
    edit->selectAll();
    datesEntered();
}

// The QPointer turns null if `call` deletes the screen, so the delete afterwards then does nothing
// instead of freeing it twice.
bool TItemListView::runScreen(const QString &className, const QString &caption,
                              const std::function<void(QObject *)> &call)
{
    QObject *screen = ScreenRegistry::instance().create(className);
    if (!screen) {
        ui::Messages::info(QStringLiteral("\"%1\" is not available yet.").arg(caption), QStringLiteral("Not Available"));
        return false;
    }
    QPointer<QObject> guard(screen);
    call(screen);
    delete guard.data();
    return true;
}

void TItemListView::OpenUnbilledRecap()
{
    // A registry object that is not a widget is freed, and a null one gives the same message.
    QObject *screen = ScreenRegistry::instance().create(QStringLiteral("TInvoiceWorksheetForm"));
    auto *w = qobject_cast<QWidget *>(screen);
    if (!w) {
        delete screen;
        ui::Messages::info(QStringLiteral("\"Unbilled Recap\" is not available yet."), QStringLiteral("Not Available"));
        return;
    }
    QPointer<QWidget> guard(w);
    // A dialog runs modally and is freed afterwards, through the guard in case it deleted itself.
    if (auto *d = qobject_cast<QDialog *>(w)) {
        ui::execModal(d);
        delete guard.data();
        return;
    }
    // A docked kind of screen shown here as a modal window of its own.
    w->setWindowFlags(Qt::Dialog);
    w->setWindowModality(Qt::ApplicationModal);
    // The window frees itself when it closes.
    w->setAttribute(Qt::WA_DeleteOnClose);
    ui::showWindow(w);
}

// Only the first show reads. m_shown also lets currenciesChanged and the reread on coming to the
// front act.
void TItemListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        Reload();
    }
}

// After the base handling, the visible grid columns are stretched to the new width, starting from
// column 0.
void TItemListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    StretchVisibleGridColumns(0, DataGrid);
}
