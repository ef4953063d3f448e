#include "billing/forms/PrintInvoiceForm.h"

#include "billing/InvoicePrinting.h"
#include "platform/ui/Messages.h"

#include <memory>

TPrintInvoiceForm::TPrintInvoiceForm(TKVAcctDM &kvacct, QObject *parent) : QObject(parent), m_kv(kvacct)
{
    setObjectName(QStringLiteral("PrintInvoiceForm"));
}

bool TPrintInvoiceForm::PrintInvoice(int invoiceId)
{
    m_invoiceId = invoiceId;
    // One print per object, whether it ends in the preview, a message or an error.
    const std::unique_ptr<QObject, void (*)(QObject *)> release(this, [](QObject *o) { o->deleteLater(); });
    return PrintPostedInvoice(m_kv, invoiceId, [](const QString &text, const QString &title) {
        ui::Messages::error(text, title);
    });
}

bool TPrintInvoiceForm::Preview()
{
    return PrintInvoice(m_invoiceId);
}
