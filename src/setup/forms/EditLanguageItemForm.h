#pragma once

#include <QDialog>

class TSetupDM;
class QLineEdit;
class QPushButton;

// "Edit Language Item": the printed text of one invoice label in the label
// set being edited (nothing is stored before the set is saved).
class TEditLanguageItemForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 41525;
    static constexpr int CaptionWidth = 32;

    explicit TEditLanguageItemForm(QWidget *parent = nullptr);

    // Shows the dialog modally for the label; false when the set has no
    // such label or the edit was cancelled.
    bool EditLabel(int labelId, TSetupDM &setup);

    QLineEdit *OldValueEdit;
    QLineEdit *NewValueEdit;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    void OkBtnClick();

private:
    TSetupDM *m_setup = nullptr;
    int m_row = -1;
};
