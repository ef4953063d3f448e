/*
 * Lays out and previews the printed client write-up and write-down report in landscape on letter
 * paper. The constructor fixes the page and the currency labels, and PreviewReport sets the date
 * label, builds the bands and groups in layout, then has the preview read the data through
 * TCltTimeDM at the start of layout. Every amount cell and sum prints through BillingAmtTextPrint,
 * so a multi-currency company sees the base currency's template. The object deletes itself once
 * the preview is over.
 */
#include "views/forms/ClientWriteUpDownRptForm.h"

#include "platform/core/Formats.h"
#include "app/ParamsDM.h"
#include "platform/core/RegionalSettings.h"
#include "platform/report/ReportFields.h"

#include <QLocale>
#include <QScopeGuard>

namespace {
// Column lefts and widths, inches from the left margin (landscape body: 10").
struct Col { double left, width; };
// The columns run left to right with gaps of about 0.05 inch: DateCol takes 0 to 0.8 and JobCol
// starts at 0.85. AmtVarCol ends at 9.3 + 0.7 = 10.0, the full body width.
const Col DateCol{0, 0.8}, JobCol{0.85, 1.5}, EmpCol{2.4, 0.6}, DescrCol{3.05, 2.6}, HoursCol{5.7, 0.6},
    BilledHoursCol{6.35, 0.6}, HoursVarCol{7.0, 0.55}, AmtCol{7.6, 0.8}, AmtBilledCol{8.45, 0.8},
    AmtVarCol{9.3, 0.7};
// Detail amounts and group sums use separate masks.
const QString AmountMask = QStringLiteral("####,##0.00");
const QString SumMask = QStringLiteral("###,##0.00");

} // namespace

TClientWriteUpDownRptForm::TClientWriteUpDownRptForm(db::Database &database, const AcctContext &context,
                                                     const QString &coName, QObject *owner)
    : QObject(owner), CltTimeDM(database, context, this), CoNameLabel(coName.toUpper())
{
    qrpt.Title = QStringLiteral("CLIENT WRITE UP / WRITE DOWN REPORT");
    qrpt.Orientation = poLandscape;
    qrpt.PaperSize = Letter;
    qrpt.Font = TPrintFont{QStringLiteral("Arial"), 8, {}};
    qrpt.PrintIfEmpty = true;
    // Only when the base currency is found do the amount headings get "**" and the legend at the
    // foot of the summary get switched on; otherwise the plain default labels stay.
    if (const CurrencyInfo *base = context.findCurrency(context.baseCurrencyId)) {
        CurrencyLbl = QStringLiteral("** Denotes Local Currency (") + base->descr + QStringLiteral(")");
        CurrencyLblVisible = true;
        TimeAmtLbl = QStringLiteral("Amount**");
        AmtBilledLbl = QStringLiteral("Billed**");
        VarianceLbl = QStringLiteral("Variance**");
    }
}

QString TClientWriteUpDownRptForm::BillingAmtTextPrint(const QString &text) const
{
    const AcctContext &ctx = CltTimeDM.context();
    // For a single-currency company the masked text prints unchanged.
    return ctx.multiCurrency ? ParseAmount(text, ctx.baseCurrencySymbol) : text;
}

void TClientWriteUpDownRptForm::PreviewReport(const TParamsDM &params)
{
    const QDate from = params.ParamsMem.date(QStringLiteral("FromDate"));
    const QDate thru = params.ParamsMem.date(QStringLiteral("ThruDate"));
    // The form goes however the preview ends: closed, cancelled, or an
    // error on the way.
    const auto done = qScopeGuard([this] { deleteLater(); });
    FromThruDateLabel = QStringLiteral("From: ") + ReportDate(from) + QStringLiteral(" Thru: ") + ReportDate(thru);
    // layout must run after FromThruDateLabel is set, because the page header takes the label's
    // text when the band is built.
    layout();
    // Read as the layout begins, under its hourglass.
    qrpt.Preview([&](const std::function<void()> &breathe) {
        CltTimeDM.OpenWriteUpDown(params, from, thru, breathe);
        // std::exchange moves the query into the report and leaves an empty RecordSet in the data
        // module, so the rows are not held twice.
        qrpt.SetData(std::exchange(CltTimeDM.ClientWriteUpDownQry, RecordSet()));
    });
}

void TClientWriteUpDownRptForm::layout()
{
    // A shared print hook for every amount field and sum, so that detail and totals follow the
    // same currency rule.
    const auto amountPrint = [this](const QString &t) { return BillingAmtTextPrint(t); };
    const double width = qrpt.BodyWidth();

    // The page header is 1.3 inches high: the titles, the client line at 0.72, two rows of column
    // headings at 0.95 and 1.1, and a rule at 1.27.
    TReportBand &ph = qrpt.Band(TBandType::PageHeader, 1.3);
    ph.AddSystem(TSysData::DateTime, QString(), 0, 0, 2);
    ph.AddSystem(TSysData::PageNumber, QStringLiteral("Page: "), width - 2, 0, 2, TAlign::Right);
    ph.AddLabel(CoNameLabel, 0, 0.05, width, TAlign::Center, ArialBold(12));
    ph.AddLabel(QStringLiteral("CLIENT WRITE UP / WRITE DOWN REPORT"), 0, 0.3, width, TAlign::Center, ArialBold(11));
    ph.AddLabel(FromThruDateLabel, 0, 0.52, width, TAlign::Center, ArialBold(9));
    ph.AddLabel(QStringLiteral("Client:"), 0, 0.72, 0.5, TAlign::Left, ArialBold(9));
    ph.AddField(FieldText(QStringLiteral("CltName")), 0.55, 0.72, 4, TAlign::Left, ArialBold(9));
    // Two heading lines: a few columns put a first word on the upper line above the lower one.
    const double upper = 0.95, lower = 1.1;
    ph.AddLabel(QStringLiteral("Date"), DateCol.left, lower, DateCol.width, TAlign::Left, ArialBold(8));
    ph.AddLabel(QStringLiteral("Project"), JobCol.left, lower, JobCol.width, TAlign::Left, ArialBold(8));
    ph.AddLabel(QStringLiteral("Employee"), EmpCol.left, lower, EmpCol.width, TAlign::Left, ArialBold(8));
    ph.AddLabel(QStringLiteral("Description"), DescrCol.left, lower, DescrCol.width, TAlign::Left, ArialBold(8));
    ph.AddLabel(QStringLiteral("Time Log"), HoursCol.left, upper, HoursCol.width, TAlign::Right, ArialBold(8));
    ph.AddLabel(QStringLiteral("Hours"), HoursCol.left, lower, HoursCol.width, TAlign::Right, ArialBold(8));
    ph.AddLabel(QStringLiteral("Hours"), BilledHoursCol.left, upper, BilledHoursCol.width, TAlign::Right, ArialBold(8));
    ph.AddLabel(QStringLiteral("Billed"), BilledHoursCol.left, lower, BilledHoursCol.width, TAlign::Right, ArialBold(8));
    ph.AddLabel(QStringLiteral("Variance"), HoursVarCol.left, lower, HoursVarCol.width, TAlign::Right, ArialBold(8));
    ph.AddLabel(QStringLiteral("Time Log"), AmtCol.left, upper, AmtCol.width, TAlign::Right, ArialBold(8));
    ph.AddLabel(TimeAmtLbl, AmtCol.left, lower, AmtCol.width, TAlign::Right, ArialBold(8));
    ph.AddLabel(QStringLiteral("Amount"), AmtBilledCol.left, upper, AmtBilledCol.width, TAlign::Right, ArialBold(8));
    ph.AddLabel(AmtBilledLbl, AmtBilledCol.left, lower, AmtBilledCol.width, TAlign::Right, ArialBold(8));
    ph.AddLabel(VarianceLbl, AmtVarCol.left, lower, AmtVarCol.width, TAlign::Right, ArialBold(8));
    ph.AddLine(0, 1.27, width, 1);

    // A page per client id: two clients of one name are two clients.
    TReportGroup &client = qrpt.AddGroup(FieldInteger(QStringLiteral("CltId")));
    client.forceNewPage = true;
    client.Header(0.02);
    // Nested inside the client group, the day group breaks on each LogDate within a client, and
    // its footer gives the day totals.
    TReportGroup &day = qrpt.AddGroup(FieldText(QStringLiteral("LogDate")));
    day.Header(0.02);

    TReportBand &detail = qrpt.Band(TBandType::Detail, 0.18);
    const QString shortDate = RegionalSettings::current().shortDateFormat;
    detail.AddField(FieldDate(QStringLiteral("LogDate"), shortDate), DateCol.left, 0, DateCol.width);
    // Project and description are memos, so long text can wrap and make the detail row taller than
    // 0.18 inch.
    detail.AddMemo(FieldText(QStringLiteral("JobName")), JobCol.left, 0, JobCol.width);
    detail.AddField(FieldText(QStringLiteral("Initials")), EmpCol.left, 0, EmpCol.width);
    detail.AddMemo(FieldText(QStringLiteral("Descr")), DescrCol.left, 0, DescrCol.width);
    detail.AddField(FieldHours(QStringLiteral("NoHours")), HoursCol.left, 0,
                    HoursCol.width, TAlign::Right);
    detail.AddField(FieldHours(QStringLiteral("NoHoursBilled")), BilledHoursCol.left, 0,
                    BilledHoursCol.width, TAlign::Right);
    detail.AddField([](const TReportContext &c) { return FormatHours(c.row.real(QStringLiteral("HoursVariance"))); },
                    HoursVarCol.left, 0, HoursVarCol.width, TAlign::Right);
    const Col amountCols[] = {AmtCol, AmtBilledCol, AmtVarCol};
    const QString amountFields[] = {QStringLiteral("CvtBillingAmt"), QStringLiteral("CvtAmtBilled"),
                                    QStringLiteral("AmtVariance")};
    for (int i = 0; i < 3; ++i)
        detail.AddField(FieldMoney(amountFields[i], AmountMask), amountCols[i].left, 0, amountCols[i].width,
                        TAlign::Right)
            .onPrint = amountPrint;

    const double rulesLeft = AmtCol.left;
    // The total rules cover the three amount columns: 9.3 + 0.7 − 7.6 = 2.4 inches from AmtCol's
    // left.
    const double rulesWidth = AmtVarCol.left + AmtVarCol.width - AmtCol.left;
    // Each totals band draws a rule, a right-aligned caption under the description column, and the
    // sums of the three amount fields; rule is passed as 1 for the day, 2 for the client and 3 for
    // the report.
    const auto totals = [&](TReportBand &band, const QString &caption, int rule) {
        band.AddLine(rulesLeft, 0.02, rulesWidth, rule);
        band.AddLabel(caption, DescrCol.left, 0.06, DescrCol.width, TAlign::Right, ArialBold(8));
        for (int i = 0; i < 3; ++i)
            band.AddSum(MoneyOf(amountFields[i]), SumMask, amountCols[i].left, 0.06, amountCols[i].width,
                        TAlign::Right, ArialBold(8))
                .onPrint = amountPrint;
    };
    totals(day.Footer(0.3), QStringLiteral("Totals for Log Date:"), 1);
    totals(client.Footer(0.3), QStringLiteral("Client Totals:"), 2);
    TReportBand &summary = qrpt.Band(TBandType::Summary, 0.5);
    totals(summary, QStringLiteral("Report Totals:"), 3);
    // The legend only appears when the constructor found the base currency.
    if (CurrencyLblVisible)
        summary.AddLabel(CurrencyLbl, 0, 0.3, width, TAlign::Left);
}
