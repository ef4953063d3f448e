#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class TKVAcctDM;
class TParamsDM;

// Picks what the projects list prints: open projects only, one client, one
// project. It stays open after a preview so that several lists can be
// printed in turn.
class TPrintJobsListForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 60020;

    explicit TPrintJobsListForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TPrintJobsListForm() override;

    QCheckBox *OpenOnlyCheckBox;
    QComboBox *CltIDCombo;
    QComboBox *JobIDCombo;
    QPushButton *ViewBtn;
    QPushButton *CloseBtn;

    void ViewBtnClick();

private:
    TKVAcctDM &m_kvacct;
    std::unique_ptr<TParamsDM> m_params;
};
