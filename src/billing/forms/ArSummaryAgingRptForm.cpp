/*
 * Builds the A/R summary aging report: one line per client with the total due and four age
 * buckets, then a line of report totals. The constructor lays out the captions and detail fields,
 * which print the already formatted text fields named in kTexts. PreviewReport builds the aging
 * and reads the totals row, and only then adds the summary band, because the totals go into it as
 * labels with fixed text.
 */
#include "billing/forms/ArSummaryAgingRptForm.h"

#include "platform/core/DateEntry.h"
#include "platform/report/ReportFields.h"

#include <QLocale>

namespace {
// Listed in the order of Captions, so one index i picks the caption, the detail field and the
// total of a column.
const char *const kTexts[] = {"TotalArStr", "CurrentStr", "Days31to60Str", "Days61to90Str", "Days91PlusStr"};
const double kNameWidth = 2.5;
const double kAmountWidth = 1.0;
} // namespace

TArSummaryAgingRptForm::TArSummaryAgingRptForm(const ArContext &context)
    : TArRptForm(context, QStringLiteral("A/R SUMMARY AGING"), poPortrait)
{
    // The local currency, when the table has it, marks the amounts as local
    // whether or not the company uses several currencies.
    QString descr;
    if (context.localCurrencyDescr(&descr)) {
        Captions = {"TotalDue**", "Current**", "31-60 Days**", "61-90 Days**", "91+ Days**"};
        FootLabel = QStringLiteral("** Denotes Local Currency (") + descr + QLatin1Char(')');
    } else {
        Captions = {"TOTAL DUE", "CURRENT", "31-60 DAYS", "61-90 DAYS", "91+ DAYS"};
        FootLabel = QStringLiteral("** Denotes Local Currency");
    }
    TReportBand &ph = qrpt.Band(TBandType::PageHeader);
    // Taller than the base header's 0.75, so the captions placed at 0.78 fit below the date label.
    ph.height = 1.0;
    TReportBand &detail = qrpt.Band(TBandType::Detail, 0.17);
    ph.AddLabel(QStringLiteral("CLIENT"), 0, 0.78, kNameWidth, TAlign::Left, Font(8, fsBold));
    detail.AddField(FieldText(QStringLiteral("CltName")), 0, 0, kNameWidth);
    // Column i starts at 2.5 + i inches, so the five amounts run from 2.5 to 7.5, the right edge
    // of the portrait body.
    for (int i = 0; i < 5; ++i) {
        const double x = kNameWidth + i * kAmountWidth;
        ph.AddLabel(Captions[i], x, 0.78, kAmountWidth, TAlign::Right, Font(8, fsBold));
        detail.AddField(FieldText(QString::fromLatin1(kTexts[i])), x, 0, kAmountWidth, TAlign::Right);
    }
}

void TArSummaryAgingRptForm::PreviewReport(QDate agingDate)
{
    DateLabel = QStringLiteral("Aging Date: ") + dateentry::toText(agingDate, QStringLiteral("dd-MMM-yyyy"));
    RunPreview([&](const std::function<void()> &) -> db::MemTable & {
        ArRptDM.BuildAging(false, agingDate);
        QStringList totals;
        for (const char *t : kTexts)
            totals << (ArRptDM.TotalAgingMem.isEmpty() ? QString()
                                                       : ArRptDM.TotalAgingMem.at(0).text(QLatin1String(t)));
        // Built inside the loader, after BuildAging, because its labels hold the totals read just
        // above as fixed text.
        TReportBand &summary = qrpt.Band(TBandType::Summary, 0.5);
        const double right = kNameWidth + 5 * kAmountWidth;
        summary.AddLine(kNameWidth, 0.02, right - kNameWidth);
        for (int i = 0; i < 5; ++i)
            summary.AddLabel(totals[i], kNameWidth + i * kAmountWidth, 0.06, kAmountWidth, TAlign::Right);
        summary.AddLabel(FootLabel, kNameWidth, 0.26, right - kNameWidth, TAlign::Left, Font(8, fsBold));
        // Only the per-client rows go to the report; TotalAgingMem stays with the data module.
        return ArRptDM.AgingMem;
    });
}
