/*
 * Changes the Caption of one row in a TSetupDM's LanguageMem, showing the old caption read-only
 * above an editable copy. EditLabel finds the row by LabelId, remembers the data module and the
 * row, and runs the dialog modally. OK writes the new text into that row before closing, and
 * Cancel writes nothing. LanguageMem changes only through OK after a row was found.
 */
#include "setup/forms/EditLanguageItemForm.h"

#include "platform/ui/ModalRunner.h"
#include "platform/ui/ReadOnlyBox.h"
#include "setup/SetupDM.h"
#include "setup/forms/SetupFormKit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

TEditLanguageItemForm::TEditLanguageItemForm(QWidget *parent) : QDialog(parent)
{
    setupforms::dressDialog(this, QStringLiteral("EditLanguageItemForm"), QStringLiteral("Edit Language Item"),
                            HelpContext);
    OldValueEdit = new QLineEdit(this);
    OldValueEdit->setObjectName(QStringLiteral("OldValueEdit"));
    ui::makeReadOnlyBox(OldValueEdit);
    NewValueEdit = new QLineEdit(this);
    NewValueEdit->setObjectName(QStringLiteral("NewValueEdit"));
    OkBtn = setupforms::button(this, QStringLiteral("OkBtn"), QStringLiteral("&OK"));
    OkBtn->setDefault(true);
    CancelBtn = setupforms::button(this, QStringLiteral("CancelBtn"), QStringLiteral("&Cancel"));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Old Value:"), OldValueEdit);
    form->addRow(QStringLiteral("NewValue:"), NewValueEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    form->addRow(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &TEditLanguageItemForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TEditLanguageItemForm::EditLabel(int labelId, TSetupDM &setup)
{
    // The data module is held only by pointer, so it must outlive the dialog's modal run;
    // OkBtnClick writes through it.
    m_setup = &setup;
    m_row = setup.LanguageMem.locate({QStringLiteral("LabelId")}, {labelId});
    // No row with this LabelId: returns false without showing the dialog.
    if (m_row < 0)
        return false;
    const QString caption = setup.LanguageMem.at(m_row).text(QStringLiteral("Caption"));
    OldValueEdit->setText(caption);
    // Typing stops at the caption's width, so that what is shown is what is
    // stored; a caption stored longer by other means still shows whole.
    NewValueEdit->setMaxLength(std::max(CaptionWidth, int(caption.size())));
    // A caption of CaptionWidth + 5 characters gets a limit of CaptionWidth + 5, so the copy below
    // is not cut short.
    NewValueEdit->setText(caption);
    // The new value is what is edited here.
    NewValueEdit->selectAll();
    NewValueEdit->setFocus();
    return ui::execModal(this) == QDialog::Accepted;
}

void TEditLanguageItemForm::OkBtnClick()
{
    // OK on a dialog that EditLabel never set up, or whose row was not found, closes without
    // writing anything.
    if (m_setup && m_row >= 0)
        m_setup->LanguageMem.setValue(m_row, QStringLiteral("Caption"), NewValueEdit->text());
    accept();
}
