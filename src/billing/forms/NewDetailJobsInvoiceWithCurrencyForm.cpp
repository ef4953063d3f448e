#include "billing/forms/NewDetailJobsInvoiceWithCurrencyForm.h"

#include "billing/InvoiceDM.h"
#include "platform/ui/ModalRunner.h"

TNewDetailJobsInvoiceWithCurrencyForm::TNewDetailJobsInvoiceWithCurrencyForm(const InvoiceScreenContext &context,
                                                                             QWidget *parent)
    : TInvoicePreviewForm(context, QStringLiteral("Detail Project Invoice"), Layout(), parent)
{
    setObjectName(QStringLiteral("NewDetailJobsInvoiceWithCurrencyForm"));
    useOwnDataModule();
}

void TNewDetailJobsInvoiceWithCurrencyForm::setUp(int cltId, int jobId, int loadJobId, const QDate &invDate,
                                                  const QDate &cutoff, bool closeJobs)
{
    setUpHeader(cltId, jobId, invDate, cutoff, closeJobs);
    TInvoiceDM &dm = dataModule();
    dm.LoadUnbilledTimeLogs(cltId, loadJobId, cutoff, false);
    dm.LoadUnbilledExpenses(cltId, loadJobId, cutoff);
    dm.InvHdrMem.setValue(QStringLiteral("InvComments"),
                          dm.InvoiceCommentsFor(cltId, jobId, m_context.companyInvComments));
    BuildInvoicePreview();
}

int TNewDetailJobsInvoiceWithCurrencyForm::ShowForProject(int cltId, int jobId, const QDate &invDate,
                                                          const QDate &cutoff, bool closeJobs)
{
    m_typeBase = 3;
    setUp(cltId, jobId, jobId, invDate, cutoff, closeJobs);
    return ui::execModal(this);
}

int TNewDetailJobsInvoiceWithCurrencyForm::ShowForClient(int cltId, bool unassignedOnly, const QDate &invDate,
                                                         const QDate &cutoff, bool closeJobs)
{
    m_typeBase = 1;
    setUp(cltId, 0, unassignedOnly ? -1 : 0, invDate, cutoff, closeJobs);
    hideProject();
    return ui::execModal(this);
}

void TNewDetailJobsInvoiceWithCurrencyForm::BuildInvoicePreview()
{
    TInvoiceDM &dm = dataModule();
    beginBuild();
    if (!dm.InvTimeLogMem.isEmpty()) {
        addHeading(HoursHeading, QStringLiteral("    Hours:"));
        for (const db::Row &r : dm.InvTimeLogMem)
            addLine(TimeLine, r.id(QStringLiteral("ID")), r.id(QStringLiteral("JobID")), 0, r.text(QStringLiteral("Descr")),
                    r.date(QStringLiteral("LogDate")), r.real(QStringLiteral("NoHoursBilled")),
                    r.real(QStringLiteral("RateBilled")), r.money(QStringLiteral("AmtBilled")),
                    r.money(QStringLiteral("TaxAmtBilled")));
        addTotal(HoursTotal, QStringLiteral("Total for Hours  "));
    }
    if (!dm.InvExpensesMem.isEmpty()) {
        addHeading(ExpensesHeading, QStringLiteral("    Expenses:"));
        for (const db::Row &r : dm.InvExpensesMem)
            addLine(r.id(QStringLiteral("TypeExpense")), r.id(QStringLiteral("ID")), r.id(QStringLiteral("JobId")), 0,
                    r.text(QStringLiteral("Descr")), r.date(QStringLiteral("ExpDate")),
                    r.real(QStringLiteral("NoUnitsBilled")), r.real(QStringLiteral("RateBilled")),
                    r.money(QStringLiteral("AmtBilled")), r.money(QStringLiteral("TaxAmtBilled")));
        addTotal(ExpensesTotal, QStringLiteral("Total for Expenses  "));
    }
    addHeading(m_layout.commentsHeading, QStringLiteral("Invoice Comments"));
    addCommentsText(m_layout.commentsText, dm.InvHdrMem.text(QStringLiteral("InvComments")), 0);
    m_includeComments = true;
    addTotal(m_layout.grandTotal, QStringLiteral("Total to Bill  "));
    endBuild();
}
