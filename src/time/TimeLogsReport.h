#pragma once

#include "platform/core/Money.h"
#include "platform/db/MemTable.h"
#include "platform/print/PrintTypes.h"

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class TPrintObject;
class TPrintHelper;

// A hidden multi-line text box of a fixed width in 11-pixel Arial: the text
// put into it is broken into lines as the box would wrap it, and the number
// of lines decides how many printed lines a row takes.
class TTextBox
{
public:
    explicit TTextBox(double widthPx) : m_width(widthPx) {}
    void SetText(const QString &text);
    void Clear() { m_lines.clear(); }
    int LineCount() const { return int(m_lines.size()); }
    // Line i counted from 1; empty past the end.
    QString Line(int i) const { return m_lines.value(i - 1); }

private:
    double m_width;
    QStringList m_lines;
};

// What tells one time-log listing from another: its title, its group
// levels (outer first) with the text that starts each subtotal label, and
// its columns.
struct TTimeLogsLayout
{
    enum Level { Client, Job, Employee, Task, Date };
    enum Column { ProjectCol, InitialsCol, DateCol, DescrCol, HoursCol, RateCol, AmountCol, InvoiceCol, ClientCol };

    QString title;
    QVector<Level> levels;
    QStringList labels;        // per level; empty: the subtotal shows only its numbers
    QVector<Column> columns;   // left to right
    bool labelColumn = true;   // a wide column at the margin for the client heading and labels
};

// Options of the Time Logs view the listing follows.
struct TTimeLogsOptions
{
    QString coName;
    bool showTaskInfo = true;
    bool showDescr = true;
};

// Lays a time-log listing out on the print engine from the rows of a
// time-log selection, in the order they come: columns, group headings,
// subtotals per group and final totals. It selects and sorts nothing.
class TTimeLogsReport
{
public:
    TTimeLogsReport(TPrintObject &prn, TTimeLogsLayout layout, QString fontName = QStringLiteral("Arial"));
    ~TTimeLogsReport();

    // Records the whole report; the caller then ends it (the preview).
    void Build(const db::MemTable &rows, const TTimeLogsOptions &options);

    // The listing of each sort order of the Time Logs view (0 .. 7).
    static TTimeLogsLayout LayoutFor(int sortBy);
    // The description heading for the view's options.
    static QString DescrHeading(bool showTaskInfo, bool showDescr);
    // The text a row shows as its description for those options.
    static QString DescrText(const db::Row &row, bool showTaskInfo, bool showDescr);

    TTextBox DescrMemo{269};
    TTextBox JobNameMemo{133};
    TTextBox CltNameMemo{133};

private:
    struct LevelState
    {
        QVariant prevKey;  // invalid until the first row
        QString name;
        bool printed = false;
        double hours = 0;
        Money amount;
    };

    int col(TTimeLogsLayout::Column c) const;
    int levelOf(TTimeLogsLayout::Level l) const;
    QVariant keyOf(TTimeLogsLayout::Level l, const db::Row &row) const;
    QString nameOf(TTimeLogsLayout::Level l, const db::Row &row) const;
    void defineColumns(const TTimeLogsOptions &options);
    void pageTop();
    void printRow(const db::Row &row, const TTimeLogsOptions &options);
    void closeLevel(int level);
    void printTotals(const QString &label, double hours, Money amount, bool clientRules);
    void setBold();

    TPrintObject &m_prn;
    TTimeLogsLayout m_layout;
    QString m_font;
    std::unique_ptr<TPrintHelper> m_ph;
    QVector<LevelState> m_levels;
    bool m_firstPage = true;
    double m_totalHours = 0;
    Money m_totalAmount;
    int m_lastCol = 0;   // the last heading column
    int m_labelCol = 0;
};
