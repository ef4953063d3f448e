/*
 * Lays a time-log listing out through a print helper. Build sets up a landscape page with headings
 * and numbered columns from the layout, then walks the rows in the order given. For each row it
 * compares every group level's key with the previous row's; at the first level that differs, it
 * closes that level and every inner one, printing subtotals innermost first, and then prints the
 * row. Each level keeps running hours and amount plus a printed flag that pageTop clears, so group
 * headings, dates and initials come back on each new page. Description, project and client text is
 * wrapped in fixed-width boxes whose line counts decide how much room a row needs.
 */
#include "time/TimeLogsReport.h"

#include "platform/core/Formats.h"
#include "platform/print/PrintFonts.h"
#include "platform/print/PrintObject.h"
#include "platform/report/WordWrap.h"
#include "print/PrintHelper.h"
#include "time/HoursCounted.h"

#include <QFontMetricsF>

namespace {
using L = TTimeLogsLayout;

// Shown for a project group whose name is blank: plain in the project column, and in quotes inside
// its subtotal label.
const QString NoProject = QStringLiteral("No Project Assigned");

// Font the text boxes measure with: the family MapFontFamily gives for Arial, at 11 pixels, apart
// from the font the report prints in.
QFont boxFont()
{
    QFont f(MapFontFamily(QStringLiteral("Arial")));
    f.setPixelSize(11);
    return f;
}

// Default width, alignment and up to two heading lines for one kind of column.
struct ColumnDef
{
    double width;
    int align;
    QString heading1;
    QString heading2;
};

// Only the description column's heading varies, and it comes from the view's options. A value
// outside the enumeration gives a value-initialised definition: width 0, alignment 0 and empty
// headings.
ColumnDef columnDef(L::Column c, const QString &descrHeading)
{
    switch (c) {
    case L::ProjectCol: return {20, 0, QStringLiteral("Project"), {}};
    case L::InitialsCol: return {6, 0, QStringLiteral("Emp."), QStringLiteral("Initials")};
    // Wider where a date needs more, as the columns are set (defineColumns).
    case L::DateCol: return {10, 0, QStringLiteral("Date"), {}};
    // 41 wide (the wrapping box is narrower still), so that the widest
    // listing ends inside the printable width of a landscape sheet.
    case L::DescrCol: return {41, 0, descrHeading, {}};
    // Hours, rate, amount and invoice share one alignment value, different from the text columns
    // above.
    case L::HoursCol: return {7, 2, QStringLiteral("Hours"), {}};
    case L::RateCol: return {7, 2, QStringLiteral("Rate"), {}};
    case L::AmountCol: return {10, 2, QStringLiteral("Amount"), {}};
    case L::InvoiceCol: return {7, 2, QStringLiteral("Invoice"), QStringLiteral("Number")};
    case L::ClientCol: return {20, 0, QStringLiteral("Client"), {}};
    }
    return {};
}
} // namespace

// Rewraps the text to the box width and replaces the previous lines. Every piece is measured with
// metrics of the box font, which are built on the first call and then shared by every box.
void TTextBox::SetText(const QString &text)
{
    static const QFontMetricsF fm(boxFont());
    m_lines = WrapText(text, m_width, [](const QString &s) { return fm.horizontalAdvance(s); });
}

// Holds a reference to the print object, so that object must outlive the report. The print helper
// is created only when Build runs.
TTimeLogsReport::TTimeLogsReport(TPrintObject &prn, TTimeLogsLayout layout, QString fontName)
    : m_prn(prn), m_layout(std::move(layout)), m_font(std::move(fontName))
{
}

TTimeLogsReport::~TTimeLogsReport() = default;

// Maps the view's sort number to a layout. Numbers 0 to 6 each have their own layout; any other
// value, 7 included, gives the by-date listing. The labels' leading spaces indent project and
// employee subtotals under the client's.
TTimeLogsLayout TTimeLogsReport::LayoutFor(int sortBy)
{
    const QString client = QStringLiteral("Totals for ");
    const QString project = QStringLiteral("  Totals for ");
    const QString employee = QStringLiteral("    Totals for ");
    // Column orders shared by the project layouts. When employee is not a group, date comes before
    // initials; when it is, initials come first.
    const QVector<L::Column> byProject{L::ProjectCol, L::DateCol, L::InitialsCol, L::DescrCol,
                                       L::HoursCol,   L::RateCol, L::AmountCol,   L::InvoiceCol};
    const QVector<L::Column> byProjectEmployee{L::ProjectCol, L::InitialsCol, L::DateCol,   L::DescrCol,
                                               L::HoursCol,   L::RateCol,     L::AmountCol, L::InvoiceCol};
    switch (sortBy) {
    case 0:
        // By employee and date, with no label column. The employee level takes the label "Totals
        // for " plus the initials; the date level has an empty label, so each day's subtotal shows
        // figures only. Labels go into the description column.
        return {QStringLiteral("TIME LOGS (BY EMPLOYEE/DATE)"), {L::Employee, L::Date}, {client, {}},
                {L::InitialsCol, L::DateCol, L::ClientCol, L::ProjectCol, L::DescrCol, L::HoursCol, L::RateCol,
                 L::AmountCol, L::InvoiceCol},
                false};
    case 1:
        // By client alone: a single labelled level, with the client heading in the label column at
        // the margin.
        return {QStringLiteral("TIME LOGS (BY CLIENT/DATE)"), {L::Client}, {client},
                {L::DateCol, L::InitialsCol, L::ProjectCol, L::DescrCol, L::HoursCol, L::RateCol, L::AmountCol,
                 L::InvoiceCol},
                true};
    case 2:
        return {QStringLiteral("TIME LOGS (BY CLIENT/EMPLOYEE)"), {L::Client, L::Employee}, {client, {}},
                {L::InitialsCol, L::DateCol, L::ProjectCol, L::DescrCol, L::HoursCol, L::RateCol, L::AmountCol,
                 L::InvoiceCol},
                true};
    case 3:
        return {QStringLiteral("TIME LOGS (BY CLIENT/PROJECT)"), {L::Client, L::Job}, {client, {}}, byProject, true};
    case 4:
        return {QStringLiteral("TIME LOGS (BY CLIENT/PROJECT/EMPLOYEE)"),
                {L::Client, L::Job, L::Employee},
                {client, project, {}},
                byProjectEmployee,
                true};
    case 5:
        return {QStringLiteral("TIME LOGS (BY CLIENT/PROJECT/TASK)"),
                {L::Client, L::Job, L::Task},
                {client, project, {}},
                byProject,
                true};
    case 6:
        return {QStringLiteral("TIME LOGS (BY CLIENT/PROJECT/EMPLOYEE/TASK)"),
                {L::Client, L::Job, L::Employee, L::Task},
                {client, project, employee, {}},
                byProjectEmployee,
                true};
    default:
        // By date alone: one level with an empty label, so each day's subtotal shows only its
        // figures, written in the description column.
        return {QStringLiteral("TIME LOGS (BY DATE)"), {L::Date}, {QString()},
                {L::DateCol, L::InitialsCol, L::ClientCol, L::ProjectCol, L::DescrCol, L::HoursCol, L::RateCol,
                 L::AmountCol, L::InvoiceCol},
                false};
    }
}

// Matches DescrText: showDescr counts only when task info is shown.
QString TTimeLogsReport::DescrHeading(bool showTaskInfo, bool showDescr)
{
    if (!showTaskInfo)
        return QStringLiteral("Description");
    return showDescr ? QStringLiteral("Task / Description") : QStringLiteral("Task");
}

// Without task info, the row's own description. With task info but no description, the task name,
// falling back to the description when the row has no task. With both, the task and the
// description on two lines when both exist, otherwise whichever is non-empty. For example, task
// "Design" with description "Mockups" gives "Design\nMockups".
QString TTimeLogsReport::DescrText(const db::Row &row, bool showTaskInfo, bool showDescr)
{
    const QString descr = row.text(QStringLiteral("Descr"));
    if (!showTaskInfo)
        return descr;
    const QString task = row.text(QStringLiteral("TaskDescr"));
    if (!showDescr)
        return task.isEmpty() ? descr : task;
    if (!task.isEmpty() && !descr.isEmpty())
        return task + QLatin1Char('\n') + descr;
    return task.isEmpty() ? descr : task;
}

// Print column of a kind in this layout, counted from 1 as defineColumns numbers them, or 0 when
// the layout lacks the kind; callers test the result as a flag. In byProject, DescrCol sits at
// index 3 and so gives column 4.
int TTimeLogsReport::col(L::Column c) const
{
    const int i = int(m_layout.columns.indexOf(c));
    return i < 0 ? 0 : i + 1;
}

// Position of a level in the grouping, 0 for the outermost, or -1 when the layout does not group
// by it.
int TTimeLogsReport::levelOf(L::Level l) const
{
    return int(m_layout.levels.indexOf(l));
}

// Value whose change starts a new group: the id for client, project, employee and task, and the
// log date for a date level.
QVariant TTimeLogsReport::keyOf(L::Level l, const db::Row &row) const
{
    switch (l) {
    case L::Client: return row.id(QStringLiteral("CltId"));
    case L::Job: return row.id(QStringLiteral("JobId"));
    case L::Employee: return row.id(QStringLiteral("EmpId"));
    case L::Task: return row.id(QStringLiteral("TaskId"));
    case L::Date: return row.date(QStringLiteral("LogDate"));
    }
    return {};
}

// Text used in a level's subtotal label. An employee is named by initials, and a date level has no
// name.
QString TTimeLogsReport::nameOf(L::Level l, const db::Row &row) const
{
    switch (l) {
    case L::Client: return row.text(QStringLiteral("CltName"));
    case L::Job: return row.text(QStringLiteral("JobName"));
    case L::Employee: return row.text(QStringLiteral("Initials"));
    case L::Task: return row.text(QStringLiteral("TaskDescr"));
    case L::Date: return {};
    }
    return {};
}

// Bold at size 8, the same size Build gives the body font.
void TTimeLogsReport::setBold()
{
    m_prn.SetFont(m_font, 8, fsBold);
}

// Creates one print column per layout column, in order, numbered from 1 as col() counts them. The
// first column is placed with SetColumn, taking 20 as its second argument when a label column
// exists and 1 otherwise; later columns are appended with AddColumn.
void TTimeLogsReport::defineColumns(const TTimeLogsOptions &options)
{
    const QString descr = DescrHeading(options.showTaskInfo, options.showDescr);
    int index = 0;
    for (L::Column c : m_layout.columns) {
        ColumnDef d = columnDef(c, descr);
        // The helper decides the date column's width from the default of 10.
        if (c == L::DateCol)
            d.width = m_ph->DateColumnChars(d.width);
        ++index;
        if (index == 1)
            m_ph->SetColumn(1, m_layout.labelColumn ? 20 : 1, d.width, d.align, d.heading1, d.heading2);
        else
            m_ph->AddColumn(index, d.width, d.align, d.heading1, d.heading2);
    }
    // m_lastCol is the last data column, so headings and full-width rules stop there and never
    // cover the label column.
    m_lastCol = index;
    // A label column is numbered after the data columns and set with 1 as its second argument and
    // width 50. Without one, labels and the client heading share the description column.
    if (m_layout.labelColumn) {
        m_labelCol = index + 1;
        m_ph->SetColumn(m_labelCol, 1, 50, 0);
    } else {
        m_labelCol = col(L::DescrCol);
    }
    m_ph->SetHeadingColumns(1, m_lastCol);
}

// Records the whole report in one pass. Only changes between neighbouring rows are detected, so
// rows must already be sorted by the layout's levels. Each call creates a new helper and resets
// the level states and totals.
void TTimeLogsReport::Build(const db::MemTable &rows, const TTimeLogsOptions &options)
{
    m_ph = std::make_unique<TPrintHelper>(&m_prn);
    m_ph->SetLandscapePage();
    m_ph->SetBodyFont(m_font, 8);
    m_ph->SetColumnGap(1);
    m_ph->SetPageHeadings(options.coName.toUpper(), m_font, 12, fsBold, m_layout.title, m_font, 10, fsBold);
    // pageTop becomes the helper's page-top callback; printRow and printTotals also call it
    // directly.
    m_ph->SetPageTop([this] { pageTop(); });
    defineColumns(options);

    // One state per level, each starting with an invalid key, which is how the loop recognises the
    // first row.
    m_levels = QVector<LevelState>(m_layout.levels.size());
    m_firstPage = true;
    m_totalHours = 0;
    m_totalAmount = Money();
    const int depth = int(m_levels.size());

    for (const db::Row &row : rows) {
        // The first row closes nothing: no group is open before it.
        if (depth > 0 && m_levels[0].prevKey.isValid()) {
            for (int level = 0; level < depth; ++level) {
                // At the first level whose key changed, that level and every inner one close,
                // innermost first, while outer levels stay open. With Client, Job, Employee, a new
                // project under the same client closes Employee and then Job, but not Client.
                if (keyOf(m_layout.levels[level], row) != m_levels[level].prevKey) {
                    for (int inner = depth - 1; inner >= level; --inner)
                        closeLevel(inner);
                    break;
                }
            }
        }
        // Every level takes the row's key and name, even when unchanged. A level is closed before
        // this update, so the name its label prints is the one of the group that just ended.
        for (int level = 0; level < depth; ++level) {
            m_levels[level].prevKey = keyOf(m_layout.levels[level], row);
            m_levels[level].name = nameOf(m_layout.levels[level], row);
        }
        printRow(row, options);
    }
    // Only when at least one row was printed: an empty selection, or a layout without levels,
    // prints no totals at all.
    if (depth > 0 && m_levels[0].prevKey.isValid()) {
        for (int inner = depth - 1; inner >= 0; --inner)
            closeLevel(inner);
        // The final totals come from m_totalHours and m_totalAmount, which add each row once, not
        // from the level subtotals.
        printTotals(QStringLiteral("FINAL TOTALS:"), m_totalHours, m_totalAmount, false);
    }
}

// Only the first call skips starting a new page. Clearing printed makes the next row repeat its
// client heading, project, date and initials. Two lines, then two more set in bold, come before
// the column headings and the rule under each heading.
void TTimeLogsReport::pageTop()
{
    if (!m_firstPage)
        m_prn.NewPage();
    for (LevelState &s : m_levels)
        s.printed = false;
    m_prn.NextLine();
    m_prn.NextLine();
    m_prn.SaveCurrentFont();
    setBold();
    m_prn.NextLine();
    m_prn.NextLine();
    m_prn.RestoreCurrentFont();
    m_ph->PrintColumnHeadings();
    m_ph->LineUnderEachColumn(1, m_lastCol, 2);
    m_prn.NextLine();
    m_prn.NextLine();
    m_firstPage = false;
}

// Prints one log: any group headings due, then the first line of each wrapped text beside the
// figures, then the remaining wrapped lines. The row is also added to every open level and to the
// grand total.
void TTimeLogsReport::printRow(const db::Row &row, const TTimeLogsOptions &options)
{
    const int jobLevel = levelOf(L::Job);
    const int empLevel = levelOf(L::Employee);
    const int dateLevel = levelOf(L::Date);
    const int clientLevel = levelOf(L::Client);

    // n is the number of lines the row needs, starting from the description's wrapped line count.
    DescrMemo.SetText(DescrText(row, options.showTaskInfo, options.showDescr));
    int n = DescrMemo.LineCount();
    // Columns printed on every row count for the page test.
    JobNameMemo.Clear();
    CltNameMemo.Clear();
    // The project column fills on every row only when project is not a group. When it is a group,
    // JobNameMemo stays empty except on the group's first row of a page.
    if (col(L::ProjectCol) && jobLevel < 0) {
        JobNameMemo.SetText(row.text(QStringLiteral("JobName")));
        n = std::max(n, JobNameMemo.LineCount());
    }
    if (col(L::ClientCol)) {
        CltNameMemo.SetText(row.text(QStringLiteral("CltName")));
        n = std::max(n, CltNameMemo.LineCount());
    }

    // The block asked for is the row's lines plus four. A new page here also clears the printed
    // flags, so the checks below repeat headings on that page.
    if (m_firstPage || m_ph->NeedNewPageForBlock(n + 4))
        pageTop();

    // The client heading is written once per client and page: bold, in the label column, followed
    // by a blank line.
    if (clientLevel >= 0 && !m_levels[clientLevel].printed) {
        m_prn.SaveCurrentFont();
        setBold();
        m_ph->WriteColumn(m_labelCol, QStringLiteral("Client: ") + row.text(QStringLiteral("CltName")));
        m_prn.NextLine();
        m_prn.NextLine();
        m_prn.RestoreCurrentFont();
        m_levels[clientLevel].printed = true;
    }
    // For a project group, the name goes into the project column on the group's first row of each
    // page, with a blank name shown as NoProject. n grows so the loop at the end prints every
    // wrapped line.
    if (jobLevel >= 0 && !m_levels[jobLevel].printed) {
        const QString name = row.text(QStringLiteral("JobName"));
        JobNameMemo.SetText(name.trimmed().isEmpty() ? NoProject : name);
        n = std::max(n, JobNameMemo.LineCount());
        m_levels[jobLevel].printed = true;
    }
    if (const int c = col(L::ProjectCol); c && JobNameMemo.LineCount() > 0)
        m_ph->WriteColumn(c, JobNameMemo.Line(1));
    if (const int c = col(L::ClientCol); c && CltNameMemo.LineCount() > 0)
        m_ph->WriteColumn(c, CltNameMemo.Line(1));

    // A date or an employee that is a group prints only on that group's first row of each page;
    // otherwise it prints on every row.
    if (dateLevel < 0 || !m_levels[dateLevel].printed) {
        m_ph->WriteDate(col(L::DateCol), row.date(QStringLiteral("LogDate")));
        if (dateLevel >= 0)
            m_levels[dateLevel].printed = true;
    }
    if (empLevel < 0 || !m_levels[empLevel].printed) {
        m_ph->WriteColumn(col(L::InitialsCol), row.text(QStringLiteral("Initials")));
        if (empLevel >= 0)
            m_levels[empLevel].printed = true;
    }

    // Each row in the base currency, as the view shows it: the amounts of
    // a multi-currency company are added up converted, so its rows are
    // printed converted too and every column adds up to its totals.
    const auto converted = [&row](const QString &field, const QString &plain) {
        // The converted column is used only when the row has it and it is not null; otherwise the
        // stored column is read.
        return row.contains(field) && !row.isNull(field) ? field : plain;
    };
    const double hours = row.real(QStringLiteral("NoHoursBilled"));
    const double rate = row.real(converted(QStringLiteral("CvtRateBilled"), QStringLiteral("RateBilled")));
    const Money amount = row.money(converted(QStringLiteral("CvtAmtBilled"), QStringLiteral("AmtBilled")));
    const qint64 invNo = row.integer(QStringLiteral("InvNo"));
    if (DescrMemo.LineCount() > 0)
        m_ph->WriteColumn(col(L::DescrCol), DescrMemo.Line(1));
    // Zero hours and zero rate leave their columns blank, but the amount prints even at zero. An
    // invoice number of 0 prints nothing.
    if (hours != 0)
        m_ph->WriteFigure(col(L::HoursCol), FormatHoursAt(hours, rate, amount, true));
    // The rate the amount was worked out from, as the screens show it.
    if (rate != 0)
        m_ph->WriteColumn(col(L::RateCol), FormatRate(rate));
    m_ph->WriteAmount(col(L::AmountCol), amount);
    if (invNo != 0)
        m_ph->WriteInteger(col(L::InvoiceCol), invNo);
    m_prn.NextLine();

    // A non-hourly task's quantity stays out of the hours, as on the screen.
    const double counted = CountedHours(row.flag(QStringLiteral("NonHourly")), hours);
    // The counted hours and the amount go into every level, so each subtotal covers all rows since
    // that level last closed.
    for (LevelState &s : m_levels) {
        s.hours += counted;
        s.amount += amount;
    }
    m_totalHours += counted;
    m_totalAmount += amount;

    for (int i = 2; i <= n; ++i) {
        m_ph->KeepLineOnPage();
        if (const int c = col(L::ClientCol); c && i <= CltNameMemo.LineCount())
            m_ph->WriteColumn(c, CltNameMemo.Line(i));
        if (const int c = col(L::ProjectCol); c && i <= JobNameMemo.LineCount())
            m_ph->WriteColumn(c, JobNameMemo.Line(i));
        if (i <= DescrMemo.LineCount())
            m_ph->WriteColumn(col(L::DescrCol), QStringLiteral("      ") + DescrMemo.Line(i));
        m_prn.NextLine();
    }
}

// Prints the level's subtotal and resets it for the next group; clearing printed makes that group
// print its heading. The label is the layout's text, then the group name, then a colon: "  Totals
// for " and "Website" give "  Totals for Website:". A level whose label text is empty prints
// figures only. Only client subtotals get the closing rules.
void TTimeLogsReport::closeLevel(int level)
{
    LevelState &s = m_levels[level];
    const L::Level kind = m_layout.levels[level];
    QString label = m_layout.labels.value(level);
    if (!label.isEmpty()) {
        QString name = s.name;
        if (kind == L::Job && name.trimmed().isEmpty())
            name = QLatin1Char('"') + NoProject + QLatin1Char('"');
        label += name + QLatin1Char(':');
    }
    printTotals(label, s.hours, s.amount, kind == L::Client);
    s.printed = false;
    s.hours = 0;
    s.amount = Money();
}

// Measures the label in bold, as it will print, to learn how many lines it takes; an empty label
// counts as one empty line. It asks for those lines plus three and starts a page if needed. Then
// it draws short rules over hours and amount, writes the label with the figures on its last line,
// and advances two lines. Client totals add a rule across all data columns and the label column,
// plus one more line.
void TTimeLogsReport::printTotals(const QString &label, double hours, Money amount, bool clientRules)
{
    m_prn.SaveCurrentFont();
    setBold();
    // A long name takes more lines in the label's column; the figures
    // stand on the last.
    const QStringList lines = label.isEmpty() ? QStringList{QString()} : m_ph->FitToColumn(m_labelCol, label);
    m_prn.RestoreCurrentFont();
    if (m_firstPage || m_ph->NeedNewPage(int(lines.size()) + 3))
        pageTop();
    const int hoursCol = col(L::HoursCol);
    const int amountCol = col(L::AmountCol);
    m_ph->LineAcrossColumns(hoursCol, hoursCol, 2);
    m_ph->LineAcrossColumns(amountCol, amountCol, 2);
    m_prn.NextHalfLine();
    m_prn.SaveCurrentFont();
    setBold();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            m_prn.NextLine();
        if (!lines.at(i).isEmpty())
            m_ph->WriteColumn(m_labelCol, lines.at(i));
    }
    // Zero hours stay blank; the amount prints even when it is zero.
    if (hours != 0)
        m_ph->WriteFigure(hoursCol, FormatHours(hours, true));
    m_ph->WriteAmount(amountCol, amount);
    m_prn.NextLine();
    m_prn.NextLine();
    if (clientRules) {
        m_ph->LineAcrossColumns(1, m_lastCol, 2);
        m_ph->LineAcrossColumns(m_labelCol, m_labelCol, 2);
        m_prn.NextLine();
    }
    m_prn.RestoreCurrentFont();
}
