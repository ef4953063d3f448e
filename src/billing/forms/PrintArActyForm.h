#pragma once

#include "billing/forms/PrintArDialog.h"

// "A/R Activity": a client (none for all) and a date range.
class TPrintArActyForm : public TPrintArDialog
{
    Q_OBJECT
public:
    explicit TPrintArActyForm(const ArContext &context);

    QComboBox *CltIDCombo;
    ui::DateEdit *FromDateEdit;
    ui::DateEdit *ThruDateEdit;

    Q_INVOKABLE void ShowFor(int cltId, QDate fromDate, QDate thruDate);
    void ViewBtnClick() override;
};
