/*
 * Dialogs that change a pending invoice before it is posted. The line form binds its controls
 * through a field source to one time-log or expense row of the invoice data module. Its two
 * subclasses find that row by key before showing it. The comments form binds to the header's
 * comments, and the types form only shows fixed text. showRow or ShowForInvoice must run before
 * the dialog is shown, since they set the data module, keep what Cancel restores and attach the
 * source. OK and Cancel set a closing flag so that closeEvent lets the window go without asking
 * again.
 */
#include "billing/forms/OverrideInvoiceForms.h"

#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"
#include "billing/InvoiceCodes.h"
#include "billing/InvoiceDM.h"
#include "platform/ui/EditBufferSource.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ReadOnlyBox.h"
#include "time/forms/FieldSource.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every edit gets tag 1, which the later SetDataSourceByTag call uses to hand it the source; field
// names the column it shows and writes.
QLineEdit *boundEdit(QWidget *parent, const QString &name, const QString &field, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (readOnly)
        ui::makeReadOnlyBox(e);
    // What is only shown is no Tab stop: Tab goes from one value to bill to
    // the next.
    if (readOnly)
        e->setFocusPolicy(Qt::ClickFocus);
    ui::setTag(e, 1);
    ui::setDataField(e, field);
    return e;
}

// Chosen by name alone: any field containing "Amt", such as AmtBilled or BillingTaxAmt, is money.
// display and store test money before rate, so a name containing both is treated as money.
bool isMoneyField(const QString &f)
{
    return f.contains(QLatin1String("Amt"), Qt::CaseInsensitive);
}

// Matches BillingRate, RateBilled and TaxRateBilled; callers test it only after isMoneyField.
bool isRateField(const QString &f)
{
    return f.contains(QLatin1String("Rate"), Qt::CaseInsensitive);
}


// OK is the default button, so Enter presses it; both buttons sit at the right of a row appended
// to the given layout.
void addButtons(QDialog *d, QBoxLayout *into, QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(QStringLiteral("&OK"), d);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancel"), d);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    into->addLayout(row);
}

} // namespace

TOverrideInvoiceLineForm::TOverrideInvoiceLineForm(bool timeLog, QWidget *parent)
    : QDialog(parent), m_timeLog(timeLog)
{
    setWindowTitle(timeLog ? QStringLiteral("Override Time Log") : QStringLiteral("Override Expense"));
    // The quantity column is NoHours or NoUnits; appending "Billed" gives the to-bill column, e.g.
    // NoHoursBilled.
    const QString quantity = timeLog ? QStringLiteral("NoHours") : QStringLiteral("NoUnits");
    const QString quantityCaption = timeLog ? QStringLiteral("Hours:") : QStringLiteral("Units:");

    EmpNameLbl = new QLabel(QStringLiteral("Employee:"), this);
    EmpNameLbl->setObjectName(QStringLiteral("EmpNameLbl"));
    EmpNameEdit = boundEdit(this, QStringLiteral("EmpNameEdit"), QStringLiteral("EmpName"), true);
    DateLbl = new QLabel(timeLog ? QStringLiteral("Log Date:") : QStringLiteral("Expense Date:"), this);
    DateLbl->setObjectName(QStringLiteral("DateLbl"));
    DateEdit = boundEdit(this, QStringLiteral("DateEdit"), timeLog ? QStringLiteral("LogDate") : QStringLiteral("ExpDate"),
                         true);
    auto *descrLbl = new QLabel(QStringLiteral("Description:"), this);
    DescrMemo = new ui::MemoEdit(this);
    DescrMemo->setObjectName(QStringLiteral("DescrMemo"));
    DescrMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::setTag(DescrMemo, 1);
    ui::setDataField(DescrMemo, QStringLiteral("Descr"));

    const QStringList captions = {quantityCaption, QStringLiteral("Rate:"), QStringLiteral("Amount:"),
                                  QStringLiteral("Tax Rate:"), QStringLiteral("Tax:")};
    auto *original = new QGroupBox(QStringLiteral(" Original "), this);
    original->setObjectName(QStringLiteral("OriginalGroupBox"));
    auto *toBill = new QGroupBox(QStringLiteral(" To Bill "), this);
    toBill->setObjectName(QStringLiteral("ToBillGroupBox"));
    // The field lists line up by index with the captions. For example, index 2 binds
    // OrigBillingAmtEdit to BillingAmt and AmtBilledEdit to AmtBilled.
    const QStringList origFields = {quantity, "BillingRate", "BillingAmt", "BillingTaxRate", "BillingTaxAmt"};
    const QStringList billFields = {quantity + "Billed", "RateBilled", "AmtBilled", "TaxRateBilled", "TaxAmtBilled"};
    // Pointers to the member pointers let the loop create each edit and store it in its named
    // member.
    QLineEdit **origEdits[] = {&OrigQuantityEdit, &OrigRateEdit, &OrigAmtEdit, &OrigTaxRateEdit, &OrigTaxAmtEdit};
    QLineEdit **billEdits[] = {&QuantityBilledEdit, &RateBilledEdit, &AmtBilledEdit, &TaxRateBilledEdit,
                               &TaxAmtBilledEdit};
    auto *og = new QGridLayout(original);
    auto *bg = new QGridLayout(toBill);
    // Five rows per group: the Original edits are read-only boxes, and only the To Bill edits take
    // typing.
    for (int i = 0; i < 5; ++i) {
        auto *ol = new QLabel(captions[i], original);
        auto *bl = new QLabel(captions[i], toBill);
        if (i == 0) {
            QuantityLbl = ol;
            QuantityBilledLbl = bl;
        }
        *origEdits[i] = boundEdit(original, QStringLiteral("Orig") + origFields[i] + QStringLiteral("Edit"),
                                  origFields[i], true);
        *billEdits[i] = boundEdit(toBill, billFields[i] + QStringLiteral("Edit"), billFields[i], false);
        (*origEdits[i])->setAlignment(Qt::AlignRight);
        (*billEdits[i])->setAlignment(Qt::AlignRight);
        og->addWidget(ol, i, 0);
        og->addWidget(*origEdits[i], i, 1);
        bg->addWidget(bl, i, 0);
        bg->addWidget(*billEdits[i], i, 1);
    }

    auto *top = new QGridLayout;
    top->addWidget(EmpNameLbl, 0, 0);
    top->addWidget(EmpNameEdit, 0, 1);
    top->addWidget(DateLbl, 1, 0);
    top->addWidget(DateEdit, 1, 1);
    top->addWidget(descrLbl, 2, 0, Qt::AlignTop);
    top->addWidget(DescrMemo, 2, 1);
    auto *groups = new QHBoxLayout;
    groups->addWidget(original);
    groups->addWidget(toBill);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(groups);
    addButtons(this, v, OkBtn, CancelBtn);
    connect(OkBtn, &QPushButton::clicked, this, &TOverrideInvoiceLineForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TOverrideInvoiceLineForm::CancelBtnClick);
}

// m_timeLog chooses the table once for the whole dialog; both tables belong to the data module set
// in showRow.
db::MemTable &TOverrideInvoiceLineForm::table() const
{
    return m_timeLog ? m_dm->InvTimeLogMem : m_dm->InvExpensesMem;
}

// Fields are tested in a fixed order: date, money, rate, quantity, then plain text. Example:
// NoHoursBilled has no "Date", "Amt" or "Rate" in it and starts with "No", so it is formatted with
// RateBilled and AmtBilled. A null date shows as empty text.
QString TOverrideInvoiceLineForm::display(const QString &field) const
{
    const db::Row r = table().at(m_row);
    if (field.endsWith(QLatin1String("Date"), Qt::CaseInsensitive))
        return r.isNull(field) ? QString() : dateentry::toText(r.date(field), QStringLiteral("dd-MMM-yyyy"));
    if (isMoneyField(field))
        return FormatAmount(QString(), r.money(field));
    if (isRateField(field))
        return FormatRate(r.real(field));
    if (field.startsWith(QLatin1String("No"), Qt::CaseInsensitive)) {
        // Beside the rate and amount of their own column.
        const bool billed = field.endsWith(QLatin1String("Billed"), Qt::CaseInsensitive);
        const double rate = r.real(billed ? QStringLiteral("RateBilled") : QStringLiteral("BillingRate"));
        const Money amount = r.money(billed ? QStringLiteral("AmtBilled") : QStringLiteral("BillingAmt"));
        return m_timeLog ? FormatHoursAt(r.real(field), rate, amount) : FormatUnitsAt(r.real(field), rate, amount);
    }
    return r.text(field);
}

// Descr is passed as typed. A money field becomes Money (empty gives Money()), a rate becomes
// TypedRate (empty gives 0.0), and every other field goes through TypedNumber (empty gives 0.0).
void TOverrideInvoiceLineForm::store(const QString &field, const QVariant &typed)
{
    // Typed numbers are read as every number field reads them: text that is
    // no number is refused, an emptied field counts 0.
    QVariant value = typed;
    const QString text = typed.toString();
    const bool empty = text.trimmed().isEmpty();
    if (isMoneyField(field))
        value = QVariant::fromValue(empty ? Money() : TypedAmount(text));
    else if (isRateField(field))
        // A rate keeps the decimals it is shown with, so the amount worked
        // out from it is the one the shown rate gives, and the invoice
        // prints the rate used.
        value = empty ? 0.0 : TypedRate(text);
    else if (field.compare(QLatin1String("Descr"), Qt::CaseInsensitive) != 0)
        value = empty ? 0.0 : TypedNumber(text);
    // The data module's setters apply its override rules to the row, not a plain write to the
    // table.
    if (m_timeLog)
        m_dm->SetTimeLogField(m_row, field, value);
    else
        m_dm->SetExpenseField(m_row, field, value);
    // The rules may have changed amount and tax too.
    if (field.compare(QLatin1String("Descr"), Qt::CaseInsensitive) != 0)
        m_source->reload();
}

// The caller passes a valid row of the chosen table; m_dm and m_row must be set first, because
// table() and the source's lambdas read them.
int TOverrideInvoiceLineForm::showRow(TInvoiceDM &dm, int row)
{
    m_dm = &dm;
    m_row = row;
    // The whole row is kept so that Cancel can put it back after any number of edits.
    m_saved = table().at(row).toRecord();
    // The amounts at open are kept rounded so that OK adds only the change. Example: AmtBilled
    // 100.00 at open and 120.00 at OK adds 20.00 to the header totals.
    m_amtAtOpen = RoundCurrency(m_saved.money(QStringLiteral("AmtBilled")));
    m_taxAtOpen = RoundCurrency(m_saved.money(QStringLiteral("TaxAmtBilled")));
    // The getter reads the live row each time, so after store() and reload() the controls show the
    // values the rules produced.
    m_source = new TFieldSource([this](const QString &f) { return table().at(m_row).value(f); },
                                [this](const QString &f, const QVariant &v) { store(f, v); }, this);
    m_source->display = [this](const QString &f) { return display(f); };
    // Every tag-1 control gets this source, and display() supplies their text.
    SetDataSourceByTag(this, m_source, 1);
    return ui::execModal(this);
}

// If typing is refused, the dialog stays open with nothing added to the totals.
void TOverrideInvoiceLineForm::OkBtnClick()
{
    // What is being typed counts; a value the field refused keeps the focus.
    if (!ui::commitTyping(this))
        return;
    const db::Row r = table().at(m_row);
    // Both differences are rounded like the values at open, so repeated overrides of one line
    // never add rounding remainders to the header.
    m_dm->AddToHeaderTotals(RoundCurrency(r.money(QStringLiteral("AmtBilled"))) - m_amtAtOpen,
                            RoundCurrency(r.money(QStringLiteral("TaxAmtBilled"))) - m_taxAtOpen);
    // The flag goes up before accept() so that closeEvent does not treat the close as a cancel.
    m_closing = true;
    accept();
}

void TOverrideInvoiceLineForm::CancelBtnClick()
{
    // The whole current row is compared with the saved record; an unchanged line closes without
    // asking.
    const bool changed = !(table().at(m_row).toRecord() == m_saved);
    if (changed) {
        // No is the default answer, so Enter keeps the edits and the dialog stays open.
        if (!ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
            return;
        // The saved record is written back, undoing every change the rules made during the visit.
        table().update(m_row, m_saved);
    }
    m_closing = true;
    QDialog::reject();
}

// Escape goes through the same confirm-and-restore path as the Cancel button.
void TOverrideInvoiceLineForm::reject()
{
    CancelBtnClick();
}

// Before showRow there is no data module and nothing to restore, so the window simply closes.
// Otherwise the close box acts as Cancel: if the user declines, m_closing stays false and the
// close is ignored.
void TOverrideInvoiceLineForm::closeEvent(QCloseEvent *event)
{
    if (m_closing || !m_dm) {
        event->accept();
        return;
    }
    CancelBtnClick();
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

TOverrideInvoiceTimeLogForm::TOverrideInvoiceTimeLogForm(QWidget *parent) : TOverrideInvoiceLineForm(true, parent)
{
    setObjectName(QStringLiteral("OverrideInvoiceTimeLogForm"));
    ui::setHelpContext(this, HelpContext);
}

int TOverrideInvoiceTimeLogForm::ShowForLine(TInvoiceDM &dm, int timeLogId, const QString &descrStr)
{
    // Time-log rows are found by ID alone; a missing row warns the user and the dialog is never
    // shown.
    const int row = dm.InvTimeLogMem.find({db::SortKey{QStringLiteral("ID")}}, {timeLogId});
    if (row < 0) {
        ui::Messages::warning(QStringLiteral("Could not locate Time Log: ") + descrStr);
        return QDialog::Rejected;
    }
    return showRow(dm, row);
}

TOverrideInvoiceExpenseForm::TOverrideInvoiceExpenseForm(QWidget *parent) : TOverrideInvoiceLineForm(false, parent)
{
    setObjectName(QStringLiteral("OverrideInvoiceExpenseForm"));
    ui::setHelpContext(this, HelpContext);
}

int TOverrideInvoiceExpenseForm::ShowForLine(TInvoiceDM &dm, int expenseId, const QString &descrStr, int typeExpense)
{
    // Expense rows are found by ID and TypeExpense together, since one ID can appear with
    // different expense types.
    const int row = dm.InvExpensesMem.find({db::SortKey{QStringLiteral("ID")}, db::SortKey{QStringLiteral("TypeExpense")}},
                                           {expenseId, typeExpense});
    if (row < 0) {
        ui::Messages::show(QStringLiteral("Could not locate Expense: ") + descrStr, QString(), ui::MsgIcon::None,
                           QMessageBox::Ok);
        return QDialog::Rejected;
    }
    // A vendor expense shows "Vendor:" in place of "Employee:"; the label is changed before the
    // dialog opens.
    if (dm.InvExpensesMem.at(row).id(QStringLiteral("TypeExpense")) == invoicecodes::RecordVendorExpense)
        EmpNameLbl->setText(QStringLiteral("Vendor:"));
    return showRow(dm, row);
}

TOverrideInvoiceCommentsForm::TOverrideInvoiceCommentsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OverrideInvoiceCommentsForm"));
    setWindowTitle(QStringLiteral("Override Comments"));
    ui::setHelpContext(this, HelpContext);
    auto *group = new QGroupBox(QStringLiteral(" Comments "), this);
    group->setObjectName(QStringLiteral("CommentsGroupBox"));
    DescrMemo = new ui::MemoEdit(group);
    DescrMemo->setObjectName(QStringLiteral("DescrMemo"));
    ui::setTag(DescrMemo, 1);
    ui::setDataField(DescrMemo, QStringLiteral("InvComments"));
    auto *g = new QVBoxLayout(group);
    g->addWidget(DescrMemo);
    auto *v = new QVBoxLayout(this);
    v->addWidget(group);
    addButtons(this, v, OkBtn, CancelBtn);
    connect(OkBtn, &QPushButton::clicked, this, &TOverrideInvoiceCommentsForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TOverrideInvoiceCommentsForm::CancelBtnClick);
}

// The header's comments are kept before binding so that Cancel can restore them.
int TOverrideInvoiceCommentsForm::ShowForInvoice(TInvoiceDM &dm)
{
    m_dm = &dm;
    m_saved = dm.InvHdrMem.text(QStringLiteral("InvComments"));
    m_source = new EditBufferSource(dm.InvHdrMem, this);
    SetDataSourceByTag(this, m_source, 1);
    return ui::execModal(this);
}

// No typing commit or confirm happens here; the flag only keeps closeEvent from asking again.
void TOverrideInvoiceCommentsForm::OkBtnClick()
{
    m_closing = true;
    accept();
}

// Unlike the line form, this always asks, even when nothing changed, and on yes restores only the
// comments field.
void TOverrideInvoiceCommentsForm::CancelBtnClick()
{
    if (!ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    m_dm->InvHdrMem.setValue(QStringLiteral("InvComments"), m_saved);
    m_closing = true;
    QDialog::reject();
}

void TOverrideInvoiceCommentsForm::reject()
{
    CancelBtnClick();
}

// Same rule as the line form: closing before ShowForInvoice passes, and otherwise the user's
// answer to Cancel decides.
void TOverrideInvoiceCommentsForm::closeEvent(QCloseEvent *event)
{
    if (m_closing || !m_dm) {
        event->accept();
        return;
    }
    CancelBtnClick();
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

// Shows fixed rich text about the invoice types; Close accepts, and nothing is read or stored.
TViewInvoiceTypesMessageForm::TViewInvoiceTypesMessageForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ViewInvoiceTypesMessageForm"));
    setWindowTitle(QStringLiteral("Type of Invoices"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::setHelpContext(this, HelpContext);
    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setWordWrap(true);
    MessageLabel->setTextFormat(Qt::RichText);
    MessageLabel->setFont(QFont(QStringLiteral("Arial"), 10));
    MessageLabel->setText(QStringLiteral(
        "<p>If your client wants a detail breakdown of the hours by project, with the full descriptions, and only "
        "one project per invoice, select <b>\"Detailed Project Invoice (1 Invoice per Project)\"</b>.</p>"
        "<p>If your client wants the same detail with more than one project on an invoice, select "
        "<b>\"Detailed Project Invoices (All Projects on ONE Invoice)\"</b>.</p>"
        "<p>If your client wants invoices by date without concern for projects, select "
        "<b>\"Detailed Invoice by Date\"</b>.</p>"
        "<p>If your client wants the hours summarized by task, select <b>\"Summary Invoice Summarized by Project / "
        "Task\"</b>. Expenses are still listed in detail.</p>"
        "<p>If your client wants the hours summarized by task and date, select <b>\"Summary Invoice Summarized by "
        "Project / Task / Date\"</b>. Expenses are again listed in detail.</p>"
        "<p>The types can be mixed: the \"Type of Invoice\" is chosen each time you invoice a client.</p>"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(MessageLabel);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(CloseBtn);
    v->addLayout(row);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}
