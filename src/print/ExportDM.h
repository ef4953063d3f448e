#pragma once

#include "platform/core/Formats.h"
#include "print/GridExport.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>

class QAbstractItemModel;

// Writes a grid to an Excel workbook (.xlsx): the heading row, then every
// row; cells of the registered numeric columns that read as numbers become
// numeric cells, everything else stays text. The comma-separated writer
// (GridCsv) reads the grid through the same rules.
class TExportDM
{
public:
    static constexpr int MaxNumericColumns = 128;
    // The most characters a workbook cell holds.
    static constexpr int MaxCellLength = 32767;

    // A zero-based grid (model) column whose cells hold plain numbers
    // (ConvertNumericCell): anything else in it stays a text, never a
    // number guessed from what stands around it. Columns beyond the first
    // 128 are ignored.
    void AddNumericColumn(int col);
    // Whether a column of amounts names its currency in its heading: only
    // when its cells show the template (a screen that shows it where it
    // matters), or always (a screen that shows its amounts bare although
    // they are all in one currency it knows, such as one client's).
    enum class CurrencyNaming { AsShown, Always };
    // The same for a column of amounts shown in `currencyTemplate` (as
    // FormatAmount shows them): a cell is an amount when exactly that
    // template stands around the number, or nothing does; the currency goes
    // into the heading as `naming` says. A blank template takes bare numbers
    // only.
    void AddAmountColumn(int col, const QString &currencyTemplate, CurrencyNaming naming = CurrencyNaming::AsShown);
    // Amounts whose currency goes with their row rather than their column
    // (each client's lines in its own currency, a total in the local one):
    // `currencyTemplateOfRow` gives the template of a model row's amounts,
    // empty for bare numbers. Every amount column then reads each cell by
    // its row's template, and the file gets a column of its own after the
    // last amount column, headed CurrencyHeading, that names the currency
    // of each row holding an amount: one heading could not name them all,
    // and a spreadsheet can filter a column where it could not a heading.
    void SetRowCurrencies(std::function<QString(int row)> currencyTemplateOfRow);
    const QVector<int> &NumericColumns() const { return m_numeric; }
    static QString CurrencyHeading() { return QStringLiteral("Currency"); }

    // A numeric column's cell as a file gets it.
    struct NumericCell
    {
        double value = 0;  // for a workbook; an amount rounded to the currency decimals
        QString plain;     // for a comma-separated file: no grouping, the regional decimal separator
        QString currency;  // the currency the column's heading names, if any
    };
    // False for a cell that is no number, and for a column not registered.
    // `row` is the model row, for amounts whose currency goes with it.
    bool ReadNumericCell(int col, const QString &text, NumericCell *cell, int row = -1) const;

    // The columns of a file made of `gridColumns`: those, with
    // CurrencyColumn after the last amount column when rows carry their
    // currencies.
    static constexpr int CurrencyColumn = -1;
    QVector<int> FileColumns(const QVector<int> &gridColumns) const;
    // One cell of a file, as both writers put it.
    struct FileCell
    {
        QString text;        // the grid's text, or the currency's name in CurrencyColumn
        bool number = false; // a numeric column's cell read as a number (a blank one as 0)
        NumericCell numeric;
    };
    // A model row's cells for FileColumns(...) `fileColumns`.
    QVector<FileCell> FileRow(const QAbstractItemModel &model, int row, const QVector<int> &fileColumns) const;
    // A file column's heading: the grid's, with the one currency its
    // numbers named (`currencies`, NumericHeading).
    static QString FileHeading(const QAbstractItemModel &model, int fileColumn, const QStringList &currencies);
    // Every file column's heading, as FileHeading gives it with the
    // currencies the column's numbers name: found before any row is
    // written, so that a file can be written from its first line on. Reads
    // only the amount columns whose heading may name a currency, each
    // until a cell names it. `progress` is told no step done, now and then.
    QStringList FileHeadings(const QAbstractItemModel &model, const QVector<int> &fileColumns,
                             const GridExportProgress &progress = {}) const;

    // Replaces fileName whole or leaves it as it was; AppError on failure.
    // A cell longer than a workbook cell can hold is cut to MaxCellLength
    // and the rest is exported; returns how many cells were cut. The file
    // gets the permissions of any new file, or keeps those of the file it
    // replaces.
    // The workbook's rows go to its file as they are made (a long grid is
    // never held in memory whole); `progress` is told of them.
    int ExportGridToExcel(const QString &fileName, const TGridExportSource &grid,
                          const GridExportProgress &progress = {}) const;
    // The one warning for an export that had to cut `cutCells` cells.
    static QString CutCellsWarning(int cutCells);

    // The number a numeric column's cell text stands for: digits, the
    // regional group and decimal separators and "-" only, and a valid number
    // once the group separators are gone; an empty or blank text is 0.
    static bool ConvertNumericCell(const QString &text, double *value);
    // The heading of a numeric column whose cells all carry one currency:
    // the heading with that currency after it ("Amount (€)"), so nothing
    // shown is lost when the cells become plain numbers.
    static QString NumericHeading(const QString &heading, const QStringList &currencies);

private:
    // The template of a row's amounts, read once for all its rows.
    const CurrencyTemplate &templateOf(const QString &currencyTemplate) const;

    struct AmountColumn
    {
        CurrencyTemplate currency;
        CurrencyNaming naming = CurrencyNaming::AsShown;
    };
    QVector<int> m_numeric;
    QHash<int, AmountColumn> m_amountColumns;
    std::function<QString(int row)> m_rowCurrency;
    mutable QHash<QString, CurrencyTemplate> m_rowTemplates;
};
