#pragma once

#include "setup/SetupDM.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QTableView;
namespace db {
class RecordTableModel;
}

// "Projects": every project with its client, budget and billed work, docked
// in the main window, with the links that add, edit and delete projects and
// log time on one.
class TSetupJobsForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 31500;

    TSetupJobsForm(const SetupContext &context, bool multiCurrency, QWidget *parent = nullptr);
    ~TSetupJobsForm() override;
    // Where the currency mode comes from as it stands when an editor opens
    // (the company may change it while the view is open); without one the
    // mode given at construction stays.
    void setMultiCurrencySource(std::function<bool()> source) { m_multiCurrencyNow = std::move(source); }

    QLabel *AdvPanel1;
    QLabel *HTMLabel1;
    QCheckBox *OpenJobsCheckBox;
    QTableView *DataGrid;

    db::RecordTableModel *model() const { return m_model; }
    // The selected row, -1 when the list is empty.
    int currentRow() const;

    void AdvPanel1AnchorClick(const QString &anchor);
    void EditCurrentProject();
    void DeleteCurrentProject();
    void NewProject();
    void LogTime();
    void OpenJobsCheckBoxClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Reads the list again and selects the project `jobId`, else the first.
    void requery(qint64 jobId = 0);

    std::unique_ptr<TSetupDM> m_setup;
    SetupContext m_context;
    std::function<bool()> m_multiCurrencyNow;
    bool m_multiCurrency;
    db::RecordTableModel *m_model;
};
