/*
 * The shared modal editor of one people row. It owns its own TSetupDM and picks its table with the
 * selector the subclass passes. runNew and runEdit put a row into append or edit, bind the tagged
 * controls, call rowLoaded and run the dialog modally. OK commits what was typed, calls
 * beforePost, posts and records the key. Cancel, Esc and the close box all go through
 * CancelBtnClick, which may ask before discarding. m_closing lets closeEvent tell the editor's own
 * finish from a close in the title bar.
 */
#include "setup/forms/PeopleEditForm.h"

#include "app/KVAcctDM.h"
#include "app/forms/Guarded.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/SetupDM.h"
#include "setup/forms/SetupRowSource.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

PeopleEditForm::PeopleEditForm(TKVAcctDM &kvacct, SetupTable *(*table)(TSetupDM &), QWidget *parent)
    : QDialog(parent), m_kvacct(kvacct), m_setup(std::make_unique<TSetupDM>(kvacct)), m_table(table(*m_setup))
{
    // A fixed-size dialog whose title bar offers only the close box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    // Inactive rows are edited too.
    m_table->setFiltered(false);
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OkBtn, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, guarded([this] { CancelBtnClick(); }));
}

PeopleEditForm::~PeopleEditForm()
{
    // An edit that OK did not post is dropped, and its lock released.
    if (m_table->isEditing())
        m_table->Cancel();
}

QLineEdit *PeopleEditForm::fieldEdit(const QString &field)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(field + QStringLiteral("Edit"));
    ui::setTag(edit, 1);
    ui::setDataField(edit, field);
    return edit;
}

QPlainTextEdit *PeopleEditForm::memo(const QString &field, const QString &objectName)
{
    auto *m = new ui::MemoEdit(this);
    m->setObjectName(objectName);
    ui::setTag(m, 1);
    ui::setDataField(m, field);
    return m;
}

QComboBox *PeopleEditForm::currencyChoice(const QString &field)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("CurrencyComboBox"));
    // Items come from CurrencyTbl, showing Descr and carrying ID; none is selected until the
    // binding sets the value.
    for (const Record &c : m_setup->CurrencyTbl.rows())
        combo->addItem(c.text(QStringLiteral("Descr")), QVariant(qlonglong(c.integer(QStringLiteral("ID")))));
    combo->setCurrentIndex(-1);
    ui::setTag(combo, 1);
    ui::setDataField(combo, field);
    return combo;
}

void PeopleEditForm::addButtons(QGridLayout *grid, int row, int columns)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    // The stretch pushes OK and Cancel to the right across the given number of columns.
    grid->addLayout(buttons, row, 0, 1, columns);
}

void PeopleEditForm::bind()
{
    // A new bind replaces any earlier source; the source is parented to the form.
    delete m_source;
    m_source = new SetupRowSource(*m_table, this);
    // Attaches every tag-1 control to the new source.
    SetDataSourceByTag(this, m_source, 1);
}

int PeopleEditForm::runNew(const std::function<void(db::EditBuffer &)> &defaults)
{
    // The defaults reach the buffer before bind, so the controls open showing them; an empty
    // function leaves the appended row as it is.
    m_table->Append();
    if (defaults)
        defaults(m_table->buffer());
    bind();
    rowLoaded();
    return ui::execModal(this);
}

int PeopleEditForm::runEdit(qint64 id, const QString &name)
{
    // A missing row is reported and the dialog is finished as Rejected without being shown.
    if (!m_table->row(id)) {
        ui::Messages::error(QStringLiteral("Could not find \"%1\" to edit.").arg(name));
        finish(QDialog::Rejected);
        return QDialog::Rejected;
    }
    m_table->Edit(id);
    bind();
    rowLoaded();
    return ui::execModal(this);
}

void PeopleEditForm::OkBtnClick()
{
    // A value the field refused keeps the focus, and nothing is saved.
    if (!ui::commitTyping(this))
        return;
    // What is still in a control goes into the buffer before beforePost and the post see it.
    m_source->takeTypedText(this);
    beforePost();
    // A record the data module refuses (a name left blank) stays open with
    // what was typed, the focus where it is mended.
    if (!ui::saveOrRefuse(this, [this] { m_postedId = m_table->Post(); }))
        return;
    finish(QDialog::Accepted);
}

void PeopleEditForm::CancelBtnClick()
{
    // Closed before it was given a row to edit: nothing to keep or discard.
    if (!m_source) {
        finish(QDialog::Rejected);
        return;
    }
    // Taken first so that isModified also counts text still sitting in a control.
    m_source->takeTypedText(this);
    // The default answer is No; declining returns with the row still in edit and m_closing false.
    if (m_table->isEditing() && m_table->buffer().isModified()
        && !ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    if (m_table->isEditing())
        m_table->Cancel();
    finish(QDialog::Rejected);
}

void PeopleEditForm::finish(int result)
{
    // Set before done() so that closeEvent accepts the close without running Cancel again.
    m_closing = true;
    QDialog::done(result);
}

void PeopleEditForm::reject()
{
    // Esc goes the way of the Cancel button.
    CancelBtnClick();
}

void PeopleEditForm::closeEvent(QCloseEvent *event)
{
    // A close from the title bar runs the Cancel path; if that did not finish the dialog (the user
    // kept the changes), the close is ignored.
    if (!m_closing) {
        CancelBtnClick();
        if (!m_closing) {
            event->ignore();
            return;
        }
    }
    event->accept();
}
