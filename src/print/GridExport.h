#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QAbstractItemModel;
class TExportDM;

// What a grid shows, for writing it to a file: its model, the columns the
// view shows in the order it shows them (hidden ones left out) and, when
// known, their widths in pixels.
struct TGridExportSource
{
    const QAbstractItemModel *model = nullptr;
    QVector<int> columns;
    QVector<int> columnWidths; // parallel to `columns`; empty when unknown

    // Every column of the model, in model order.
    static TGridExportSource allColumns(const QAbstractItemModel *model);
};

// The heading of a column as a plain text.
QString GridHeadingText(const QAbstractItemModel &model, int column);
// A cell as a plain text: the model's own plain text where it offers one,
// otherwise the display text with any markup removed (line breaks kept).
// Neither holds a NUL: every export drops it.
QString GridCellText(const QAbstractItemModel &model, int row, int column);
// Rich text reduced to its plain text, <br> and paragraphs as line breaks.
QString StripHtml(const QString &html);

// One comma-separated field: quoted when it holds the separator, a quote or
// a line break, inner quotes doubled.
QString CsvField(const QString &text, QChar separator = QLatin1Char(','));
// A text as a spreadsheet must show it: one it would take for a formula
// ("=", "+", "-", "@", a tab or a carriage return first, such as
// =HYPERLINK(...)) gets a leading apostrophe, unless it is simply a number
// ("-12.50").
QString CsvSafeText(const QString &text);
// Told now and then, while a grid is written, how far it has come: `done`
// of `total` steps. False stops the writing: TReportCancelled is thrown,
// and the file is left as it was (none, or the one it was to replace).
using GridExportProgress = std::function<bool(qint64 done, qint64 total)>;

// The heading row and every row, CRLF after each record, in the columns a
// workbook of `numbers` gets (TExportDM::FileColumns). Cells of the numeric
// columns registered in `numbers` that read as numbers, in their currency's
// template or not, are written as plain numbers (TExportDM::ReadNumericCell),
// the currency after the column's heading or in a column of its own; every
// other text goes through CsvSafeText.
QString GridCsv(const TGridExportSource &source, QChar separator = QLatin1Char(','),
                const TExportDM *numbers = nullptr);
// The grid as plain text: each column padded with blanks to its longest line
// plus one, aligned as the grid aligns it; the further lines of a multi-line
// cell go on the following lines. Tabs and other control characters in a
// cell become blanks, so the columns stay lined up.
QString GridText(const TGridExportSource &source);

// Write the file whole or not at all; AppError with the reason on failure.
// The file is written as it is made, a few rows at a time: a long grid is
// never held in memory as one text.
void WriteGridCsv(const TGridExportSource &source, const QString &fileName, const TExportDM *numbers = nullptr,
                  const GridExportProgress &progress = {});
void WriteGridText(const TGridExportSource &source, const QString &fileName,
                   const GridExportProgress &progress = {});
