/*
 * Fills the detail project invoice screen. The two Show methods load one project's unbilled work,
 * or a client's, up to the cutoff into the screen's data module, then run the dialog modally.
 * BuildInvoicePreview turns the loaded rows into preview lines in a fixed order: hours, then
 * expenses, then comments and the grand total. Each Show call loads before the modal run starts,
 * so the build sees that call's rows.
 */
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

int TNewDetailJobsInvoiceWithCurrencyForm::ShowForProject(int cltId, int jobId, const QDate &invDate,
                                                          const QDate &cutoff, bool closeJobs)
{
    // The type base is 3 here and 1 in ShowForClient, and it is set before loadUnbilled runs.
    m_typeBase = 3;
    loadUnbilled(cltId, jobId, jobId, invDate, cutoff, closeJobs, false);
    return ui::execModal(this);
}

int TNewDetailJobsInvoiceWithCurrencyForm::ShowForClient(int cltId, bool unassignedOnly, const QDate &invDate,
                                                         const QDate &cutoff, bool closeJobs)
{
    m_typeBase = 1;
    // The project pair is 0 and -1 when only work without a project is wanted, and 0 and 0 for all
    // of the client's work; ShowForProject passes jobId twice.
    loadUnbilled(cltId, 0, unassignedOnly ? -1 : 0, invDate, cutoff, closeJobs, false);
    // A client invoice spans many projects or none, so no single project is shown.
    hideProject();
    return ui::execModal(this);
}

void TNewDetailJobsInvoiceWithCurrencyForm::BuildInvoicePreview()
{
    TInvoiceDM &dm = dataModule();
    beginBuild();
    // The hours heading and its total appear only when at least one time-log line was loaded;
    // expenses, comments and the grand total are added either way.
    if (!dm.InvTimeLogMem.isEmpty()) {
        addHeading(HoursHeading, QStringLiteral("    Hours:"));
        // Each line is built from the billed values (hours, rate, amount, tax), not the original
        // ones, so overrides show.
        for (const db::Row &r : dm.InvTimeLogMem)
            addLine(TimeLine, r.id(QStringLiteral("ID")), r.id(QStringLiteral("JobID")), 0, r.text(QStringLiteral("Descr")),
                    r.date(QStringLiteral("LogDate")), r.real(QStringLiteral("NoHoursBilled")),
                    r.real(QStringLiteral("RateBilled")), r.money(QStringLiteral("AmtBilled")),
                    r.money(QStringLiteral("TaxAmtBilled")));
        addTotal(HoursTotal, QStringLiteral("Total for Hours  "));
    }
    addExpenses();
    addCommentsAndGrandTotal();
    endBuild();
}
