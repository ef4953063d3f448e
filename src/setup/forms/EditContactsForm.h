#pragma once

#include "setup/forms/SetupScreenContext.h"

#include <QDialog>
#include <memory>

class PhoneGridWidget;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class SetupTableSource;

// "Edit Contact": one contact, optionally linked to a client, with its
// additional phones typed in a sheet. OK stores the contact and its phones
// in one transaction; a failure keeps the dialog open with what was typed.
class TEditContactsForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 32050;

    explicit TEditContactsForm(const SetupScreenContext &context, QWidget *parent = nullptr);
    ~TEditContactsForm() override;

    // Both show the dialog modally and return its result. A contact that is
    // gone is reported and the dialog does not open.
    int NewContact();
    int EditContact(qint64 id, const QString &name);

    void OkBtnClick();
    void CancelBtnClick();
    void DateTimeBtnClick();
    void DeletePhoneBtnClick();
    // Every activation starts on "Address / Phones".
    void FormActivate();

    TSetupDM &setupDM() { return *m_setup; }

    QLineEdit *ContactNameEdit;
    QComboBox *ClientCombo;
    QTabWidget *PageControl;
    QWidget *EMailTab;
    QWidget *AddressTab;
    QPlainTextEdit *CommentsMemo;
    PhoneGridWidget *PhoneGrid;
    QPushButton *DeletePhoneBtn;
    QPushButton *DateTimeBtn;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

protected:
    void reject() override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildScreen();
    void showRow();
    int runModal();

    SetupScreenContext m_context;
    std::unique_ptr<TSetupDM> m_setup;
    SetupTableSource *m_source = nullptr;
    qint64 m_postedId = 0;
};
