#pragma once

#include "app/ParamsDM.h"
#include "billing/forms/ArViewBase.h"

#include <QDate>
#include "platform/ui/ShownFor.h"

namespace ui {
class DateEdit;
}
class QToolButton;
namespace ui { class RecordSource; }

// "A/R Summary Aging": what each client owes by age at the cutoff date, a
// "TOTAL:" row last; the client rows lead to the Client A/R views and the
// links to the aging reports.
class TViewArSummaryAgingForm : public TArViewBase
{
    Q_OBJECT
public:
    explicit TViewArSummaryAgingForm(const ArContext &context, QWidget *parent = nullptr);
    ~TViewArSummaryAgingForm() override;

    TParamsDM ParamsDM;
    ui::RecordSource *ParamsDS;
    ui::DateEdit *AgingDateEdit;
    QToolButton *CutoffDateBtn;
    QTableView *AgingGrid;
    QLabel *CurrencyLbl;

    QDate CutoffDate() const;
    // Rebuilds the grid for the cutoff date.
    void Rebuild();
    void OpenClientAr();
    void PrintSummaryAging();
    void PrintDetailAging();
    void AdvPanel1AnchorClick(const QString &anchor) override;

protected:
    void shapeForCurrencies() override;
    void rereadKeepingPlace() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ui::ShownFor m_shown;
};
