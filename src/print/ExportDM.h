#pragma once

#include "platform/core/Formats.h"
#include "print/GridExport.h"

#include <QHash>
#include <QString>
#include <QVector>

// Writes a grid to an Excel workbook (.xlsx): the heading row, then every
// row; cells of the registered numeric columns that read as numbers become
// numeric cells, everything else stays text.
class TExportDM
{
public:
    static constexpr int MaxNumericColumns = 128;
    // The most characters a workbook cell holds.
    static constexpr int MaxCellLength = 32767;

    // A zero-based grid (model) column whose cells hold numbers; columns
    // beyond the first 128 are ignored.
    void AddNumericColumn(int col);
    // The same for a column of amounts shown in `currencyTemplate` (as
    // FormatAmount shows them): a cell is an amount when exactly that
    // template stands around the number, or nothing does; the currency goes
    // into the heading. A blank template takes bare numbers only.
    void AddAmountColumn(int col, const QString &currencyTemplate);
    const QVector<int> &NumericColumns() const { return m_numeric; }

    // A numeric column's cell as a file gets it.
    struct NumericCell
    {
        double value = 0;  // for a workbook; an amount rounded to the currency decimals
        QString plain;     // for a comma-separated file: no grouping, the regional decimal separator
        QString currency;  // what stood around the number, trimmed
    };
    // False for a cell that is no number, and for a column not registered.
    bool ReadNumericCell(int col, const QString &text, NumericCell *cell) const;

    // Replaces fileName whole or leaves it as it was; AppError on failure.
    // A cell longer than a workbook cell can hold is cut to MaxCellLength
    // and the rest is exported; returns how many cells were cut. The file
    // gets the permissions of any new file, or keeps those of the file it
    // replaces.
    int ExportGridToExcel(const QString &fileName, const TGridExportSource &grid) const;
    // The one warning for an export that had to cut `cutCells` cells.
    static QString CutCellsWarning(int cutCells);

    // The number a numeric column's cell text stands for: digits, the
    // regional group and decimal separators and "-" only, and a valid number
    // once the group separators are gone; an empty or blank text is 0.
    static bool ConvertNumericCell(const QString &text, double *value);
    // The same for a cell that may show its number inside a currency's
    // template ("828.00 €", "$1,500.00", "EUR -12.00"): what stands around
    // the number is set aside when it is a currency sign, or words kept
    // apart from the number by a blank ("12a" or "(5.00)" stay no number).
    // `plain` gets the number without grouping ("1500.00", the regional
    // decimal separator), `decoration` what was set aside, trimmed.
    static bool NumericCellValue(const QString &text, double *value, QString *plain = nullptr,
                                 QString *decoration = nullptr);
    // The heading of a numeric column whose cells all carry one decoration:
    // the heading with that decoration after it ("Amount (€)"), so nothing
    // shown is lost when the cells become plain numbers.
    static QString NumericHeading(const QString &heading, const QStringList &decorations);

private:
    QVector<int> m_numeric;
    QHash<int, CurrencyTemplate> m_amountColumns;
};
