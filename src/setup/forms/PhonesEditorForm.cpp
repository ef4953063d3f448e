/*
 * A base dialog for editing one row of a setup table together with its phones. It works on its own
 * TSetupDM built from the screen context, and m_table picks which of that module's tables holds
 * the row. Subclasses build the pages and create DeletePhoneBtn, and they call
 * makeCommentsControls and makeOkCancel before connectButtons. They also set m_source, which
 * Cancel and the Date/Time stamp go through.
 */
#include "setup/forms/PhonesEditorForm.h"

#include "app/forms/Guarded.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/SetupDM.h"
#include "setup/forms/EditorUtils.h"
#include "setup/forms/SetupTableSource.h"

#include <QDateTime>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using setupforms::boundEdit;

TPhonesEditorForm::TPhonesEditorForm(const SetupScreenContext &context, SetupTable TSetupDM::*table,
                                     QWidget *parent)
    : QDialog(parent), m_context(context), m_setup(std::make_unique<TSetupDM>(context.setup)), m_table(table)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
}

TPhonesEditorForm::~TPhonesEditorForm()
{
    // Cancelling here drops a row that was never posted, however the dialog ends.
    if (table().isEditing())
        table().Cancel();
}

void TPhonesEditorForm::addAddressRows(QFormLayout *address, QWidget *tab)
{
    // These are the fields Addr1 to Addr5; only the first line carries the "Address:" label.
    for (int i = 1; i <= 5; ++i)
        address->addRow(i == 1 ? QStringLiteral("Address:") : QString(),
                        boundEdit(tab, table(), QStringLiteral("Addr%1").arg(i)));
    address->addRow(QStringLiteral("Main Phone:"), boundEdit(tab, table(), QStringLiteral("PhoneNo")));
    address->addRow(QStringLiteral("FAX No.:"), boundEdit(tab, table(), QStringLiteral("FaxNo")));
}

void TPhonesEditorForm::makeCommentsControls(QWidget *parent)
{
    DateTimeBtn = new QPushButton(QStringLiteral("Date/&Time"), parent);
    DateTimeBtn->setObjectName(QStringLiteral("DateTimeBtn"));
    // Not auto-default, so Enter goes to OK, the default button, rather than stamping the
    // comments.
    DateTimeBtn->setAutoDefault(false);
    CommentsMemo = setupforms::boundMemo(parent, QStringLiteral("Comments"), QStringLiteral("CommentsMemo"));
}

void TPhonesEditorForm::makeOkCancel()
{
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
}

void TPhonesEditorForm::connectButtons()
{
    // All four buttons must exist before this call; DeletePhoneBtn is made by the subclass.
    connect(OkBtn, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, guarded([this] { CancelBtnClick(); }));
    connect(DateTimeBtn, &QPushButton::clicked, this, guarded([this] { DateTimeBtnClick(); }));
    connect(DeletePhoneBtn, &QPushButton::clicked, this, guarded([this] { DeletePhoneBtnClick(); }));
}

int TPhonesEditorForm::runModal()
{
    FormActivate();
    // FormActivate runs here and again in showEvent, so each opening starts on the address page.
    return ui::execModal(this);
}

void TPhonesEditorForm::FormActivate()
{
    PageControl->setCurrentWidget(AddressTab);
}

void TPhonesEditorForm::CancelBtnClick()
{
    SetupTable &rows = table();
    // Text still being typed is taken into the row first, so it counts toward the changes tested
    // next.
    if (rows.isEditing())
        m_source->takeTypedText(this);
    // Only a row in edit can hold buffer changes; phone changes count either way.
    const bool changed = (rows.isEditing() && rows.buffer().isModified()) || phonesChanged();
    // The question defaults to No, and No leaves the dialog and the row as they were.
    if (changed && !ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    rows.Cancel();
    // The phones typed in this session are dropped with the row.
    m_setup->PhonesMem.clear();
    QDialog::reject();
}

void TPhonesEditorForm::reject()
{
    // Esc and the close box go the way of the Cancel button.
    guarded([this] { CancelBtnClick(); })();
}

void TPhonesEditorForm::DateTimeBtnClick()
{
    // With no row in edit there is nothing to stamp, so the click does nothing.
    if (!table().isEditing())
        return;
    const QString comments = table().buffer().text(QStringLiteral("Comments"));
    // The stamped text is written through the source, so the memo bound to Comments shows it.
    m_source->setValue(QStringLiteral("Comments"), setupforms::withDateTimeStamp(comments, QDateTime::currentDateTime()));
    CommentsMemo->setFocus();
    // The cursor goes after the stamp, ready for the note.
    CommentsMemo->moveCursor(QTextCursor::End);
}

void TPhonesEditorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TPhonesEditorForm::keyPressEvent(QKeyEvent *event)
{
    // A key that enterAsTab handled is not passed on to QDialog, where Enter would press the
    // default OK button.
    if (setupforms::enterAsTab(m_context.enterAsTab, event))
        return;
    QDialog::keyPressEvent(event);
}
