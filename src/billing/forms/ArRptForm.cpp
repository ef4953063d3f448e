/*
 * Gives the receivables reports their shared page setup, band layout and preview. The constructor
 * sets the paper, the margins and the page header. A subclass constructor then calls
 * GroupedByClient with its columns to add the group, detail, footer and summary bands. The
 * subclass's PreviewReport calls RunPreview with a loader that fills one of the data module's
 * tables. RunPreview moves that table into the report and schedules the form's deletion once the
 * preview returns.
 */
#include "billing/forms/ArRptForm.h"

#include "platform/report/ReportFields.h"

#include <QScopeGuard>
#include <utility>

TArRptForm::TArRptForm(const ArContext &context, const QString &title, TPrinterOrientation orientation)
    : ArRptDM(context.db(), context.billing), CoNameLabel(context.coName.toUpper()), m_ctx(context)
{
    qrpt.Title = title;
    qrpt.Orientation = orientation;
    qrpt.PaperSize = Letter;
    qrpt.MarginTop = qrpt.MarginBottom = qrpt.MarginLeft = qrpt.MarginRight = 0.5;
    qrpt.Font = Font(8);
    qrpt.PrintIfEmpty = true;
    qrpt.PrintFirstPageHeader = true;
    // Read after the orientation and margins are set, since they decide the body width. For
    // example, portrait Letter gives 8.5 − 0.5 − 0.5 = 7.5 inches, and the header items are placed
    // against it.
    const double w = qrpt.BodyWidth();
    TReportBand &ph = qrpt.Band(TBandType::PageHeader, 0.75);
    ph.AddSystem(TSysData::DateTime, QString(), 0, 0, 2, TAlign::Left, Font(8));
    // The page number takes the last 2 inches of the body, right-aligned to its edge.
    ph.AddSystem(TSysData::PageNumber, QStringLiteral("Page: "), w - 2, 0, 2, TAlign::Right, Font(8));
    ph.AddLabel(CoNameLabel, 0, 0.05, w, TAlign::Center, Font(12, fsBold));
    ph.AddLabel(title, 0, 0.25, w, TAlign::Center, Font(12, fsBold));
    // A field rather than a label, because DateLabel is read when the header prints. PreviewReport
    // sets it after construction.
    ph.AddField([this](const TReportContext &) { return DateLabel; }, 0, 0.5, w / 2, TAlign::Left,
                Font(10, fsBold));
}

TPrintFont TArRptForm::Font(int size, TFontStyles style)
{
    return TPrintFont{QStringLiteral("Arial"), size, style};
}

void TArRptForm::GroupedByClient(const QVector<ArRptColumn> &columns, const QString &clientTotals,
                                 const QString &reportTotals)
{
    // A group per client id: two clients of one name stay apart (their rows
    // come by name, then id).
    TReportGroup &group = qrpt.AddGroup(FieldInteger(QStringLiteral("CltId")));
    group.repeatHeader = true;
    TReportBand &gh = group.Header(0.55);
    gh.AddLabel(QStringLiteral("Client:"), 0, 0.05, 0.6, TAlign::Left, Font(10, fsBold));
    gh.AddField(FieldText(QStringLiteral("CltName")), 0.6, 0.05, 4, TAlign::Left, Font(10, fsBold));
    TReportBand &detail = qrpt.Band(TBandType::Detail, 0.17);
    TReportBand &comments = detail.AddChild(0.17);
    // The comments line prints only for rows whose Comments field is not null.
    comments.printIf = [](const TReportContext &c) { return !c.row.isNull(QStringLiteral("Comments")); };
    TReportBand &footer = group.Footer(0.3);
    TReportBand &summary = qrpt.Band(TBandType::Summary, 0.3);

    double x = 0;
    // -1 marks that no sum column has been met yet; afterwards it holds the x of the first sum
    // column.
    double firstSum = -1;
    for (const ArRptColumn &c : columns) {
        // A one-line heading sits at 0.35, level with the second line of a two-line heading.
        if (c.heading2.isEmpty()) {
            gh.AddLabel(c.heading1, x, 0.35, c.width, TAlign::Center, Font(8, fsBold));
        } else {
            gh.AddLabel(c.heading1, x, 0.22, c.width, TAlign::Center, Font(8, fsBold));
            gh.AddLabel(c.heading2, x, 0.35, c.width, TAlign::Center, Font(8, fsBold));
        }
        detail.AddField(c.expr, x, 0, c.width, c.align);
        if (!c.sumField.isEmpty()) {
            if (firstSum < 0)
                firstSum = x;
            footer.AddSum(MoneyOf(c.sumField), QStringLiteral("##,###,##0.00"), x, 0.08, c.width, TAlign::Right,
                          Font(8, fsBold));
            summary.AddSum(MoneyOf(c.sumField), QStringLiteral("##,###,##0.00"), x, 0.08, c.width, TAlign::Right,
                           Font(8, fsBold));
        }
        x += c.width;
    }
    // With no sum column, the comments and the footer line span the whole width from 0, and the
    // totals labels get no width.
    if (firstSum < 0)
        firstSum = 0;
    comments.AddField(FieldText(QStringLiteral("Comments")), firstSum, 0, x - firstSum, TAlign::Right);
    footer.AddLine(firstSum, 0.02, x - firstSum);
    footer.AddLabel(clientTotals, 0, 0.08, firstSum, TAlign::Right, Font(8, fsBold));
    // The summary line spans the full width, unlike the footer line, which starts at the first sum
    // column.
    summary.AddLine(0, 0.02, x);
    summary.AddLabel(reportTotals, 0, 0.08, firstSum, TAlign::Right, Font(8, fsBold));
}

void TArRptForm::RunPreview(const Loader &load)
{
    // The form goes however the preview ends: closed, cancelled, or an
    // error on the way.
    const auto done = qScopeGuard([this] { deleteLater(); });
    qrpt.Preview([&](const std::function<void()> &breathe) {
        db::MemTable &rows = load(breathe);
        // The data module keeps an empty table of the same fields.
        qrpt.SetData(std::exchange(rows, db::MemTable(rows.fields())));
    });
}
