#pragma once

#include "billing/forms/PrintArDialog.h"

// "A/R Detail Aging Report": an aging date and a client (none for all).
class TPrintArDetailAgingForm : public TPrintArDialog
{
    Q_OBJECT
public:
    explicit TPrintArDetailAgingForm(const ArContext &context);

    ui::DateEdit *AgingDateEdit;
    QComboBox *CltIDCombo;

    Q_INVOKABLE void ShowFor(int cltId, QDate agingDate);
    void ViewBtnClick() override;
};
