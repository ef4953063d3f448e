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
// Settings whose file could not be read at start are told about over the
// dialog as it opens (the person is about to work on what they replace).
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

protected:
    void showEvent(QShowEvent *event) override;

private:
    void EMailTypeClick();
    bool m_toldUnreadable = false;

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
