/*
 * Edits the Comments field of one JobsTbl row in the dialog's own TSetupDM, with the project name
 * and client name shown read-only. The constructor builds the widgets and binds those tagged 1 to
 * a TableEditSource over JobsTbl. EditJobNotes opens the row for editing, reloads the source and
 * runs the dialog modally. OK posts the edit; Cancel, Esc and the close box cancel it, asking
 * first when the buffer was modified, and the destructor cancels any edit still open. m_closing
 * records that a close is already decided, so reject() then passes straight through instead of
 * taking the Cancel path again.
 */
#include "setup/forms/EditJobsCommentsForm.h"

#include "app/forms/Guarded.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ReadOnlyBox.h"
#include "setup/JobNotes.h"
#include "setup/forms/PrintJobCommentsForm.h"
#include "setup/forms/TableEditSource.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TEditJobsCommentsForm::TEditJobsCommentsForm(const SetupContext &context, QWidget *parent)
    : QDialog(parent), m_setup(std::make_unique<TSetupDM>(context)), m_context(context)
{
    setObjectName(QStringLiteral("EditJobsCommentsForm"));
    setWindowTitle(QStringLiteral("Project Notes"));
    setProperty("helpContext", HelpContext);

    JobNameEdit = new QLineEdit(this);
    JobNameEdit->setObjectName(QStringLiteral("JobNameEdit"));
    ui::makeReadOnlyBox(JobNameEdit);
    ui::setTag(JobNameEdit, 1);
    ui::setDataField(JobNameEdit, QStringLiteral("JobName"));
    // Not tagged or bound, because the client name is not a JobsTbl field; EditJobNotes fills it
    // in by hand from ClientsTbl.
    CltNameEdit = new QLineEdit(this);
    CltNameEdit->setObjectName(QStringLiteral("CltNameEdit"));
    ui::makeReadOnlyBox(CltNameEdit);
    CommentsMemo = new ui::MemoEdit(this);
    CommentsMemo->setObjectName(QStringLiteral("CommentsMemo"));
    ui::setTag(CommentsMemo, 1);
    ui::setDataField(CommentsMemo, QStringLiteral("Comments"));
    auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    DateTimeBtn = button("DateTimeBtn", "Date/&Time");
    PrintBtn = button("PrintBtn", "&Print");
    OkBtn = button("OkBtn", "&OK");
    OkBtn->setDefault(true);
    CancelBtn = button("CancelBtn", "&Cancel");

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Project:"), this), 0, 0);
    grid->addWidget(JobNameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Client:"), this), 1, 0);
    grid->addWidget(CltNameEdit, 1, 1);
    grid->addWidget(CommentsMemo, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DateTimeBtn);
    buttons->addWidget(PrintBtn);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(OkBtn, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, guarded([this] { CancelBtnClick(); }));
    connect(DateTimeBtn, &QPushButton::clicked, this, &TEditJobsCommentsForm::DateTimeBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TEditJobsCommentsForm::PrintBtnClick);

    // Comes after every tagged widget exists; SetDataSourceByTag binds the widgets tagged 1
    // (JobNameEdit and CommentsMemo) to m_source.
    m_source = new TableEditSource(m_setup->JobsTbl, this);
    SetDataSourceByTag(this, m_source, 1);
}

TEditJobsCommentsForm::~TEditJobsCommentsForm()
{
    // An edit that was neither posted nor cancelled gives its row back when the dialog is
    // destroyed.
    if (m_setup->JobsTbl.isEditing())
        m_setup->JobsTbl.Cancel();
}

int TEditJobsCommentsForm::EditJobNotes(int jobId, const QString &jobName)
{
    SetupTable &jobs = m_setup->JobsTbl;
    const std::optional<Record> job = jobs.row(jobId);
    if (!job) {
        ui::Messages::error(QStringLiteral("Could not find \"") + jobName + QStringLiteral(" to edit."));
        // The dialog is never shown in this case, and a later reject() closes at once rather than
        // asking about a row that was never opened.
        m_closing = true;
        return QDialog::Rejected;
    }
    // A project whose client is missing leaves the client box empty rather than failing.
    const std::optional<Record> client = m_setup->ClientsTbl.row(job->integer(QStringLiteral("CltID")));
    CltNameEdit->setText(client ? client->text(QStringLiteral("CltName")) : QString());
    // The row is opened first and the source reloaded afterwards, so the bound widgets read the
    // row just put into edit mode.
    jobs.Edit(jobId);
    m_source->reload();
    return ui::execModal(this);
}

void TEditJobsCommentsForm::OkBtnClick()
{
    // Typed text the field refuses keeps the dialog open, and nothing is posted.
    if (!ui::commitTyping(this))
        return;
    m_setup->JobsTbl.Post();
    m_closing = true;
    accept();
}

void TEditJobsCommentsForm::CancelBtnClick()
{
    SetupTable &jobs = m_setup->JobsTbl;
    // Only an open edit with a modified buffer asks; the default answer is No, and No keeps the
    // dialog and its edit as they are.
    if (jobs.isEditing() && jobs.buffer().isModified()
        && !ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    jobs.Cancel();
    m_closing = true;
    QDialog::reject();
}

void TEditJobsCommentsForm::reject()
{
    // Esc and the close box arrive here. Before a close is decided they take the Cancel path with
    // its discard question; afterwards they simply close.
    if (m_closing)
        QDialog::reject();
    else
        CancelBtnClick();
}

void TEditJobsCommentsForm::DateTimeBtnClick()
{
    // The stamp is built from the memo's current text, including typing not yet handed to the
    // field, and is written through m_source so that the field and the memo agree.
    m_source->setValue(QStringLiteral("Comments"),
                       AddNotesStamp(CommentsMemo->toPlainText(), QDateTime::currentDateTime()));
    // Focus and the cursor move to the end so that typing continues after the stamp.
    CommentsMemo->setFocus();
    CommentsMemo->moveCursor(QTextCursor::End);
}

void TEditJobsCommentsForm::PrintBtnClick()
{
    // Prints the memo's text as it stands, which may be unsaved; the ID and name come from
    // JobsTbl's current row.
    const Record job = m_setup->JobsTbl.current();
    TPrintJobCommentsForm print(m_context);
    print.PrintJobNotes(job.integer(QStringLiteral("ID")), job.text(QStringLiteral("JobName")),
                        CommentsMemo->toPlainText());
}
