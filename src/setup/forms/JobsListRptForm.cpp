/*
 * Builds the projects list layout once in the constructor and fills it in ShowReport. Rows are
 * grouped by client name. Each group starts with the client and an underlined "PROJECT" caption.
 * Each project's detail band has child bands for the description, a block of request data beside a
 * budget box, comments when there are any, and a spacer. ShowReport loads the selected rows and
 * previews them, after which Preview schedules the form's deletion.
 */
#include "setup/forms/JobsListRptForm.h"

#include "platform/report/ReportFields.h"

namespace {
// The height of one printed line; every vertical offset in the request block is a multiple of it.
constexpr double kLine = 0.17;
} // namespace

TJobsListRptForm::TJobsListRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("PROJECTS LIST"), poPortrait)
{
    const TPrintFont bold{qrpt.Font.name, qrpt.Font.size, fsBold};
    TPrintFont underlined = bold;
    underlined.style |= fsUnderline;

    // Groups on the client's name; the group header shows it in bold, with the PROJECT caption
    // underlined below.
    TReportGroup &g = qrpt.AddGroup(FieldText(QStringLiteral("CltName")));
    TReportBand &gh = g.Header(0.5);
    gh.AddLabel(QStringLiteral("CLIENT:"), 0, 0.05, 0.6, TAlign::Left, bold);
    gh.AddField(FieldText(QStringLiteral("CltName")), 0.65, 0.05, 5, TAlign::Left, bold);
    gh.AddLabel(QStringLiteral("PROJECT"), 0.3, 0.3, 3, TAlign::Left, underlined);
    g.Footer(0.1);

    TReportBand &d = Detail(kLine);
    d.keepTogether = true;
    d.AddField(FieldText(QStringLiteral("JobName")), 0.3, 0, 7, TAlign::Left, bold);
    TReportBand &descr = d.AddChild(kLine);
    descr.AddLabel(QStringLiteral("Description:"), 0.5, 0, 1);
    descr.AddMemo(FieldText(QStringLiteral("Descr")), 1.6, 0, 5.8);

    // Who and when at the left, the budget box at the right.
    TReportBand &block = d.AddChild(7 * kLine + 0.1);
    // ClosedStr prints in bold at the block's top left, to the left of the labels column.
    block.AddField(FieldText(QStringLiteral("ClosedStr")), 0.5, 0.05, 1, TAlign::Left, bold);
    const char *const labels[] = {"Requested By:", "Authorized By:", "Customer P/O No.:", "Request Date:",
                                  "Starting On:", "Ending On:"};
    const TReportExpr fields[] = {FieldText(QStringLiteral("RequestedBy")), FieldText(QStringLiteral("AuthorizedBy")),
                                  FieldText(QStringLiteral("CustomerPoNo")), FieldDate(QStringLiteral("RequestDate")),
                                  FieldDate(QStringLiteral("StartDate")), FieldDate(QStringLiteral("CompletionDate"))};
    // Six label and value pairs, one kLine apart from 0.05. The last top is 0.05 + 5 × 0.17 =
    // 0.90, inside the block's height of 7 × 0.17 + 0.1 = 1.29. The two arrays must keep six
    // entries each to match the loop.
    for (int i = 0; i < 6; ++i) {
        const double top = 0.05 + i * kLine;
        block.AddLabel(QString::fromLatin1(labels[i]), 1.6, top, 1.2);
        block.AddField(fields[i], 2.85, top, 2.2);
    }
    const double boxLeft = 5.2, boxWidth = 2.2;
    // The box starts at 0.1 and is 6 × 0.17 + 0.05 = 1.07 high, so it ends at 1.17.
    block.AddBox(boxLeft, 0.1, boxWidth, 6 * kLine + 0.05);
    // The title at 0.02 sits across the box's top edge at 0.1; the padding spaces widen the label
    // over that edge.
    block.AddLabel(QStringLiteral("  BILLING (BUDGET)   "), boxLeft + 0.3, 0.02, 1.6, TAlign::Center, bold);
    const char *const budgetLabels[] = {"Hours:", "Rate:", "Time:", "Expenses:"};
    const TReportExpr budget[] = {FieldHoursAt(QStringLiteral("NoHours"), QStringLiteral("BillingRate"),
                                               QStringLiteral("BillingAmt"), true),
                                  FieldRate(QStringLiteral("BillingRate")),
                                  FieldMoney(QStringLiteral("BillingAmt")), FieldMoney(QStringLiteral("ExpenseAmt"))};
    for (int i = 0; i < 4; ++i) {
        // The four budget rows start at 0.2, 0.37, 0.54 and 0.71.
        const double top = 0.2 + i * kLine;
        block.AddLabel(QString::fromLatin1(budgetLabels[i]), boxLeft + 0.1, top, 0.8);
        block.AddField(budget[i], boxLeft + 0.9, top, 1.2, TAlign::Right);
    }
    // A rule at 0.2 + 0.68 + 0.02 = 0.90 under the four rows, with the BudgetAmt total in bold
    // just below it at 0.92, still inside the box.
    block.AddLine(boxLeft + 0.9, 0.2 + 4 * kLine + 0.02, 1.2);
    block.AddField(FieldMoney(QStringLiteral("BudgetAmt")), boxLeft + 0.9, 0.2 + 4 * kLine + 0.04, 1.2,
                   TAlign::Right, bold);

    TReportBand &comments = d.AddChild(kLine);
    // The comments band prints only when Comments holds something other than whitespace.
    comments.printIf = [](const TReportContext &c) {
        return !c.row.text(QStringLiteral("Comments")).trimmed().isEmpty();
    };
    comments.AddLabel(QStringLiteral("Comments:"), 0.5, 0, 1);
    comments.AddMemo(FieldText(QStringLiteral("Comments")), 1.6, 0, 5.8);
    // A 0.12 spacer after every project.
    d.AddChild(0.12);
}

void TJobsListRptForm::ShowReport(int cltId, int jobId, bool openOnly)
{
    // Data is set only here, and Preview then deletes the form, so each form serves one ShowReport
    // call.
    qrpt.SetData(ListsDM.SelectJobsList(cltId, jobId, openOnly));
    Preview();
}
