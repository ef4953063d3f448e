#pragma once

#include "setup/forms/PhonesEditorForm.h"

class PhoneGridWidget;
class QComboBox;
class QLineEdit;

// "Edit Contact": one contact, optionally linked to a client, with its
// additional phones typed in a sheet. OK stores the contact and its phones
// in one transaction; a failure keeps the dialog open with what was typed.
class TEditContactsForm : public TPhonesEditorForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 32050;

    explicit TEditContactsForm(const SetupScreenContext &context, QWidget *parent = nullptr);

    // Both show the dialog modally and return its result. A contact that is
    // gone is reported and the dialog does not open.
    int NewContact();
    int EditContact(qint64 id, const QString &name);

    void OkBtnClick() override;
    void DeletePhoneBtnClick() override;

    QLineEdit *ContactNameEdit;
    QComboBox *ClientCombo;
    QWidget *EMailTab;
    PhoneGridWidget *PhoneGrid;

protected:
    bool phonesChanged() const override;

private:
    void buildScreen();
    void showRow();
};
