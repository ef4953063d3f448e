/*
 * Builds the multi-project invoice preview from the work detail rows of a data module that the
 * caller lends. Each project gets a heading, hours and expenses sections that each end in a total,
 * its comments when there are any, a project total and a blank row. Work without a project is
 * grouped as "No Project Assigned". ShowForClient fills the module in order: header, work detail,
 * invoice comments, job comments. Only then does it build the preview, which reads WorkDtlMem and
 * InvCmtsMem. The invoice comments and the grand total are written only when there is at least one
 * work row.
 */
#include "billing/forms/CreateMultiJobsInvoiceForm.h"

#include "billing/InvoiceDM.h"
#include "platform/ui/ModalRunner.h"

#include <QLabel>

TCreateMultiJobsInvoiceForm::TCreateMultiJobsInvoiceForm(const InvoiceScreenContext &context, QWidget *parent)
    : TInvoicePreviewForm(context, QStringLiteral("Multi-Project Invoice"), Layout(), parent)
{
    setObjectName(QStringLiteral("CreateMultiJobsInvoiceForm"));
    CloseJobsLabel = new QLabel(QStringLiteral("Projects will be Closed once Invoiced"), this);
    CloseJobsLabel->setObjectName(QStringLiteral("CloseJobsLabel"));
    CloseJobsLabel->hide();
    hideProject();
}

int TCreateMultiJobsInvoiceForm::ShowForClient(TInvoiceDM &dm, int cltId, const QDate &invDate, const QDate &cutoff,
                                               bool closeJobs)
{
    // The form works on the caller's dm rather than on a module of its own.
    borrowDataModule(dm);
    m_typeBase = 20;
    setUpHeader(cltId, 0, invDate, cutoff, closeJobs);
    dm.BuildWorkDetail(cltId, true, cutoff, false);
    // The client's comments are fetched with job 0, and the company's invoice comments are passed
    // along with them.
    dm.InvHdrMem.setValue(QStringLiteral("InvComments"), dm.InvoiceCommentsFor(cltId, 0, m_context.companyInvComments));
    dm.BuildJobComments();
    BuildInvoicePreview();
    return ui::execModal(this);
}

void TCreateMultiJobsInvoiceForm::BuildInvoicePreview()
{
    TInvoiceDM &dm = dataModule();
    beginBuild();
    bool any = false;
    int project = -1;       // JobId of the open project group, -1 before the first
    // Starting at -1, unlike any real flag, makes the first row always open a project group.
    int noJobFlag = -1;
    int section = 0;        // 1 hours, 2 expenses
    QString projectName;

    // Writes the total of the open section, if there is one, and marks none as open, so calling it
    // twice writes one total.
    const auto closeSection = [&] {
        if (section == 1)
            addTotal(HoursTotal, QStringLiteral("Total for Hours  "));
        else if (section == 2)
            addTotal(ExpensesTotal, QStringLiteral("Total for Expenses  "));
        section = 0;
    };
    // Before the first row there is no project to close; after that it closes the section, then
    // adds comments and the project total.
    const auto closeProject = [&] {
        if (project < 0)
            return;
        closeSection();
        if (project > 0) {
            // A project with no comments row gets empty comments; a project whose comments are
            // only whitespace gets no comments heading either.
            const int c = dm.InvCmtsMem.find({db::SortKey{QStringLiteral("JobId")}}, {project});
            const QString comments = c >= 0 ? dm.InvCmtsMem.at(c).text(QStringLiteral("Comments")) : QString();
            if (!comments.trimmed().isEmpty()) {
                addHeading(ProjectCommentsHeading, QStringLiteral("   Comments for ") + projectName);
                addCommentsText(ProjectCommentsText, comments, project);
            }
        }
        addTotal(ProjectTotal, project > 0 ? QStringLiteral("Total for ") + projectName + QStringLiteral("  ")
                                           : QStringLiteral("Total for \"No Project Assigned\"  "));
        addBlankRow();
    };

    for (const db::Row &w : dm.WorkDtlMem) {
        any = true;
        const int flag = w.id(QStringLiteral("JobNoJobFlag"));
        // When the flag is 0 the job is forced to 0, so all rows without a project share one group
        // whatever JobId they carry.
        const int job = flag ? w.id(QStringLiteral("JobId")) : 0;
        const int type = w.id(QStringLiteral("TypeRecord"));
        // Any type other than TimeLine is placed under Expenses.
        const int wantSection = type == TimeLine ? 1 : 2;
        // A group changes when either the flag or the job changes. For example, a row with flag 1
        // and JobId 0 starts a new group after a row with flag 0, although both show "No Project
        // Assigned".
        if (flag != noJobFlag || job != project) {
            closeProject();
            project = job;
            noJobFlag = flag;
            projectName = w.text(QStringLiteral("JobName"));
            addHeading(ProjectHeading, job > 0 ? QStringLiteral("Project: ") + projectName
                                               : QStringLiteral("No Project Assigned"));
        }
        // A section reopens whenever the type changes. Hours, then expenses, then hours again
        // within one project give two hours sections, each with its own total.
        if (wantSection != section) {
            closeSection();
            section = wantSection;
            if (section == 1)
                addHeading(HoursHeading, QStringLiteral("    Hours:"));
            else
                addHeading(ExpensesHeading, QStringLiteral("    Expenses:"));
        }
        // Lines are added with group 0; grouping here comes only from the project and section
        // headings.
        addLine(type, w.id(QStringLiteral("ID")), job, 0, w.text(QStringLiteral("Descr")),
                w.date(QStringLiteral("LogDate")), w.real(QStringLiteral("UnitsBilled")),
                w.real(QStringLiteral("RateBilled")), w.money(QStringLiteral("AmtBilled")),
                w.money(QStringLiteral("TaxAmtBilled")));
    }
    // Closes the last project's section, comments and total.
    closeProject();
    if (any) {
        addCommentsAndGrandTotal();
    }
    endBuild();
}
