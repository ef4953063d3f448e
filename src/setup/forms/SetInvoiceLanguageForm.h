#pragma once

#include <QDialog>

class TKVAcctDM;
class TSetupDM;
class QLabel;
class QPushButton;
class QScrollArea;

// "Invoice Language Setup": a picture of an invoice whose blue words are the
// labels of the set being edited; clicking one edits its text. OK stores the
// set as the company's and refreshes the texts invoices print.
class TSetInvoiceLanguageForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34530;

    explicit TSetInvoiceLanguageForm(QWidget *parent = nullptr);

    // Shows the set of `setup` for language `languageNo` (8: user defined)
    // modally; true when it was saved.
    bool ShowLanguage(int languageNo, TSetupDM &setup);

    QScrollArea *InvoiceScrollBox;
    QLabel *HintPanel;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    // The label on the picture for a label name ("InvoiceLbl"), or none.
    QLabel *invoiceLabel(const QString &name) const;
    void InvoiceLblClick(QLabel *label);
    void OkBtnClick();
    void CancelBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void showCaption(QLabel *label);
    // Captions are as long as the user makes them: on each line of the
    // picture, a caption that would run into the value after it moves left
    // up to the item before it, then the values after it move right.
    void arrangeLines();

    TSetupDM *m_setup = nullptr;
    QList<QLabel *> m_labels;
    QWidget *m_picture = nullptr;
};
