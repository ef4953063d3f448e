#pragma once

#include <QDialog>
#include <QVector>

class QRadioButton;
class QPushButton;
class KVAcctSettings;

// "Home View": which view the main window opens at start, by its code 1 to 8.
class TSelectHomeViewForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34510;
    explicit TSelectHomeViewForm(KVAcctSettings &settings, QWidget *parent = nullptr);

    QRadioButton *TimeLogsRadio;
    QRadioButton *InvoicesRadio;
    QRadioButton *CheckbookRadio;
    QRadioButton *ClientHomeRadio;
    QRadioButton *ClientRecapRadio;
    QRadioButton *ClientArRadio;
    QRadioButton *EmployeeRecapRadio;
    QRadioButton *ProjectsRadio;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    void OkBtnClick();

private:
    KVAcctSettings &m_settings;
};
