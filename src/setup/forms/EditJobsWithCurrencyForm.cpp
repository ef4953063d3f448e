/*
 * Edits one JobsTbl row in the dialog's own TSetupDM in a tabbed dialog: a new row from NewProject
 * or an existing one from EditProject. The constructor builds the widgets and binds those tagged 1
 * to a TableEditSource over JobsTbl. Each entry point opens the row, reloads the source, refreshes
 * the currency label and runs the dialog modally. commitTypedText pushes the focused line edit's
 * text into its field before Cancel and Print read the row, and before OK checks and posts it. OK
 * posts only when the client's P/O rule is met. Cancel and every other rejection cancel the edit,
 * asking first if it changed, and m_closing lets reject() pass once a close is decided.
 */
#include "setup/forms/EditJobsWithCurrencyForm.h"

#include "app/forms/Guarded.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SelectADateForm.h"
#include "setup/JobNotes.h"
#include "setup/forms/PrintJobCommentsForm.h"
#include "setup/forms/TableEditSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Right-aligned so that each caption sits against its field in the next column.
QLabel *caption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Tagged 1 and bound to `field`, so the constructor's closing SetDataSourceByTag call picks the
// memo up.
QPlainTextEdit *memo(QWidget *parent, const QString &name, const QString &field)
{
    auto *m = new ui::MemoEdit(parent);
    m->setObjectName(name);
    ui::setTag(m, 1);
    ui::setDataField(m, field);
    return m;
}

// Buttons are not tagged, so they are never bound to a field.
QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

TEditJobsWithCurrencyForm::TEditJobsWithCurrencyForm(const SetupContext &context, bool multiCurrency,
                                                     QWidget *parent)
    : QDialog(parent), m_setup(std::make_unique<TSetupDM>(context)), m_context(context),
      m_multiCurrency(multiCurrency)
{
    setObjectName(QStringLiteral("EditJobsWithCurrencyForm"));
    setWindowTitle(QStringLiteral("Project"));
    setProperty("helpContext", HelpContext);

    JobNameEdit = lineEdit(this, QStringLiteral("JobNameEdit"), QStringLiteral("JobName"));
    CltIdCombo = new QComboBox(this);
    CltIdCombo->setObjectName(QStringLiteral("CltIdCombo"));
    CltIdCombo->setMaxVisibleItems(20);
    ui::setTag(CltIdCombo, 1);
    ui::setDataField(CltIdCombo, QStringLiteral("CltID"));
    // Every client, active or not: an old project keeps showing its client.
    m_setup->ClientsTbl.setFiltered(false);
    // Each item shows the client's name and holds the client's ID as its data.
    for (const Record &c : m_setup->ClientsTbl.rows())
        CltIdCombo->addItem(c.text(QStringLiteral("CltName")), c.value(QStringLiteral("ID")));
    // No client is selected until a row is loaded.
    CltIdCombo->setCurrentIndex(-1);
    ClosedCheckBox = new QCheckBox(QStringLiteral("Closed?"), this);
    ClosedCheckBox->setObjectName(QStringLiteral("ClosedCheckBox"));
    ui::setTag(ClosedCheckBox, 1);
    ui::setDataField(ClosedCheckBox, QStringLiteral("Closed"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The pages are made without a parent; addTab reparents them to PageControl1.
    InfoTab = new QWidget;
    InfoTab->setObjectName(QStringLiteral("InfoTab"));
    BillingTab = new QWidget;
    BillingTab->setObjectName(QStringLiteral("BillingTab"));
    CommentsTab = new QWidget;
    CommentsTab->setObjectName(QStringLiteral("CommentsTab"));
    PageControl1->addTab(InfoTab, QStringLiteral("General Info."));
    PageControl1->addTab(BillingTab, QStringLiteral("Billing"));
    PageControl1->addTab(CommentsTab, QStringLiteral("Comments"));

    // General Info.
    DescrMemo = memo(InfoTab, QStringLiteral("DescrMemo"), QStringLiteral("Descr"));
    RequestedByEdit = lineEdit(InfoTab, QStringLiteral("RequestedByEdit"), QStringLiteral("RequestedBy"));
    AuthorizedByEdit = lineEdit(InfoTab, QStringLiteral("AuthorizedByEdit"), QStringLiteral("AuthorizedBy"));
    CustomerPoNoEdit = lineEdit(InfoTab, QStringLiteral("CustomerPoNoEdit"), QStringLiteral("CustomerPoNo"));
    RequestDateEdit = dateEdit(InfoTab, QStringLiteral("RequestDateEdit"), QStringLiteral("RequestDate"));
    StartDateEdit = dateEdit(InfoTab, QStringLiteral("StartDateEdit"), QStringLiteral("StartDate"));
    CompletionDateEdit = dateEdit(InfoTab, QStringLiteral("CompletionDateEdit"), QStringLiteral("CompletionDate"));
    RequestDateBtn = button(InfoTab, QStringLiteral("RequestDateBtn"), QStringLiteral("..."));
    StartDateBtn = button(InfoTab, QStringLiteral("StartDateBtn"), QStringLiteral("..."));
    CompletionDateBtn = button(InfoTab, QStringLiteral("CompletionDateBtn"), QStringLiteral("..."));
    for (QPushButton *b : {RequestDateBtn, StartDateBtn, CompletionDateBtn})
        ui::makeDateButton(b);
    auto *info = new QGridLayout(InfoTab);
    info->addWidget(caption(InfoTab, QStringLiteral("Description:")), 0, 0, Qt::AlignTop | Qt::AlignRight);
    info->addWidget(DescrMemo, 0, 1, 1, 2);
    info->addWidget(caption(InfoTab, QStringLiteral("Requested By:")), 1, 0);
    info->addWidget(RequestedByEdit, 1, 1, 1, 2);
    info->addWidget(caption(InfoTab, QStringLiteral("Authorized By:")), 2, 0);
    info->addWidget(AuthorizedByEdit, 2, 1, 1, 2);
    info->addWidget(caption(InfoTab, QStringLiteral("Client P/O:")), 3, 0);
    info->addWidget(CustomerPoNoEdit, 3, 1, 1, 2);
    // Each entry pairs a caption, date edit and "..." button, so the loop lays out, masks and
    // connects all three rows in the same way.
    const struct
    {
        const char *label;
        ui::DateEdit *edit;
        QPushButton *btn;
    } dates[] = {{"Request Date:", RequestDateEdit, RequestDateBtn},
                 {"Starting On:", StartDateEdit, StartDateBtn},
                 {"Ending On:", CompletionDateEdit, CompletionDateBtn}};
    int row = 4;
    for (const auto &d : dates) {
        info->addWidget(caption(InfoTab, QString::fromLatin1(d.label)), row, 0);
        info->addWidget(d.edit, row, 1);
        info->addWidget(d.btn, row, 2);
        ++row;
        // The mask comes from JobsTbl's field info for the edit's bound field name; a field with
        // no info gets an empty mask.
        const FieldInfo *f = m_setup->JobsTbl.field(ui::dataField(d.edit));
        d.edit->setEditMask(f ? f->editMask : QString());
        // Copied out so that the lambda captures the edit pointer itself and not the loop's
        // reference into `dates`, which ends with the constructor.
        ui::DateEdit *edit = d.edit;
        connect(d.btn, &QPushButton::clicked, this, [this, edit] { DateBtnClick(edit); });
    }

    // Billing
    NoHoursEdit = lineEdit(BillingTab, QStringLiteral("NoHoursEdit"), QStringLiteral("NoHours"));
    BillingRateEdit = lineEdit(BillingTab, QStringLiteral("BillingRateEdit"), QStringLiteral("BillingRate"));
    BillingAmtEdit = lineEdit(BillingTab, QStringLiteral("BillingAmtEdit"), QStringLiteral("BillingAmt"));
    ExpenseAmtEdit = lineEdit(BillingTab, QStringLiteral("ExpenseAmtEdit"), QStringLiteral("ExpenseAmt"));
    TotalAmtEdit = lineEdit(BillingTab, QStringLiteral("TotalAmtEdit"), QStringLiteral("TotalAmt"));
    // The total is shown but can't be typed into or tabbed to.
    TotalAmtEdit->setReadOnly(true);
    TotalAmtEdit->setFocusPolicy(Qt::NoFocus);
    for (QLineEdit *e : {NoHoursEdit, BillingRateEdit, BillingAmtEdit, ExpenseAmtEdit, TotalAmtEdit})
        e->setAlignment(Qt::AlignRight);
    // Hidden until showCurrency finds a currency for the row's client.
    CurrencyLabel = new QLabel(BillingTab);
    CurrencyLabel->setTextFormat(Qt::PlainText); // a description as typed
    CurrencyLabel->setObjectName(QStringLiteral("CurrencyLabel"));
    CurrencyLabel->hide();
    auto *rule = new QFrame(BillingTab);
    rule->setFrameShape(QFrame::HLine);
    InvCommentsMemo = memo(BillingTab, QStringLiteral("InvCommentsMemo"), QStringLiteral("InvComments"));
    auto *billing = new QGridLayout(BillingTab);
    billing->addWidget(caption(BillingTab, QStringLiteral("Budgeted Hours:")), 0, 0);
    billing->addWidget(NoHoursEdit, 0, 1);
    billing->addWidget(caption(BillingTab, QStringLiteral("Billing Rate:")), 1, 0);
    billing->addWidget(BillingRateEdit, 1, 1);
    billing->addWidget(caption(BillingTab, QStringLiteral("Billing Budget:")), 2, 0);
    billing->addWidget(BillingAmtEdit, 2, 1);
    billing->addWidget(CurrencyLabel, 2, 2);
    billing->addWidget(caption(BillingTab, QStringLiteral("Expenses Budget:")), 3, 0);
    billing->addWidget(ExpenseAmtEdit, 3, 1);
    billing->addWidget(rule, 4, 1);
    billing->addWidget(TotalAmtEdit, 5, 1);
    billing->addWidget(caption(BillingTab, QStringLiteral("Invoice Comments:")), 6, 0, Qt::AlignTop | Qt::AlignRight);
    billing->addWidget(InvCommentsMemo, 6, 1, 1, 2);

    // Comments
    CommentsMemo = memo(CommentsTab, QStringLiteral("CommentsMemo"), QStringLiteral("Comments"));
    DateTimeBtn = button(CommentsTab, QStringLiteral("DateTimeBtn"), QStringLiteral("Date/&Time"));
    PrintBtn = button(CommentsTab, QStringLiteral("PrintBtn"), QStringLiteral("&Print"));
    auto *comments = new QGridLayout(CommentsTab);
    comments->addWidget(CommentsMemo, 0, 0, 1, 3);
    comments->addWidget(DateTimeBtn, 1, 0);
    comments->addWidget(PrintBtn, 1, 1);
    // Column 2 takes the spare width, which keeps both buttons at the left.
    comments->setColumnStretch(2, 1);

    OkBtn = button(this, QStringLiteral("OkBtn"), QStringLiteral("&OK"));
    OkBtn->setDefault(true);
    CancelBtn = button(this, QStringLiteral("CancelBtn"), QStringLiteral("&Cancel"));

    auto *top = new QGridLayout;
    top->addWidget(caption(this, QStringLiteral("Project Name:")), 0, 0);
    top->addWidget(JobNameEdit, 0, 1);
    top->addWidget(caption(this, QStringLiteral("Client:")), 1, 0);
    top->addWidget(CltIdCombo, 1, 1);
    top->addWidget(ClosedCheckBox, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(PageControl1);
    main->addLayout(buttons);

    connect(OkBtn, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, guarded([this] { CancelBtnClick(); }));
    connect(CltIdCombo, &QComboBox::activated, this, &TEditJobsWithCurrencyForm::CltIdComboClick);
    connect(DateTimeBtn, &QPushButton::clicked, this, &TEditJobsWithCurrencyForm::DateTimeBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TEditJobsWithCurrencyForm::PrintBtnClick);
    // Watches focus across the whole application. When CustomerPoNoEdit loses focus while the
    // dialog is visible, the P/O check runs with the widget that gained focus. The connection is
    // kept so that the destructor can drop it first.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old == CustomerPoNoEdit && isVisible())
            CustomerPoNoEditExit(now);
    });

    m_source = new TableEditSource(m_setup->JobsTbl, this);
    SetDataSourceByTag(this, m_source, 1);
}

TEditJobsWithCurrencyForm::~TEditJobsWithCurrencyForm()
{
    // Hiding as the dialog goes moves the focus, which the watch would
    // report to a dialog that is no longer whole.
    disconnect(m_focusWatch);
    // An edit neither saved nor cancelled gives its row back.
    if (m_setup->JobsTbl.isEditing())
        m_setup->JobsTbl.Cancel();
}

// Tagged 1 and bound to `field`, so SetDataSourceByTag attaches the edit to m_source.
QLineEdit *TEditJobsWithCurrencyForm::lineEdit(QWidget *page, const QString &name, const QString &field)
{
    auto *e = new QLineEdit(page);
    e->setObjectName(name);
    ui::setTag(e, 1);
    ui::setDataField(e, field);
    return e;
}

ui::DateEdit *TEditJobsWithCurrencyForm::dateEdit(QWidget *page, const QString &name, const QString &field)
{
    // A project's dates may be left open.
    auto *e = new ui::DateEdit(page);
    e->setObjectName(name);
    e->setEmptyAllowed(true);
    ui::setTag(e, 1);
    ui::setDataField(e, field);
    return e;
}

int TEditJobsWithCurrencyForm::NewProject()
{
    SetupTable &jobs = m_setup->JobsTbl;
    // Append opens a fresh row. Clearing the modified flag after Closed is set to false means that
    // Cancel on an untouched new project closes without asking.
    jobs.Append();
    jobs.buffer().setValue(QStringLiteral("Closed"), false);
    jobs.buffer().setModified(false);
    m_source->reload();
    // Cleared again after the reload, so a new project starts with no client shown.
    CltIdCombo->setCurrentIndex(-1);
    showCurrency();
    return ui::execModal(this);
}

int TEditJobsWithCurrencyForm::EditProject(qint64 jobId, const QString &jobName)
{
    SetupTable &jobs = m_setup->JobsTbl;
    // An unknown ID shows the error and returns Rejected without showing the dialog; m_closing
    // lets a later reject() close at once.
    if (!jobs.row(jobId)) {
        ui::Messages::error(QStringLiteral("Could not find \"") + jobName + QStringLiteral(" to edit."));
        m_closing = true;
        return QDialog::Rejected;
    }
    // The row is opened before the reload, so the bound widgets read the row now in edit mode.
    jobs.Edit(jobId);
    m_source->reload();
    showCurrency();
    return ui::execModal(this);
}

void TEditJobsWithCurrencyForm::showEvent(QShowEvent *event)
{
    // The dialog opens on General Info. each time it is shown, whatever tab was open last.
    QDialog::showEvent(event);
    PageControl1->setCurrentWidget(InfoTab);
}

void TEditJobsWithCurrencyForm::commitTypedText()
{
    // The edit that has the focus has not handed over its text yet; text
    // its field refuses is not the field's value.
    // A date field stores its date itself.
    if (auto *e = qobject_cast<QLineEdit *>(focusWidget());
        e && !qobject_cast<ui::DateEdit *>(e) && ui::boundSource(e) == m_source && !ui::entryRefused(e)) {
        // Any std::exception from setValue is swallowed, and the field keeps its earlier value.
        try {
            m_source->setValue(ui::dataField(e), e->text());
        } catch (const std::exception &) {
        }
    }
}

bool TEditJobsWithCurrencyForm::poMissing() const
{
    const SetupTable &jobs = m_setup->JobsTbl;
    const Record job = jobs.current();
    // A project without a client yet asks for no P/O number.
    const std::optional<Record> client = m_setup->ClientsTbl.row(job.integer(QStringLiteral("CltID")));
    if (!client || !client->flag(QStringLiteral("PoNumbersRequired")))
        return false;
    // Whitespace alone counts as missing: "  " trims to empty.
    return job.text(QStringLiteral("CustomerPoNo")).trimmed().isEmpty();
}

bool TEditJobsWithCurrencyForm::CustomerPoNoEditExit(QWidget *next)
{
    // Leaving for Cancel, or leaving with no edit open, needs no P/O check.
    if (next == CancelBtn || !m_setup->JobsTbl.isEditing())
        return true;
    // The typed P/O is stored first, so poMissing reads the text on screen rather than the field's
    // earlier value.
    m_source->setValue(QStringLiteral("CustomerPoNo"), CustomerPoNoEdit->text());
    if (!poMissing())
        return true;
    ui::Messages::warning(QStringLiteral("A P/O Number is required for this Client"));
    // Switches back to the Info tab so that the edit getting focus is visible.
    PageControl1->setCurrentWidget(InfoTab);
    CustomerPoNoEdit->setFocus();
    return false;
}

void TEditJobsWithCurrencyForm::OkBtnClick()
{
    // A value the field refused keeps the focus, and nothing is saved.
    if (!ui::commitTyping(this))
        return;
    // Then the focused line edit's text goes into its field, so that poMissing and Post see what
    // is on screen.
    commitTypedText();
    // Checked again here because the focus watch only fires when focus leaves CustomerPoNoEdit; a
    // user who never entered it would otherwise pass.
    if (poMissing()) {
        ui::Messages::warning(QStringLiteral("A P/O Number is required for this Client"));
        return;
    }
    // A project without its name or client stays open with what was typed.
    if (!ui::saveOrRefuse(this, [this] { m_setup->JobsTbl.Post(); }))
        return;
    m_closing = true;
    accept();
}

void TEditJobsWithCurrencyForm::CancelBtnClick()
{
    // Text still in the focused edit is stored first, so a change that was only typed counts
    // toward isModified and brings up the discard question.
    commitTypedText();
    SetupTable &jobs = m_setup->JobsTbl;
    // Only an open edit with a modified buffer asks; the default answer is No, and No leaves the
    // dialog open.
    if (jobs.isEditing() && jobs.buffer().isModified()
        && !ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    jobs.Cancel();
    m_closing = true;
    QDialog::reject();
}

void TEditJobsWithCurrencyForm::reject()
{
    // Esc and the close box go the way of the Cancel button.
    if (m_closing)
        QDialog::reject();
    else
        CancelBtnClick();
}

// Hidden first every time. The label is shown only in a multi-currency company, with a row in edit
// mode, when both the row's client and that client's DefaultCurrencyId currency are found.
void TEditJobsWithCurrencyForm::showCurrency()
{
    CurrencyLabel->hide();
    if (!m_multiCurrency || !m_setup->JobsTbl.isEditing())
        return;
    const std::optional<Record> client = m_setup->ClientsTbl.row(m_setup->JobsTbl.current().integer(QStringLiteral("CltID")));
    if (!client)
        return;
    const std::optional<Record> currency = m_setup->CurrencyTbl.row(client->integer(QStringLiteral("DefaultCurrencyId")));
    if (!currency)
        return;
    CurrencyLabel->setText(currency->text(QStringLiteral("Descr")));
    CurrencyLabel->show();
}

// Connected to activated, which fires only when the user picks a client, not when code sets the
// index.
void TEditJobsWithCurrencyForm::CltIdComboClick()
{
    showCurrency();
}

void TEditJobsWithCurrencyForm::DateTimeBtnClick()
{
    // Builds on the memo's current text and writes through m_source, so the field and the memo
    // agree.
    m_source->setValue(QStringLiteral("Comments"),
                       AddNotesStamp(CommentsMemo->toPlainText(), QDateTime::currentDateTime()));
    CommentsMemo->setFocus();
    CommentsMemo->moveCursor(QTextCursor::End);
}

void TEditJobsWithCurrencyForm::PrintBtnClick()
{
    // Commits first, but prints the memo's text as it stands, which may still be unsaved.
    commitTypedText();
    const Record job = m_setup->JobsTbl.current();
    TPrintJobCommentsForm print(m_context);
    print.PrintJobNotes(job.integer(QStringLiteral("ID")), job.text(QStringLiteral("JobName")),
                        CommentsMemo->toPlainText());
}

void TEditJobsWithCurrencyForm::DateBtnClick(ui::DateEdit *dateEdit)
{
    // A date picker that returns no date leaves the field alone. A picked date is stored under the
    // edit's bound field, and the edit then gets focus with its text selected so it can be typed
    // over.
    if (const std::optional<QDate> d = ui::selectADate(this)) {
        m_source->setValue(ui::dataField(dateEdit), *d);
        dateEdit->setFocus();
        dateEdit->selectAll();
    }
}

