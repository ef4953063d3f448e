/*
 * A modal dialog that writes a grid to an Excel workbook, a CSV file or a text file. The caller
 * registers numeric and amount columns on its TExportDM, then ExecuteExport records the grid's
 * model and visible columns and shows the dialog. Save asks for a file name through runSaveDialog,
 * runs the chosen writer under the shared layout pump (hourglass, progress, Cancel) and reports
 * failures through showError. These two are function members set in the constructor, so they can
 * be replaced before the dialog runs.
 */
#include "print/forms/ExportGridsForm.h"

#include "platform/core/Errors.h"
#include "platform/core/FreedMemory.h"
#include "platform/print/PrintSink.h"
#include "print/forms/ReportLayoutPump.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

TExportGridsForm::TExportGridsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportGridsForm"));
    setWindowTitle(QStringLiteral("Export"));
    setProperty("helpContext", HelpContext);
    setModal(true);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("TypeExportLbl"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    auto *group = new QGroupBox(QStringLiteral(" Type of File to Export "), this);
    group->setObjectName(QStringLiteral("TypeFileGroup"));
    auto *groupLayout = new QVBoxLayout(group);
    m_types = new QButtonGroup(this);
    // The button ids 0, 1 and 2 are what ItemIndex casts back to FileType, so this order must
    // follow ftExcel, ftCsv and ftText.
    const QString items[] = {QStringLiteral("Excel File"), QStringLiteral("\"CSV\" Excel File"),
                             QStringLiteral("Text File")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(items[i], group);
        m_types->addButton(b, i);
        groupLayout->addWidget(b);
    }
    m_types->button(ftExcel)->setChecked(true);

    auto *save = new QPushButton(QStringLiteral("   &Save"), this);
    save->setObjectName(QStringLiteral("SaveBtn"));
    save->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(save, &QPushButton::clicked, this, &TExportGridsForm::SaveBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Returns an empty name when the dialog is cancelled or nothing is selected, and SaveBtnClick
    // then stops.
    runSaveDialog = [this](const TSaveFileRequest &r) {
        QFileDialog d(this, r.title, QString(), r.filter);
        d.setObjectName(QStringLiteral("SaveDialog"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        d.setDefaultSuffix(r.defaultSuffix);
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
    };
    showError = [this](const QString &text) { QMessageBox::critical(this, windowTitle(), text); };
}

void TExportGridsForm::AddNumericColumn(int col)
{
    m_dm.AddNumericColumn(col);
}

void TExportGridsForm::AddAmountColumn(int col, const QString &currencyTemplate, TExportDM::CurrencyNaming naming)
{
    m_dm.AddAmountColumn(col, currencyTemplate, naming);
}

void TExportGridsForm::SetRowCurrencies(std::function<QString(int row)> currencyTemplateOfRow)
{
    m_dm.SetRowCurrencies(std::move(currencyTemplateOfRow));
}

void TExportGridsForm::SetGrid(const TGridExportSource &grid, const QString &title)
{
    m_grid = grid;
    m_title->setText(title);
}

int TExportGridsForm::ExecuteExport(const QTableView *grid, const QString &title)
{
    TGridExportSource s;
    s.model = grid->model();
    const QHeaderView *header = grid->horizontalHeader();
    // Walks the header in visual order, so moved columns are written where the user sees them;
    // hidden ones are skipped, and the widths stay parallel to the columns.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (grid->isColumnHidden(c))
            continue;
        s.columns.append(c);
        s.columnWidths.append(grid->columnWidth(c));
    }
    SetGrid(s, title);
    return ui::execModal(this);
}

int TExportGridsForm::ExecuteExport(const QAbstractItemModel *model, const QString &title)
{
    SetGrid(TGridExportSource::allColumns(model), title);
    return ui::execModal(this);
}

TExportGridsForm::FileType TExportGridsForm::ItemIndex() const
{
    return FileType(m_types->checkedId());
}

void TExportGridsForm::SetItemIndex(FileType type)
{
    // A type without a button (such as ftNone) clears the current choice; exclusivity is lifted
    // briefly because an exclusive group does not let its checked button be unchecked.
    if (QAbstractButton *b = m_types->button(type)) {
        b->setChecked(true);
    } else if (QAbstractButton *checked = m_types->checkedButton()) {
        m_types->setExclusive(false);
        checked->setChecked(false);
        m_types->setExclusive(true);
    }
}

void TExportGridsForm::SaveBtnClick()
{
    TSaveFileRequest r;
    switch (ItemIndex()) {
    case ftExcel:
        r = {QStringLiteral("Save Excel file as..."), QStringLiteral("Excel Files (*.xlsx)"), QStringLiteral("xlsx")};
        break;
    case ftCsv:
        r = {QStringLiteral("Save Excel (CSV) file as..."), QStringLiteral("Excel (CSV) Files (*.csv)"),
             QStringLiteral("csv")};
        break;
    case ftText:
        r = {QStringLiteral("Save Text file as..."), QStringLiteral("Text Files (*.txt)"), QStringLiteral("txt")};
        break;
    // ftNone closes the dialog as accepted without writing anything.
    case ftNone:
        accept();
        return;
    }
    QString fileName = runSaveDialog(r);
    if (fileName.isEmpty())
        return;
    // A name without a suffix gets the type's own: "report" becomes "report.csv".
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + r.defaultSuffix;
    // A long grid takes a while: the hourglass at once, the windows kept
    // painting, and past a moment the progress window with Cancel, as a
    // report's layout has them. Whatever the writing held is given back
    // when it ends.
    TReportLayoutPump &pump = TReportLayoutPump::Shared();
    bool writing = true;
    // The exchange makes every call after the first do nothing, so the explicit calls and the
    // scope guard never end the pump twice.
    const auto ended = [&] {
        if (!std::exchange(writing, false))
            return;
        pump.Ended(this);
        korvel::giveBackFreedMemory();
    };
    const auto endAtLast = qScopeGuard(ended);
    // The total is the model's row count, or 0 when there is no model.
    pump.Started(this, windowTitle(), TReportLayoutPump::Work::Export, m_grid.model ? m_grid.model->rowCount() : 0);
    const GridExportProgress progress = [&pump, this](qint64 done, qint64 total) {
        return pump.Progress(this, done, total);
    };
    // The number of cells the Excel writer reports as cut; only that writer sets it, and a nonzero
    // count brings a warning after the file is saved.
    int cut = 0;
    try {
        if (ItemIndex() == ftExcel)
            cut = m_dm.ExportGridToExcel(fileName, m_grid, progress);
        else if (ItemIndex() == ftCsv)
            WriteGridCsv(m_grid, fileName, &m_dm, progress);
        else
            WriteGridText(m_grid, fileName, progress);
    } catch (const TReportCancelled &) {
        // Nothing was written: the file is as it was.
        ended();
        reject();
        return;
    } catch (const KorvelError &e) {
        ended();
        // The dialog stays open so that the user can pick another place.
        showError(e.message());
        return;
    }
    // The pump is ended before any message, so its progress window is gone first.
    ended();
    if (cut)
        ui::Messages::warning(TExportDM::CutCellsWarning(cut), windowTitle());
    accept();
}
