#pragma once

#include <QDate>
#include <QWidget>

class QDateEdit;
class QLabel;
class QTableWidget;
class QToolButton;
class TEmpTimeDM;
class TKVAcctDM;
class TParamsDM;

// Every employee's hours and billings per day of the range with a totals
// line each, then the same for the whole company. Rebuilt only when the
// dates changed since the last build.
class TEmployeeDayRecapViewForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 49000;

    explicit TEmployeeDayRecapViewForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

    QLabel *AdvPanel1;
    QLabel *HTMLabel1;
    QDateEdit *FromDateEdit;
    QToolButton *FromDateBtn;
    QDateEdit *ThruDateEdit;
    QToolButton *ThruDateBtn;
    QTableWidget *DataGrid;

    TEmpTimeDM *EmpTimeDM() const { return m_dm; }
    void LoadDayRecap();
    void AdvPanel1AnchorClick(const QString &anchor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void datesToParams();
    void setCell(int row, int col, const QString &text, Qt::Alignment align = Qt::AlignLeft);

    TKVAcctDM &m_kvacct;
    TEmpTimeDM *m_dm;
    TParamsDM *m_params;
    QDate m_lastFrom;
    QDate m_lastThru;
};
