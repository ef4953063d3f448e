#pragma once

#include "billing/forms/PrintArDialog.h"
#include "platform/print/PrintObject.h"

class QLabel;

// "Clients Statements": statements of account as of an aging date for every
// client with open items, or one client, drawn and previewed on the print
// engine; "&Print" closes the dialog after the preview.
class TPrintArStatementsForm : public TPrintArDialog
{
    Q_OBJECT
public:
    explicit TPrintArStatementsForm(const ArContext &context);

    ui::DateEdit *AgingDateEdit;
    QComboBox *CltIDCombo;
    QPushButton *PrintBtn;
    QLabel *LogoImage;
    QLabel *FontLbl;
    QLabel *BodyFontLbl;
    TPrintObject prn;

    void PrintStatements();
    void ViewBtnClick() override;
};
