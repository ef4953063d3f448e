#pragma once

#include "views/forms/DateRangeView.h"

class QTableWidget;
class TEmpTimeDM;

// Every employee's hours and billings per day of the range with a totals
// line each, then the same for the whole company. "Refresh" always rereads
// the time logs; leaving a date edit or picking a date rebuilds only when the
// dates changed since the last build, as the grid can be long. An open recap
// follows a change of the company's currencies at once.
class TEmployeeDayRecapViewForm : public TDateRangeView
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 49000;

    explicit TEmployeeDayRecapViewForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

    QTableWidget *DataGrid;

    TEmpTimeDM *EmpTimeDM() const { return m_dm; }
    // Rereads the time logs for the dates now in the parameters.
    void LoadDayRecap();
    void AdvPanel1AnchorClick(const QString &anchor) override;

protected:
    void reloadForDates() override;
    void reread() override { LoadDayRecap(); }

private:
    void setCell(int row, int col, const QString &text, Qt::Alignment align = Qt::AlignLeft);

    TEmpTimeDM *m_dm;
    QDate m_lastFrom;
    QDate m_lastThru;
};
