/*
 * Shows billings for a date range in one of two layouts chosen by TBillingsBy. A one-level layout
 * has a name and an amount per row. A two-level layout has group headings, detail rows, subtotals
 * and a grand total. The From and Thru edits are bound through m_dates to the parameter record;
 * entering a changed date, picking one, or the first show calls LoadBillings. LoadBillings loads
 * TSalesDM and then rebuilds the grid's table with GridRows. The public grid accessors number rows
 * from 1, keeping 0 for the column headings. Print and the header links work on what was last
 * loaded.
 */
#include "views/forms/ViewBillingsForm.h"

#include "app/ViewTables.h"

#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "app/ParamsDM.h"
#include "platform/core/Formats.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/LinkHeader.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "time/forms/FieldSource.h"
#include "platform/ui/HtmlCellDelegate.h"
#include "views/BillingsReport.h"
#include "views/SalesDM.h"
#include "views/forms/ViewReads.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <numeric>

namespace {

// The grid starts, and stays after an empty load, as 99 blank table rows plus the column heading.
const int kEmptyRowCount = 100; // heading row included
const QString kStyle = QStringLiteral("Style");
const QString kTotalText = QStringLiteral("TOTAL BILLINGS:");

// Stored per row in the Style field; the column markup turns it into bold or right-bold text.
enum RowStyle { Plain = 0, GroupHeading = 1, TotalRow = 2 };

// The rows a load puts into the grid, grown one at a time as written.
struct GridRows
{
    db::MemTable table;
    int counter = 0;
    QVector<int> lines; // the most lines of a cell, by row from 0

    // counter is the 1-based number of the row being written. A record is appended only when the
    // table is shorter than that. Over a table prefilled with 99 blank rows, the first 99 calls
    // reuse rows and the 100th appends one.
    int next()
    {
        ++counter;
        while (table.count() < counter)
            table.append(table.newRecord());
        lines.resize(counter, 1);
        return counter;
    }
    // The text columns are the fields C0, C1, ... in order.
    void set(int row, int col, const QString &text)
    {
        // Rows are 1-based here, records 0-based, so row 3 writes record 2.
        table.setValue(row - 1, col, text);
        // Keeps the tallest cell of each row, so fitRowsToLineCounts can size that row.
        lines[row - 1] = qMax(lines.at(row - 1), lineCountOf(text));
    }
    void style(int row, RowStyle s) { table.setValue(row - 1, kStyle, int(s)); }
};

} // namespace

TViewBillingsForm::TViewBillingsForm(TBillingsBy by, TKVAcctDM &kvacct, QWidget *parent)
    : QWidget(parent), m_layout(TBillingsLayout::For(by)), m_kvacct(kvacct)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(m_layout.caption);
    ui::setHelpContext(this, HelpContext);
    setFont(QFont(QStringLiteral("Arial"), 8));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // Two-level layouts have an extra column and need the wider fixed size.
    if (m_layout.twoLevel())
        setFixedSize(617, 460);
    else
        setFixedSize(392, 364);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(40);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(10, 0, 10, 0);
    AdvPanel1 = new ui::LinkLabel(header);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setTextFormat(Qt::RichText);
    AdvPanel1->setText(QStringLiteral("<a href=\"top\">Top</a>&nbsp;&nbsp;<a href=\"bottom\">Bottom</a>&nbsp;&nbsp;"
                                      "<a href=\"print\">Print</a>&nbsp;&nbsp;<a href=\"help\">Help</a>"));
    HTMLabel1 = ui::addLinksAndClose(
        this, headerLayout, AdvPanel1, [this](const QString &anchor) { AdvPanel1AnchorClick(anchor); },
        [this](const QString &anchor) { return AdvPanel1AnchorHint(anchor); });
    layout->addWidget(header);

    auto *dates = new QWidget(this);
    auto *grid = new QGridLayout(dates);
    // Tag 1 and the data field FromDate or ThruDate let SetDataSourceByTag bind each edit to
    // m_dates below.
    const auto dateRow = [&](int col, const QString &caption, QLabel *&label, ui::DateEdit *&edit, QToolButton *&btn,
                             const QString &name, const QString &labelName) {
        label = new QLabel(caption, dates);
        label->setObjectName(labelName);
        edit = new ui::DateEdit(dates);
        edit->setObjectName(name + QStringLiteral("Edit"));
        label->setBuddy(edit);
        btn = new QToolButton(dates);
        btn->setObjectName(name + QStringLiteral("Btn"));
        ui::makeDateButton(btn);
        ui::setTag(edit, 1);
        ui::setDataField(edit, name);
        grid->addWidget(label, 0, col);
        grid->addWidget(edit, 0, col + 1);
        grid->addWidget(btn, 0, col + 2);
        edit->installEventFilter(this);
        // Leaving a date for another control, or Enter, reloads; the window
        // losing the focus or a popup opening is no leaving.
        connect(edit, &ui::DateEdit::dateEntered, this, [this] {
            // Reloads only when the edits differ from the dates last read successfully, so
            // re-entering the same range does nothing.
            if (m_shown.differs({FromDateEdit->date(), ThruDateEdit->date()}))
                LoadBillings();
        });
    };
    dateRow(0, QStringLiteral("&From:"), Label6, FromDateEdit, FromDateBtn, QStringLiteral("FromDate"),
            QStringLiteral("Label6"));
    dateRow(3, QStringLiteral("&Thru:"), Label2, ThruDateEdit, ThruDateBtn, QStringLiteral("ThruDate"),
            QStringLiteral("Label2"));
    // The stretch after the Thru button keeps both dates at the left.
    grid->setColumnStretch(6, 1);
    // Never shown; PrintBillings takes only its font family.
    FontLbl = new QLabel(dates);
    FontLbl->setObjectName(QStringLiteral("FontLbl"));
    FontLbl->setFont(QFont(QStringLiteral("Arial")));
    FontLbl->hide();
    layout->addWidget(dates);
    connect(FromDateBtn, &QToolButton::clicked, this, [this] { pickDate(FromDateEdit); });
    connect(ThruDateBtn, &QToolButton::clicked, this, [this] { pickDate(ThruDateEdit); });

    DataGrid = new QTableView(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::tabLeavesGrid(DataGrid);
    DataGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DataGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DataGrid->setWordWrap(true);
    DataGrid->verticalHeader()->hide();
    DataGrid->verticalHeader()->setDefaultSectionSize(21);
    QHeaderView *heading = DataGrid->horizontalHeader();
    heading->setFixedHeight(37);
    heading->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    QFont hf(QStringLiteral("Arial"), 8);
    hf.setBold(true);
    heading->setFont(hf);
    QPalette hp = heading->palette();
    hp.setColor(QPalette::ButtonText, Qt::blue);
    heading->setPalette(hp);
    // Draws the HTML the column markup produces, rather than showing it as text.
    DataGrid->setItemDelegate(new THtmlCellDelegate(DataGrid));
    DataGrid->installEventFilter(this);
    layout->addWidget(DataGrid, 1);

    // The layout's headings plus a final "Time Billed" amount column, which alone is
    // right-aligned.
    QStringList titles = m_layout.headings;
    titles << QStringLiteral("Time Billed");
    QVector<db::GridColumn> columns;
    for (int c = 0; c < titles.size(); ++c) {
        const bool amount = c == titles.size() - 1;
        db::GridColumn col(field(c), titles[c],
                           amount ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        col.html = true;
        col.rowMarkup = [](const db::Row &r) {
            switch (r.integer(kStyle)) {
            case GroupHeading: return HtmlBold(QStringLiteral("%1"));
            case TotalRow: return HtmlRightBold(QStringLiteral("%1"));
            default: return QStringLiteral("%1");
            }
        };
        columns << col;
    }
    m_model = new db::RecordTableModel(this);
    m_model->setColumns(columns);
    DataGrid->setModel(m_model);
    for (int c = 0; c < m_layout.widths.size(); ++c)
        DataGrid->setColumnWidth(c, m_layout.widths[c]);

    m_params = new TParamsDM(kvacct.KVAcctDatabase, kvacct.DateMask, this);
    FromDateEdit->setEditMask(m_params->editMask(QStringLiteral("FromDate")));
    ThruDateEdit->setEditMask(m_params->editMask(QStringLiteral("ThruDate")));
    // Reads and writes go straight to the parameter record, so a bound edit and ParamsMem hold the
    // same date.
    m_dates = new TFieldSource([this](const QString &f) { return m_params->ParamsMem.value(f); },
                               [this](const QString &f, const QVariant &v) { m_params->ParamsMem.setValue(f, v); },
                               this);
    const QDate today = QDate::currentDate();
    // The range defaults to the first of the current month through today, set before binding so
    // the edits open showing it.
    m_params->ParamsMem.setValue(QStringLiteral("FromDate"), QDate(today.year(), today.month(), 1));
    m_params->ParamsMem.setValue(QStringLiteral("ThruDate"), today);
    SetDataSourceByTag(dates, m_dates, 1);

    m_sales = new TSalesDM(kvacct.KVAcctDatabase, AcctContext::from(kvacct), this);
    m_reads = new TViewReads(kvacct, [this] { LoadBillings(); }, this);
    m_shown.watch([this]() -> db::Database & { return m_kvacct.KVAcctDatabase.db(); }, viewtables::work());
    // Indexes 0 through n−2: every column but the amount column.
    QVector<int> names(titles.size() - 1);
    std::iota(names.begin(), names.end(), 0);
    m_reads->followCurrencies(DataGrid, names);

    prn.SetReportFormDefaults(poPortrait, true);

    // Fields C0… plus Style, matching the columns, so the fill methods can copy this field list
    // from the model's table.
    GridRows empty;
    QStringList fields;
    for (int c = 0; c < titles.size(); ++c)
        fields << field(c);
    fields << kStyle;
    empty.table = db::MemTable(fields);
    for (int r = 1; r < kEmptyRowCount; ++r)
        empty.next();
    m_model->setTable(empty.table);
}

TViewBillingsForm::~TViewBillingsForm()
{
    // Releases this window's date entries.
    ui::forgetDateEntries(this);
}

QString TViewBillingsForm::field(int col) const
{
    // Column 2 is field "C2"; column and field order match.
    return QStringLiteral("C%1").arg(col);
}

void TViewBillingsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show centres the window and loads; later shows, such as after a restore, do
    // neither.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // A top-level window is centred on the primary screen's available area; one with a parent
    // stays where it is.
    if (!parentWidget())
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    LoadBillings();
}

void TViewBillingsForm::LoadBillings()
{
    const QDate from = m_params->ParamsMem.date(QStringLiteral("FromDate"));
    const QDate thru = m_params->ParamsMem.date(QStringLiteral("ThruDate"));
    // Held for the whole method; the grid fill happens within it too.
    TViewReads::Reading reading(*m_reads);
    m_shown.beginRead();
    m_sales->Load(m_layout.by, from, thru, reading.breather());
    // Only a read that went through counts as shown: after a failed one,
    // leaving the date as it stands reads again.
    m_shown.read({from, thru});
    // Repaints are held off while the table is swapped and the rows resized.
    DataGrid->setUpdatesEnabled(false);
    if (m_layout.twoLevel())
        fillTwoLevel();
    else
        fillOneLevel();
    DataGrid->setUpdatesEnabled(true);
    m_reads->shown(m_model->rowCount());
}

// Builds a fresh table of the same fields, prefilled like the constructor's, and writes each sale
// into it in order. Three sales fill rows 1–3, with the total in row 4.
void TViewBillingsForm::fillOneLevel()
{
    GridRows rows;
    rows.table = db::MemTable(m_model->table().fields());
    for (int r = 1; r < kEmptyRowCount; ++r)
        rows.table.append(rows.table.newRecord());
    Money total;
    for (const db::Row &s : m_sales->SalesMem) {
        const Money amount = s.money(QStringLiteral("CvtTimeLogAmt"));
        total += amount;
        const int r = rows.next();
        rows.set(r, 0, s.text(m_layout.groupNameField));
        // Item amounts carry no symbol; only the total gets the base currency's symbol.
        rows.set(r, 1, FormatAmount(QString(), amount));
    }
    // No sales means no total row: counter stays 0 and the 99 blank rows are shown.
    if (rows.counter > 0) {
        const int r = rows.next();
        rows.set(r, 0, kTotalText);
        rows.set(r, 1, FormatAmount(m_sales->context().baseCurrencySymbol, total));
        rows.style(r, TotalRow);
    }
    // Trims the unused prefilled rows. With any sale, counter is at least 2, so the table ends at
    // the total row.
    if (rows.counter > 1)
        while (rows.table.count() > rows.counter)
            rows.table.remove(rows.table.count() - 1);
    m_model->setTable(rows.table);
    fitRowsToLineCounts(DataGrid, rows.lines);
}

// Sales must come with each group's rows together: a group id seen again after another group
// starts a second heading. Two details in group A and one in B give heading 1, details 2–3,
// subtotal 4, blank 5, heading 6, detail 7, subtotal 8, blank 9 and total 10.
void TViewBillingsForm::fillTwoLevel()
{
    GridRows rows;
    rows.table = db::MemTable(m_model->table().fields());
    for (int r = 1; r < kEmptyRowCount; ++r)
        rows.table.append(rows.table.newRecord());
    Money subtotal, total;
    // -1 marks that no group has been seen yet, so no subtotal is written before the first
    // heading.
    qint64 group = -1;
    const auto closeGroup = [&] {
        const int r = rows.next();
        rows.set(r, 1, m_layout.subtotalText);
        rows.set(r, 2, FormatAmount(m_sales->context().baseCurrencySymbol, subtotal));
        rows.style(r, TotalRow);
        // Advancing without writing leaves a blank spacer row after each subtotal.
        rows.next();
        subtotal = Money();
    };
    for (const db::Row &s : m_sales->SalesMem) {
        const qint64 id = s.integer(m_layout.groupIdField);
        if (id != group) {
            if (group != -1)
                closeGroup();
            const int r = rows.next();
            rows.set(r, 0, s.text(m_layout.groupNameField));
            rows.style(r, GroupHeading);
        }
        group = id;
        const Money amount = s.money(QStringLiteral("CvtTimeLogAmt"));
        subtotal += amount;
        total += amount;
        const int r = rows.next();
        rows.set(r, 1, s.text(m_layout.detailNameField));
        rows.set(r, 2, FormatAmount(QString(), amount));
    }
    // Closes the last group and adds the grand total only if any sale was read.
    if (group != -1) {
        closeGroup();
        const int r = rows.next();
        rows.set(r, 1, kTotalText);
        rows.set(r, 2, FormatAmount(m_sales->context().baseCurrencySymbol, total));
        rows.style(r, TotalRow);
    }
    if (rows.counter > 1)
        while (rows.table.count() > rows.counter)
            rows.table.remove(rows.table.count() - 1);
    m_model->setTable(rows.table);
    fitRowsToLineCounts(DataGrid, rows.lines);
}

void TViewBillingsForm::PrintBillings()
{
    // Builds from the sales already loaded rather than reading them again. The dates are taken
    // from the parameters as they stand now.
    TBillingsReport report(prn, m_layout, FontLbl->font().family());
    SetHourglassCursor();
    report.Build(m_sales->SalesMem, m_params->ParamsMem.date(QStringLiteral("FromDate")),
                 m_params->ParamsMem.date(QStringLiteral("ThruDate")), m_kvacct.CoName);
    RestoreCursor();
    prn.EndReport();
}

// ---- grid ----

int TViewBillingsForm::RowCount() const
{
    // Adds one for the column heading, so a table of 10 rows gives 11, and rows 1–10 are the data.
    return m_model->rowCount() + 1;
}

int TViewBillingsForm::SelectedRow() const
{
    const QModelIndex i = DataGrid->currentIndex();
    // The 1-based number of the current row, or 0 when the grid has no current index.
    return i.isValid() ? i.row() + 1 : 0;
}

void TViewBillingsForm::selectRow(int row)
{
    // Out-of-range rows, including 0 (the heading), are ignored.
    if (row < 1 || row >= RowCount())
        return;
    DataGrid->setCurrentIndex(m_model->index(row - 1, 0));
    DataGrid->selectRow(row - 1);
}

QString TViewBillingsForm::CellText(int row, int col) const
{
    if (row < 1 || row >= RowCount())
        return QString();
    return m_model->table().at(row - 1).text(field(col));
}

QString TViewBillingsForm::CellMarkup(int row, int col) const
{
    if (row < 1 || row >= RowCount())
        return QString();
    return m_model->data(m_model->index(row - 1, col)).toString();
}

// ---- links and keys ----

void TViewBillingsForm::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("top")) {
        // Top and Bottom do nothing while the grid holds no table rows.
        if (RowCount() > 1)
            selectRow(1);
    } else if (anchor == QLatin1String("bottom")) {
        if (RowCount() > 1)
            selectRow(RowCount() - 1);
    } else if (anchor == QLatin1String("print")) {
        PrintBillings();
    } else if (anchor == QLatin1String("help")) {
        DataGrid->setFocus();
        // F1 goes to the grid; when the key cannot be sent, help opens directly.
        if (!SendKey(vk::F1))
            ui::showHelpFor(this);
    }
}

QString TViewBillingsForm::AdvPanel1AnchorHint(const QString &anchor) const
{
    // Hints appear only with the Hints setting on and while the grid holds the focus.
    if (!m_kvacct.Hints || !m_gridFocused)
        return QString();
    if (anchor == QLatin1String("top"))
        return QStringLiteral("Or, press the \"Home\" key");
    if (anchor == QLatin1String("bottom"))
        return QStringLiteral("Or, press the \"End\" Key");
    if (anchor == QLatin1String("help"))
        return QStringLiteral("Or, press the \"F1\" key");
    return QString();
}

bool TViewBillingsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DataGrid) {
        // End and Home jump to the last and first rows and are consumed. Every other grid event
        // goes on, since the branch returns false.
        if (event->type() == QEvent::KeyPress && RowCount() > 1) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_End) {
                selectRow(RowCount() - 1);
                return true;
            }
            if (key == Qt::Key_Home) {
                selectRow(1);
                DataGrid->scrollToTop();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            m_gridFocused = true;
            // Selects the current row again, so regaining the focus shows the whole row selected.
            if (SelectedRow() > 0)
                selectRow(SelectedRow());
        } else if (event->type() == QEvent::FocusOut) {
            m_gridFocused = false;
        }
        return false;
    }
    // The date edits are the only other watched objects.
    auto *edit = qobject_cast<ui::DateEdit *>(watched);
    if (!edit)
        return false;
    if (event->type() == QEvent::KeyPress) {
        // A nonzero step from stepOf moves the date by that many days and consumes the key.
        if (const int days = edit->stepOf(static_cast<QKeyEvent *>(event))) {
            stepDate(edit, days);
            return true;
        }
    }
    return false;
}

void TViewBillingsForm::stepDate(ui::DateEdit *edit, int days)
{
    edit->setDate(edit->date().addDays(days));
    // Shift+End is sent only when the edit has the focus.
    if (edit->hasFocus())
        SendShiftEndKeys();
}

void TViewBillingsForm::pickDate(ui::DateEdit *edit)
{
    // A cancelled pick leaves the parameter as it was. The value goes through m_dates, so the
    // bound edit follows.
    if (const std::optional<QDate> d = ui::selectADate(this))
        m_dates->setValue(ui::dataField(edit), *d);
    edit->selectAll();
    edit->setFocus();
    // Reloads after every pick, even a cancelled one or one that leaves the range unchanged.
    LoadBillings();
}
