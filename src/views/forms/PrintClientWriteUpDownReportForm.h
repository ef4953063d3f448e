#pragma once

#include "app/ParamsDM.h"

#include <QDialog>

namespace ui {
class DateEdit;
}
class QPushButton;
class QTableWidget;
class QToolButton;
class TKVAcctDM;
namespace ui { class RecordSource; }

// Picks the range, the clients and the employees of the write-up /
// write-down report and previews it, as often as wanted, until closed.
// Every employee starts selected, no client does.
class TPrintClientWriteUpDownReportForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 61090;

    explicit TPrintClientWriteUpDownReportForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

    TParamsDM ParamsDM;
    ui::RecordSource *ParamsDS;
    ui::DateEdit *FromDateEdit;
    ui::DateEdit *ThruDateEdit;
    QToolButton *FromDateBtn;
    QToolButton *ThruDateBtn;
    QTableWidget *ClientsGrid;
    QTableWidget *SelectedClientsGrid;
    QTableWidget *EmployeesGrid;
    QTableWidget *SelectedEmployeesGrid;
    QPushButton *ClientToSelectedBtn, *AllClientsToSelectedBtn, *ClientFromSelectedBtn, *AllClientsFromSelectedBtn;
    QPushButton *EmployeeToSelectedBtn, *AllEmployeesToSelectedBtn, *EmployeeFromSelectedBtn,
        *AllEmployeesFromSelectedBtn;
    QPushButton *ViewBtn;
    QPushButton *ExitBtn;

    // Adds the source grid's current row unless its id is picked already.
    void AddSelectedClient();
    void AddSelectedEmployee();
    void ViewBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Picker
    {
        QTableWidget *source;
        QTableWidget *selected;
        const RecordSet *rows;
        RecordSet *picks;
        QString idField, nameField, sourceIdField, sourceNameField;
    };
    void toSelected(Picker &p);
    void allToSelected(Picker &p);
    void fromSelected(Picker &p);
    void allFromSelected(Picker &p);
    void addRow(Picker &p, int row);
    void showPicks(Picker &p);
    QWidget *makePicker(Picker &p, const QString &what, const QString &plural, int sourceTag, int selectedTag,
                        QPushButton **to, QPushButton **allTo, QPushButton **from, QPushButton **allFrom);
    ui::DateEdit *addDate(const QString &editName, const QString &btnName, const QString &field, QToolButton **btn);

    TKVAcctDM &m_kvacct;
    Picker m_clients;
    Picker m_employees;
};
