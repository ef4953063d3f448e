/*
 * Shows and edits one TSmtpSettings object in place: the constructor builds the widgets and loads
 * the current values into them, and only OK writes values back, marking the settings as changed by
 * the user. The SMTP radio button decides which fields can be edited. The first showing may warn
 * once that the settings file could not be read, and every way of cancelling asks first. All
 * prompts go through the two replaceable function members, so each one can be answered without a
 * screen.
 */
#include "app/forms/EditSMTPForm.h"

#include "app/SmtpSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Sets the object name and returns the same widget, so a widget can be made, named and stored in
// one expression.
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

TEditSMTPForm::TEditSMTPForm(TSmtpSettings *settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("EditSMTPForm"));
    setWindowTitle(QStringLiteral("SMTP EMail Setup"));
    setProperty("helpContext", HelpContext);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);

    // These are the default message boxes. A test may replace either one after construction,
    // because they are looked up only when a prompt is due.
    showMessage = [this](const QString &text, const QString &title) {
        QMessageBox::warning(this, title, text, QMessageBox::Ok);
    };
    askYesNo = [this](const QString &text, const QString &title) {
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };

    auto *group = named(new QGroupBox(QStringLiteral(" EMail Type "), this), "EMailTypeRadioGroup");
    m_smtp = named(new QRadioButton(QStringLiteral("SMTP"), group), "SmtpRadioBtn");
    m_mapi = named(new QRadioButton(QStringLiteral("Mapi"), group), "MapiRadioBtn");
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_smtp);
    groupLayout->addWidget(m_mapi);

    m_server = named(new QLineEdit(this), "ServerAddrEdit");
    m_port = named(new QLineEdit(this), "PortEdit");
    m_authType = named(new QComboBox(this), "AuthTypeComboBox");
    m_authType->addItems({QStringLiteral("None"), QStringLiteral("Simple Login")});
    m_userId = named(new QLineEdit(this), "UserIdEdit");
    m_password = named(new QLineEdit(this), "PasswordEdit");
    m_password2 = named(new QLineEdit(this), "Password2Edit");
    m_password->setEchoMode(QLineEdit::Password);
    m_password2->setEchoMode(QLineEdit::Password);
    m_sendersName = named(new QLineEdit(this), "SendersNameEdit");
    m_sendersAddr = named(new QLineEdit(this), "SendersEMailAddrEdit");

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Outgoing Mail Server (SMTP):"), m_server);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Authenication Type:"), m_authType);
    form->addRow(QStringLiteral("Account Name:"), m_userId);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QStringLiteral("Re-enter Password:"), m_password2);
    form->addRow(QStringLiteral("Sender's Name:"), m_sendersName);
    form->addRow(QStringLiteral("Sender's EMail Address:"), m_sendersAddr);

    auto *ok = named(new QPushButton(QStringLiteral("&OK"), this), "OkBtn");
    auto *cancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "CancelBtn");
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(form);
    layout->addLayout(buttons);

    (m_settings->EMailType == 1 ? m_smtp : m_mapi)->setChecked(true);
    m_server->setText(m_settings->ServerAddr);
    m_port->setText(QString::number(m_settings->Port));
    // An AuthType outside 0..1 is clamped, so a stored 5 shows Simple Login and -1 shows None, and
    // the combo box always has a choice.
    m_authType->setCurrentIndex(qBound(0, m_settings->AuthType, 1));
    m_userId->setText(m_settings->UserId);
    m_sendersName->setText(m_settings->SendersName);
    m_sendersAddr->setText(m_settings->SendersEMailAddr);
    // This runs once by hand before the toggled signal is connected, so the fields start enabled
    // or disabled to match the stored type. EMailType 1 is SMTP, and any other value is Mapi.
    EMailTypeClick();

    connect(m_smtp, &QRadioButton::toggled, this, &TEditSMTPForm::EMailTypeClick);
    connect(ok, &QPushButton::clicked, this, &TEditSMTPForm::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TEditSMTPForm::reject);
}

void TEditSMTPForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The warning is given at most once per dialog. It appears only when the file was unreadable
    // and only while the user has not yet saved settings over it.
    if (m_toldUnreadable || !m_settings->fileUnreadable() || m_settings->ChangedByUser)
        return;
    m_toldUnreadable = true;
    // Over the dialog once it is on the screen, not before it.
    QTimer::singleShot(0, this, [this] { showMessage(m_settings->loadWarning(), QStringLiteral("SMTP Setup")); });
}

void TEditSMTPForm::EMailTypeClick()
{
    const bool on = m_smtp->isChecked();
    // Under Mapi every field below the radio buttons is greyed out but keeps its text, and OK
    // still saves that text.
    for (QWidget *w : std::initializer_list<QWidget *>{m_server, m_port, m_authType, m_userId, m_password,
                                                       m_password2, m_sendersName, m_sendersAddr})
        w->setEnabled(on);
}

void TEditSMTPForm::OkBtnClick()
{
    const bool smtp = m_smtp->isChecked();
    bool portOk = false;
    // The text is trimmed first, so " 587 " parses as 587. An empty or non-numeric port such as
    // "58a" leaves portOk false.
    const int port = m_port->text().trimmed().toInt(&portOk);
    const QString title = QStringLiteral("SMTP Setup");
    // Both password fields left empty keep the stored password.
    const bool keepPassword = m_password->text().isEmpty() && m_password2->text().isEmpty();
    // The port and password checks apply only to SMTP; under Mapi, OK never refuses.
    if (smtp) {
        if (!portOk) {
            showMessage(QStringLiteral("The Port should be numbers only."), title);
            m_port->setFocus();
            return;
        }
        if (m_password->text() != m_password2->text()) {
            showMessage(QStringLiteral("The Passwords entered are not the same."), title);
            m_password->setFocus();
            return;
        }
    }
    m_settings->EMailType = smtp ? 1 : 2;
    m_settings->ServerAddr = m_server->text();
    // Mapi stores port 25 whatever the field holds.
    m_settings->Port = smtp ? port : 25;
    m_settings->AuthType = m_authType->currentIndex();
    m_settings->UserId = m_userId->text();
    // The stored password is replaced only when a new one was typed.
    if (!keepPassword)
        m_settings->Password = m_password->text();
    m_settings->SendersName = m_sendersName->text();
    m_settings->SendersEMailAddr = m_sendersAddr->text();
    m_settings->ChangedByUser = true;
    accept();
}

void TEditSMTPForm::reject()
{
    // Cancel, Esc and the close box all come here. Answering No leaves the dialog open with its
    // edits.
    if (askYesNo(QStringLiteral("Discard Changes?"), QStringLiteral("Confirm")))
        QDialog::reject();
}
