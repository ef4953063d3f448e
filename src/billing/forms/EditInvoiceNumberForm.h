#pragma once

#include <QDialog>
#include <memory>

struct SetupContext;
class TSetupDM;
class EditBufferSource;
class QLineEdit;
class QPushButton;

// "Set Invoice Number": edits the last invoice number used, which the next
// posted invoice follows. A company without a numbering row gets one holding
// 0 as soon as the dialog opens.
class TEditInvoiceNumberForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 42500;

    explicit TEditInvoiceNumberForm(const SetupContext &context, QWidget *parent = nullptr);
    ~TEditInvoiceNumberForm() override;

    QLineEdit *NextInvNoEdit;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    void OkBtnClick();
    void CancelBtnClick();

protected:
    // The close box stores nothing.
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Puts the typed number into the row. Nothing is stored when the text
    // is no number, or when the number's successor, the next invoice's
    // number, would be below 1 or past the highest invoice number.
    enum class Typed { Number, NoNumber, BelowZero, TooLarge };
    Typed takeTypedNumber();
    static QString refusalMessage(Typed typed);

    std::unique_ptr<TSetupDM> m_setup;
    EditBufferSource *m_source = nullptr;
    bool m_closing = false;
};
