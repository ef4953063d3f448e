#pragma once

#include "app/ParamsDM.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class TKVAcctDM;
namespace ui { class RecordSource; }

// Picks the client and, optionally, one project of the budget against
// actual report and previews it, as often as wanted, until closed.
class TPrintJobsBudgetVsActualForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 60030;

    explicit TPrintJobsBudgetVsActualForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

    TParamsDM ParamsDM;
    ui::RecordSource *ParamsDS;
    QComboBox *CltIDCombo;
    QComboBox *JobIDCombo;
    QCheckBox *OpenJobsCheckBox;
    QPushButton *ViewBtn;
    QPushButton *ExitBtn;

    void suitempCltIDComboExit();
    void suitempOpenJobsCheckBoxClick();
    void ViewBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the projects that pass: open ones only when openOnly, those of
    // cltId only when it is set.
    void filterJobs(bool openOnly, std::optional<int> cltId);

    TKVAcctDM &m_kvacct;
};
