#pragma once

#include "print/ExportDM.h"

#include <QDialog>
#include <functional>

class QAbstractItemModel;
class QButtonGroup;
class QLabel;
class QTableView;

// What the save dialog is asked for.
struct TSaveFileRequest
{
    QString title;
    QString filter;       // Qt notation: "Excel Files (*.xlsx)"
    QString defaultSuffix; // without the dot
};

// "Export": writes a view's grid to an Excel workbook, a comma-separated
// file or a text file the user names.
class TExportGridsForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 40550;
    enum FileType { ftNone = -1, ftExcel = 0, ftCsv = 1, ftText = 2 };

    explicit TExportGridsForm(QWidget *parent = nullptr);

    // A zero-based model column whose cells go into a workbook as numbers.
    void AddNumericColumn(int col);
    // A column of amounts in one currency template (TExportDM::AddAmountColumn).
    void AddAmountColumn(int col, const QString &currencyTemplate,
                         TExportDM::CurrencyNaming naming = TExportDM::CurrencyNaming::AsShown);
    // Amounts in their row's currency (TExportDM::SetRowCurrencies).
    void SetRowCurrencies(std::function<QString(int row)> currencyTemplateOfRow);
    // Shows the dialog modally for the grid: the columns the view shows, in
    // its order and widths. The model form exports every column.
    int ExecuteExport(const QTableView *grid, const QString &title);
    int ExecuteExport(const QAbstractItemModel *model, const QString &title);
    // The same without showing the dialog (ExecuteExport's first step).
    void SetGrid(const TGridExportSource &grid, const QString &title);

    FileType ItemIndex() const;
    void SetItemIndex(FileType type);

    // The save dialog and the error box, replaceable so that tests never
    // open a modal window. An empty name means the user cancelled.
    std::function<QString(const TSaveFileRequest &request)> runSaveDialog;
    std::function<void(const QString &text)> showError;

    void SaveBtnClick();

    const TExportDM &ExportDM() const { return m_dm; }

private:
    TExportDM m_dm;
    TGridExportSource m_grid;
    QLabel *m_title;
    QButtonGroup *m_types;
};
