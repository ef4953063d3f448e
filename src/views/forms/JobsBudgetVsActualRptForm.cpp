/*
 * Lays out and previews the budget-against-actual report for projects. The constructor sets the
 * title and paper. PreviewReport lays out the bands first, then gives Preview a reader that builds
 * the figures for the client and job and sets them as the report's data. A scope guard schedules
 * this object's deletion however PreviewReport is left. layout puts the date, page number and
 * company name in the page header, starts each client on a new page, and gives each project five
 * captioned lines of three money columns.
 */
#include "views/forms/JobsBudgetVsActualRptForm.h"

#include "platform/report/ReportFields.h"

#include <QScopeGuard>

namespace {
const QString Mask = QStringLiteral("##,###,##0.00");
const double LabelWidth = 2.6;
const double ColWidth = 1.3;
double colLeft(int i) { return 3.2 + i * (ColWidth + 0.2); }

} // namespace

TJobsBudgetVsActualRptForm::TJobsBudgetVsActualRptForm(db::Database &database, const AcctContext &context,
                                                       const QString &coName, QObject *owner)
    : QObject(owner), JobTimeDM(database, context, this), CoNameLabel(coName.toUpper())
{
    qrpt.Title = QStringLiteral("PROJECT BUDGET vs ACTUAL");
    qrpt.Orientation = poPortrait;
    qrpt.PaperSize = Letter;
    qrpt.PrintIfEmpty = true;
}

void TJobsBudgetVsActualRptForm::PreviewReport(int cltId, int jobId, bool openOnly)
{
    // deleteLater runs on every way out of PreviewReport, including a throw from the build inside
    // Preview.
    const auto done = qScopeGuard([this] { deleteLater(); });
    // The bands must exist before Preview starts reading data into them.
    layout();
    // Read as the layout begins, under its hourglass.
    qrpt.Preview([&](const std::function<void()> &) {
        JobTimeDM.BuildBudgetVsActual(cltId, jobId, openOnly);
        qrpt.SetData(JobTimeDM.JobsRecapMem.records());
    });
}

void TJobsBudgetVsActualRptForm::layout()
{
    const double width = qrpt.BodyWidth();
    TReportBand &ph = qrpt.Band(TBandType::PageHeader, 0.6);
    ph.AddSystem(TSysData::DateTime, QString(), 0, 0, 2);
    // The page number sits right-aligned in the last 2 units of the body width.
    ph.AddSystem(TSysData::PageNumber, QStringLiteral("Page: "), width - 2, 0, 2, TAlign::Right);
    ph.AddLabel(CoNameLabel, 0, 0.05, width, TAlign::Center, ArialBold(12));
    ph.AddLabel(QStringLiteral("PROJECT BUDGET vs ACTUAL"), 0, 0.3, width, TAlign::Center, ArialBold(12));

    TReportGroup &client = qrpt.AddGroup(FieldText(QStringLiteral("CltName")));
    // Each client starts a fresh page, and its header repeats on the pages that follow.
    client.forceNewPage = true;
    client.repeatHeader = true;
    TReportBand &gh = client.Header(0.55);
    gh.AddLabel(QStringLiteral("CLIENT:"), 0, 0, 0.6, TAlign::Left, ArialBold(9));
    gh.AddField(FieldText(QStringLiteral("CltName")), 0.65, 0, 4, TAlign::Left, ArialBold(9));
    gh.AddLabel(QStringLiteral("PROJECT"), 0, 0.35, LabelWidth, TAlign::Left, ArialBold(8));
    gh.AddLabel(QStringLiteral("TIME"), colLeft(0), 0.35, ColWidth, TAlign::Right, ArialBold(8));
    gh.AddLabel(QStringLiteral("EXPENSES"), colLeft(1), 0.35, ColWidth, TAlign::Right, ArialBold(8));
    gh.AddLabel(QStringLiteral("TIME AND"), colLeft(2), 0.2, ColWidth, TAlign::Right, ArialBold(8));
    gh.AddLabel(QStringLiteral("EXPENSES"), colLeft(2), 0.35, ColWidth, TAlign::Right, ArialBold(8));
    gh.AddLine(0, 0.52, width, 1);

    // ruleBefore is the width handed to AddLine for a rule drawn above the line; 0 means no rule.
    struct Line { QString caption; QStringList fields; int ruleBefore; };
    const QList<Line> lines{
        {QStringLiteral("Budgeted:"), {"BudgetTimeAmt", "BudgetExpenses", "BudgetAmt"}, 0},
        {QStringLiteral("Billed To Date:"), {"BilledTimeAmt", "BilledExpenses", "BilledAmt"}, 3},
        {QStringLiteral("Unbilled:"), {"UnbilledTimeAmt", "UnbilledExpenses", "UnbilledAmt"}, 0},
        {QStringLiteral("Total Billed / Unbilled:"), {"TimeAmt", "Expenses", "BilledUnbilledAmt"}, 1},
        {QStringLiteral("Over / Under:"), {"VarianceTimeAmt", "VarianceExpenses", "VarianceAmt"}, 3}};
    TReportBand &detail = qrpt.Band(TBandType::Detail, 1.35);
    detail.AddField(FieldText(QStringLiteral("JobName")), 0, 0.02, width, TAlign::Left, ArialBold(8));
    double top = 0.22;
    for (const Line &l : lines) {
        if (l.ruleBefore) {
            detail.AddLine(colLeft(0), top, colLeft(2) + ColWidth - colLeft(0), l.ruleBefore);
            top += 0.04;
        }
        // Captions end 0.2 left of column 0, so their left edge is 3.2 − 0.2 − 2.6 = 0.4.
        detail.AddLabel(l.caption, colLeft(0) - 0.2 - LabelWidth, top, LabelWidth, TAlign::Right);
        for (int i = 0; i < 3; ++i)
            detail.AddField(FieldMoney(l.fields[i], Mask), colLeft(i), top, ColWidth, TAlign::Right);
        top += 0.2;
    }
}
