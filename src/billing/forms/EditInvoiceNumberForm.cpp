#include "billing/forms/EditInvoiceNumberForm.h"

#include "platform/ui/WindowOpening.h"
#include "billing/InvoiceCodes.h"
#include "platform/ui/EditBufferSource.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Messages.h"
#include "setup/SetupDM.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TEditInvoiceNumberForm::TEditInvoiceNumberForm(const SetupContext &context, QWidget *parent)
    : QDialog(parent), m_setup(std::make_unique<TSetupDM>(context))
{
    setObjectName(QStringLiteral("EditInvoiceNumberForm"));
    setWindowTitle(QStringLiteral("Set Invoice Number"));
    setProperty("helpContext", HelpContext);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *label = new QLabel(QStringLiteral("Current Invoice No.:"), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    NextInvNoEdit = new QLineEdit(this);
    NextInvNoEdit->setObjectName(QStringLiteral("NextInvNoEdit"));
    // Digits and a sign only; the range is checked on OK, with a message
    // that says why a number is refused.
    NextInvNoEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,18}")), NextInvNoEdit));
    ui::setTag(NextInvNoEdit, 1);
    ui::setDataField(NextInvNoEdit, QStringLiteral("NextInvNo"));
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(NextInvNoEdit, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(OkBtn, &QPushButton::clicked, this, &TEditInvoiceNumberForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TEditInvoiceNumberForm::CancelBtnClick);

    // FormCreate: a numbering row exists from now on, even after Cancel.
    SetupTable &nums = m_setup->NextNumsTbl;
    RecordSet rows = nums.rows();
    if (rows.isEmpty()) {
        nums.Append();
        nums.buffer().setValue(QStringLiteral("NextInvNo"), 0);
        nums.Post();
        rows = nums.rows();
    }
    nums.Edit(rows.first().integer(QStringLiteral("ID")));
    nums.buffer().setModified(false);
    m_source = new EditBufferSource(nums.buffer(), this);
    SetDataSourceByTag(this, m_source, 1);
}

TEditInvoiceNumberForm::~TEditInvoiceNumberForm()
{
    // An edit that OK did not post is dropped (and its lock released).
    if (m_setup->NextNumsTbl.isEditing())
        m_setup->NextNumsTbl.Cancel();
}

TEditInvoiceNumberForm::Typed TEditInvoiceNumberForm::takeTypedNumber()
{
    const QString typed = NextInvNoEdit->text().trimmed();
    bool ok = false;
    // Read wide, so that a number past the range is told apart from text
    // that is no number.
    const qint64 n = typed.toLongLong(&ok);
    if (!ok)
        return Typed::NoNumber;
    if (n < 0)
        return Typed::BelowZero;
    if (n >= invoicecodes::MaxInvoiceNumber)
        return Typed::TooLarge;
    // Only a number that is taken is stored: a refused one stays on the
    // screen as typed, for the user to mend.
    m_source->setValue(QStringLiteral("NextInvNo"), int(n));
    return Typed::Number;
}

QString TEditInvoiceNumberForm::refusalMessage(Typed typed)
{
    switch (typed) {
    case Typed::NoNumber:
        return QStringLiteral("Please enter the last Invoice Number used.");
    case Typed::BelowZero:
        return QStringLiteral("The last Invoice Number used can be no lower than 0: the next invoice takes the "
                              "number after it, and invoice numbers start at 1.");
    case Typed::TooLarge:
        return QStringLiteral("The last Invoice Number used can be at most %1: the next invoice takes the number "
                              "after it, and invoice numbers go no higher than %2.")
            .arg(invoicecodes::MaxInvoiceNumber - 1)
            .arg(invoicecodes::MaxInvoiceNumber);
    case Typed::Number:
        break;
    }
    return QString();
}

void TEditInvoiceNumberForm::OkBtnClick()
{
    // No number would restart the numbering at 1 and repeat numbers already
    // given, without a word; a number below 0 would give invoices numbers
    // below 1; a number whose next one cannot be held would stop every
    // posting.
    const Typed typed = takeTypedNumber();
    if (typed != Typed::Number) {
        ui::Messages::warning(refusalMessage(typed));
        ui::focusForTyping(NextInvNoEdit);
        return;
    }
    m_setup->NextNumsTbl.Post();
    m_closing = true;
    accept();
}

void TEditInvoiceNumberForm::CancelBtnClick()
{
    takeTypedNumber();
    if (m_setup->NextNumsTbl.buffer().isModified()
        && !ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    m_setup->NextNumsTbl.Cancel();
    m_closing = true;
    QDialog::reject();
}

void TEditInvoiceNumberForm::reject()
{
    // Esc goes the way of the Cancel button.
    CancelBtnClick();
}

void TEditInvoiceNumberForm::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        m_setup->NextNumsTbl.Cancel();
        m_closing = true;
        QDialog::done(QDialog::Rejected);
    }
    event->accept();
}
