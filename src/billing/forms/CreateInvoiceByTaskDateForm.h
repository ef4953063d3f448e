#pragma once

#include "billing/forms/InvoicePreviewForm.h"

// One project's invoice whose hours print summarized by task ("Invoice by
// Task / Date", or "Invoice by Task"): time lines grouped by task with a
// total per task, expenses in detail.
class TCreateInvoiceByTaskDateForm : public TInvoicePreviewForm
{
    Q_OBJECT
public:
    explicit TCreateInvoiceByTaskDateForm(const InvoiceScreenContext &context, QWidget *parent = nullptr);

    int ShowByTaskDate(int cltId, int jobId, const QDate &invDate, const QDate &cutoff, bool closeJobs);
    int ShowByTask(int cltId, int jobId, const QDate &invDate, const QDate &cutoff, bool closeJobs);

    void BuildInvoicePreview() override;

protected:
    // A time line by its task, or, without one, by its own description.
    QString lineLabel(const db::Row &r, bool time) const override;

private:
    int show(int cltId, int jobId, const QDate &invDate, const QDate &cutoff, bool closeJobs);
    static Layout taskLayout();
};
