/*
 * Builds the daily recap grid under the date-range frame. The constructor sets up a four-column
 * table, loads it once, and then writes the bold headings into row 0. LoadDayRecap has the time
 * module fill DayRecapMem for the range. It then walks those rows, writing the employee's name on
 * each group's first row, and a totals row spanning the first two columns whenever the employee id
 * changes and once more after the last row. reloadForDates rebuilds only when the dates differ
 * from the last built pair, while Refresh and reread always rebuild.
 */
#include "views/forms/EmployeeDayRecapViewForm.h"

#include "platform/core/DateEntry.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HtmlCellDelegate.h"

#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "platform/core/Formats.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/SendKeys.h"
#include "platform/db/RecordTableModel.h"
#include "views/EmpTimeDM.h"
#include "views/forms/ViewReads.h"

#include <QLocale>
#include <QTableWidget>

namespace {
QString hoursText(double hours)
{
    return FormatHours(hours, true);
}

// The range starts on the first of the current month: run on 17 March, the first date shown is 1
// March.
TDateRangeView::Frame dayRecapFrame()
{
    const QDate today = QDate::currentDate();
    TDateRangeView::Frame f;
    f.caption = QStringLiteral("Employee Daily Recap View");
    f.helpContext = TEmployeeDayRecapViewForm::HelpContext;
    f.anchors = QStringList{QStringLiteral("refresh"), QStringLiteral("help")};
    f.fromDate = QDate(today.year(), today.month(), 1);
    f.namedLabels = false;
    f.tightLayout = false;
    return f;
}
} // namespace

TEmployeeDayRecapViewForm::TEmployeeDayRecapViewForm(TKVAcctDM &kvacct, QWidget *parent)
    : TDateRangeView(kvacct, dayRecapFrame(), parent), m_dm(new TEmpTimeDM(kvacct, this))
{
    // The grid starts with 100 rows. LoadDayRecap grows it as rows are written and trims it to the
    // rows used at the end.
    DataGrid = new QTableWidget(100, 4, this);
    setUpGrid(DataGrid, 19);
    // An employee's full name wraps in its column rather than being cut.
    wrapTextInRows(DataGrid);
    const int widths[] = {203, 77, 77, 76};
    for (int i = 0; i < 4; ++i)
        DataGrid->setColumnWidth(i, widths[i]);
    // Stretch factor 1 gives the grid the vertical room the date row does not use.
    viewLayout()->addWidget(DataGrid, 1);
    setStretchGrid(DataGrid, true);

    // Headings are written after the first load. Loads only clear rows from 1 down, so row 0 keeps
    // its headings across every reload.
    LoadDayRecap();
    // Keeps the selection on the row whose employee and date cells match when the currencies
    // change and the grid is rebuilt.
    followCurrencies(DataGrid, {0, 1});
    const char *headings[] = {"Employee", "Date", "Hours", "Billings"};
    for (int i = 0; i < 4; ++i)
        setCell(0, i, HtmlBold(QString::fromLatin1(headings[i])), Qt::AlignHCenter);
}

void TEmployeeDayRecapViewForm::setCell(int row, int col, const QString &text, Qt::Alignment align)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    // Text starting with "<" is flagged with HtmlRole so it is taken as markup. Plain cells such
    // as dates, hours and detail amounts are left unflagged.
    if (text.startsWith(QLatin1String("<")))
        item->setData(db::RecordTableModel::HtmlRole, true);
    DataGrid->setItem(row, col, item);
}

void TEmployeeDayRecapViewForm::reloadForDates()
{
    // Compares against the pair from the last successful build: leaving the From edit with 1 March
    // still in it does nothing if 1 March was built.
    if (FromDate() != m_lastFrom || ThruDate() != m_lastThru)
        LoadDayRecap();
}

void TEmployeeDayRecapViewForm::LoadDayRecap()
{
    const QDate from = FromDate();
    const QDate thru = ThruDate();
    // Years of days: the hourglass, and the windows painting as they are
    // read and written into the grid.
    TViewReads::Reading reading(reads());
    m_dm->BuildDayRecap(from, thru, reading.breather());
    // Remembered only once built, so a failed build is tried again when the
    // edit is next left.
    m_lastFrom = from;
    m_lastThru = thru;

    const QString symbol = m_dm->context().baseCurrencySymbol;
    // Empties every row below the headings. takeItem gives up the grid's ownership, so the delete
    // frees each item.
    for (int r = 1; r < DataGrid->rowCount(); ++r)
        for (int c = 0; c < 4; ++c)
            delete DataGrid->takeItem(r, c);
    // Without this, spans left by earlier totals rows would merge the cells of whatever rows land
    // there now.
    DataGrid->clearSpans();
    // r is the last row written. Each detail row and each totals row advances it before writing,
    // so the first detail lands on row 1.
    int r = 0;
    // -1 means no group has started yet, so the first row never closes a group.
    int currentId = -1;
    QString currentName;
    bool newGroup = true;
    double hours = 0;
    Money total;
    // Only ever adds rows, when r runs past the end; trimming waits for the end of the load.
    const auto grow = [&] {
        if (DataGrid->rowCount() < r + 1)
            DataGrid->setRowCount(r + 1);
    };
    // Writes the totals one row below the group's last detail and then steps r once more, leaving
    // a blank row. For example, details on rows 1–3 put totals on row 4, and the next group's
    // first detail goes on row 6. It resets the sums and marks the next row as a group start.
    const auto totals = [&] {
        newGroup = true;
        ++r;
        grow();
        // An id of 0 or below labels the company's own totals. The trailing spaces keep the
        // right-aligned text off the cell edge.
        const QString label = currentId <= 0 ? QStringLiteral("Company Totals     ")
                                             : QStringLiteral("Totals for ") + currentName + QStringLiteral("     ");
        setCell(r, 0, HtmlRightBold(label.toHtmlEscaped()), Qt::AlignRight);
        // A totals row has no date: its label has that column's room too.
        DataGrid->setSpan(r, 0, 1, 2);
        setCell(r, 2, HtmlRightBold(hoursText(hours)), Qt::AlignRight);
        setCell(r, 3, HtmlRightBold(FormatAmount(symbol, total).toHtmlEscaped()), Qt::AlignRight);
        ++r;
        hours = 0;
        total = Money();
    };
    int written = 0;
    for (const db::Row &row : m_dm->DayRecapMem) {
        // Lets the windows paint every 256th row written, at rows 256, 512 and so on.
        if (++written % 256 == 0)
            reading.breathe();
        const int id = row.id(QStringLiteral("EmpId"));
        // Closes the previous group on a change of id, but not before the first row.
        if (id != currentId && currentId >= 0)
            totals();
        currentId = id;
        currentName = row.text(QStringLiteral("EmpName"));
        ++r;
        grow();
        if (newGroup) {
            // Only a group's first row carries its name. Ids below 1 get "Company Recap" instead.
            setCell(r, 0, HtmlBold(id < 1 ? QStringLiteral("Company Recap") : currentName.toHtmlEscaped()));
            newGroup = false;
        }
        setCell(r, 1, dateentry::toText(row.date(QStringLiteral("LogDate")), QStringLiteral("dd-MMM-yyyy ddd")));
        const double h = row.real(QStringLiteral("NoHoursBilled"));
        const Money a = row.money(QStringLiteral("AmtBilled"));
        // Zero hours and zero amounts leave their cells empty rather than showing 0.
        if (h != 0)
            setCell(r, 2, hoursText(h), Qt::AlignRight);
        if (!a.isZero())
            setCell(r, 3, FormatAmount(symbol, a), Qt::AlignRight);
        hours += h;
        total += a;
    }
    // Closes the last group. With no rows at all, currentId stays -1, nothing is written and r
    // stays 0.
    if (currentId >= 0)
        totals();
    // Keeps rows 0 to r, where r is the blank row after the last totals row. With no data, only
    // the heading row remains.
    DataGrid->setRowCount(r + 1);
    // Selects the first detail row, but only when anything below the headings was written.
    if (r + 1 > 1)
        DataGrid->selectRow(1);
    // Reports the row count including the heading row.
    reads().shown(r + 1);
}

// "refresh" rebuilds even when the dates are unchanged. "help" raises help by sending F1 as a key
// press.
void TEmployeeDayRecapViewForm::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("refresh"))
        LoadDayRecap();
    else if (anchor == QLatin1String("help"))
        SendKey(vk::F1);
}
