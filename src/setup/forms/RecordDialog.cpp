#include "setup/forms/RecordDialog.h"

#include "app/forms/Guarded.h"
#include "platform/ui/EditBufferSource.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Messages.h"
#include "setup/SetupTable.h"
#include "setup/forms/SetupFormKit.h"
#include "setup/forms/SetupTableSource.h"

#include <QCloseEvent>
#include <QPushButton>

RecordDialog::RecordDialog(QWidget *parent) : QDialog(parent)
{
}

RecordDialog::~RecordDialog()
{
    // A row that OK did not post is dropped, and its lock released.
    if (m_table && m_table->isEditing())
        m_table->Cancel();
}

void RecordDialog::makeButtons()
{
    OkBtn = setupforms::button(this, QStringLiteral("OkBtn"), QStringLiteral("&OK"));
    OkBtn->setDefault(true);
    CancelBtn = setupforms::button(this, QStringLiteral("CancelBtn"), QStringLiteral("&Cancel"));
    connect(OkBtn, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, guarded([this] { CancelBtnClick(); }));
}

void RecordDialog::bindRow(SetupTable &table)
{
    m_table = &table;
    delete m_source;
    // Typed numbers are read, and refused when they are none, by the field's type.
    m_source = new SetupTableSource(table, this);
    SetDataSourceByTag(this, m_source, 1);
}

void RecordDialog::storeTyped()
{
    if (m_table && m_table->isEditing())
        setupforms::storeTypedTexts(this, m_source, m_table->fields());
}

bool RecordDialog::postRow()
{
    // OK again after a later step failed: the row is stored already.
    if (m_posted && !m_table->isEditing())
        return true;
    storeTyped();
    if (!ui::saveOrRefuse(this, [this] { m_postedId = m_table->Post(); }))
        return false;
    m_posted = true;
    return true;
}

void RecordDialog::OkBtnClick()
{
    // A value the field refused keeps the focus, and nothing is saved.
    if (!ui::commitTyping(this))
        return;
    if (!postRow())
        return;
    m_closing = true;
    accept();
}

void RecordDialog::CancelBtnClick()
{
    storeTyped();
    if (m_table && m_table->isEditing() && m_table->buffer().isModified()
        && !ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    if (m_table)
        m_table->Cancel();
    m_closing = true;
    QDialog::reject();
}

void RecordDialog::reject()
{
    CancelBtnClick();
}

void RecordDialog::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    CancelBtnClick();
}
