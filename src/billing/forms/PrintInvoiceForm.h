#pragma once

#include <QObject>

class TKVAcctDM;

// How other screens print a posted invoice: after posting, or from the
// invoice list. PrintInvoice picks the layout of the invoice's type, draws
// it and opens the preview, from which the user prints; Preview does the
// same for the InvoiceId property. The object frees itself afterwards.
class TPrintInvoiceForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int InvoiceId READ InvoiceId WRITE SetInvoiceId)
public:
    explicit TPrintInvoiceForm(TKVAcctDM &kvacct, QObject *parent = nullptr);

    int InvoiceId() const { return m_invoiceId; }
    void SetInvoiceId(int id) { m_invoiceId = id; }

    // False when the invoice was not found (the user was told).
    Q_INVOKABLE bool PrintInvoice(int invoiceId);
    Q_INVOKABLE bool Preview();

private:
    TKVAcctDM &m_kv;
    int m_invoiceId = 0;
};
