#pragma once

#include "billing/forms/InvoicePreviewForm.h"

// "Detail Project Invoice": one project's work, all of a client's work, or
// the client's work without a project, line by line.
class TNewDetailJobsInvoiceWithCurrencyForm : public TInvoicePreviewForm
{
    Q_OBJECT
public:
    explicit TNewDetailJobsInvoiceWithCurrencyForm(const InvoiceScreenContext &context, QWidget *parent = nullptr);

    // Each shows the screen modally and returns when it has closed.
    int ShowForProject(int cltId, int jobId, const QDate &invDate, const QDate &cutoff, bool closeJobs);
    int ShowForClient(int cltId, bool unassignedOnly, const QDate &invDate, const QDate &cutoff, bool closeJobs);

    void BuildInvoicePreview() override;
};
