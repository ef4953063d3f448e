#pragma once

#include "billing/forms/PrintArDialog.h"

// "A/R Summary Aging Report": an aging date.
class TPrintArSummaryAgingForm : public TPrintArDialog
{
    Q_OBJECT
public:
    explicit TPrintArSummaryAgingForm(const ArContext &context);

    ui::DateEdit *AgingDateEdit;

    Q_INVOKABLE void ShowFor(QDate agingDate);
    void ViewBtnClick() override;
};
