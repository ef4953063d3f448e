#pragma once

#include "billing/forms/InvoicePreviewForm.h"

class QLabel;

// "Multi-Project Invoice": every project ticked in the wizard on one
// invoice, each with its own total and comments. Works on the wizard's data
// module, whose selection list holds the ticks.
class TCreateMultiJobsInvoiceForm : public TInvoicePreviewForm
{
    Q_OBJECT
public:
    explicit TCreateMultiJobsInvoiceForm(const InvoiceScreenContext &context, QWidget *parent = nullptr);

    QLabel *CloseJobsLabel;

    int ShowForClient(TInvoiceDM &dm, int cltId, const QDate &invDate, const QDate &cutoff, bool closeJobs);
    void BuildInvoicePreview() override;
};
