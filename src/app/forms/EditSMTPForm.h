#pragma once

#include <QDialog>
#include <functional>

struct TSmtpSettings;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "SMTP EMail Setup": edits the e-mail settings held for the run. The two
// password fields start empty; left empty they keep the stored password.
class TEditSMTPForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34520;

    explicit TEditSMTPForm(TSmtpSettings *settings, QWidget *parent = nullptr);

    // Message boxes, replaceable so that the dialog can be driven in tests.
    std::function<void(const QString &text, const QString &title)> showMessage;
    std::function<bool(const QString &text, const QString &title)> askYesNo;

    void OkBtnClick();
    void reject() override;

private:
    void EMailTypeClick();

    TSmtpSettings *m_settings;
    QRadioButton *m_smtp;
    QRadioButton *m_mapi;
    QLineEdit *m_server;
    QLineEdit *m_port;
    QComboBox *m_authType;
    QLineEdit *m_userId;
    QLineEdit *m_password;
    QLineEdit *m_password2;
    QLineEdit *m_sendersName;
    QLineEdit *m_sendersAddr;
};
