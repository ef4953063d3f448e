/*
 * Lays out and previews a banded, portrait, letter-size report of hours and amounts over three
 * spans, leaving the reading of rows to a subclass's Build. PreviewReport first fills the date
 * label and builds the bands with layout(). Only inside the preview's callback are the rows and
 * the totals read. The summary band's labels read m_totals through onPrint callbacks, so they show
 * the totals found by that read. The object schedules its own deletion when PreviewReport returns.
 */
#include "views/forms/RecapRptForm.h"

#include "views/RecapBuilder.h"
#include "platform/core/Formats.h"
#include "platform/report/ReportFields.h"

#include <QLocale>
#include <QScopeGuard>

namespace {
const double NameWidth = 2.2;
const double HoursWidth = 0.75;
const double AmountWidth = 0.9;
double hoursLeft(int i) { return NameWidth + i * (HoursWidth + 0.05); }
// hoursLeft(3) is 4.6, so amount columns start at 4.7, 5.65 and 6.6 (0.9 wide), and the last ends
// at 7.5.
double amountLeft(int i) { return hoursLeft(3) + 0.1 + i * (AmountWidth + 0.05); }
// Index i names the span of the i-th hours field and the i-th amount field alike.
const QStringList Spans{QStringLiteral("Today"), QStringLiteral("Month"), QStringLiteral("Period")};

} // namespace

// The company name is stored upper-cased and is printed centred at the top of each page.
TRecapRptForm::TRecapRptForm(const AcctContext &context, const QString &coName, const QString &title,
                             const QString &nameField, const QString &nameHeading)
    : CoNameLabel(coName.toUpper()), m_title(title), m_nameField(nameField), m_nameHeading(nameHeading)
{
    qrpt.Title = title;
    qrpt.Orientation = poPortrait;
    qrpt.PaperSize = Letter;
    qrpt.Font = TPrintFont{QStringLiteral("Arial"), 8, {}};
    qrpt.PrintIfEmpty = true;
    qrpt.PrintFirstPageHeader = true;
    qrpt.PrintLastPageFooter = true;
    // With no base currency found, the defaults stay: the heading reads "Amount" and the currency
    // note stays hidden.
    if (const CurrencyInfo *base = context.findCurrency(context.baseCurrencyId)) {
        CurrencyLbl = QStringLiteral("** Denotes Local Currency (") + base->descr + QStringLiteral(")");
        CurrencyLblVisible = true;
        AmountLbl = QStringLiteral("Amount **");
    }
}

void TRecapRptForm::PreviewReport(QDate fromDate, QDate thruDate)
{
    // The form goes however the preview ends: closed, cancelled, or an
    // error on the way.
    const auto done = qScopeGuard([this] { deleteLater(); });
    FromThruDateLabel = QStringLiteral("From: ") + ReportDate(fromDate) + QStringLiteral(" Thru: ") + ReportDate(thruDate);
    // The bands must exist before Preview runs. Their summary callbacks read m_totals only at
    // print time, after Build has filled it.
    layout();
    // Years of time logs take a while to read: read as the layout begins,
    // under its hourglass, the windows painting and the progress's Cancel
    // heeded meanwhile.
    qrpt.Preview([&](const std::function<void()> &breathe) {
        db::MemTable recap, total;
        Build(fromDate, thruDate, recap, total, breathe);
        // No total row leaves m_totals an empty Record. The hours totals then print blank because
        // its field list is empty.
        m_totals = total.isEmpty() ? Record() : total.at(0).toRecord();
        // Moved in, so the report holds the rows and the local table is left behind.
        qrpt.SetData(std::move(recap));
    });
}

void TRecapRptForm::layout()
{
    const double width = qrpt.BodyWidth();
    TReportBand &ph = qrpt.Band(TBandType::PageHeader, 1.15);
    ph.AddSystem(TSysData::DateTime, QString(), 0, 0, 2);
    ph.AddSystem(TSysData::PageNumber, QStringLiteral("Page: "), width - 2, 0, 2, TAlign::Right);
    ph.AddLabel(CoNameLabel, 0, 0.05, width, TAlign::Center, ArialBold(12));
    ph.AddLabel(m_title, 0, 0.3, width, TAlign::Center, ArialBold(11));
    ph.AddLabel(FromThruDateLabel, 0, 0.52, width, TAlign::Center, ArialBold(9));
    ph.AddLabel(m_nameHeading, 0, 0.95, NameWidth, TAlign::Left, ArialBold(8));
    // Spans the three hours columns: from 2.2, width 4.6 − 2.2 = 2.4.
    ph.AddLabel(QStringLiteral("Hours"), hoursLeft(0), 0.78, hoursLeft(3) - hoursLeft(0), TAlign::Center, ArialBold(8));
    // Spans the amount columns: from 4.7, width 7.55 − 4.7 = 2.85.
    ph.AddLabel(AmountLbl, amountLeft(0), 0.78, amountLeft(3) - amountLeft(0), TAlign::Center, ArialBold(8));
    for (int i = 0; i < 3; ++i) {
        ph.AddLabel(Spans[i], hoursLeft(i), 0.95, HoursWidth, TAlign::Right, ArialBold(8));
        ph.AddLabel(Spans[i], amountLeft(i), 0.95, AmountWidth, TAlign::Right, ArialBold(8));
    }
    ph.AddLine(0, 1.12, width, 1);

    TReportBand &detail = qrpt.Band(TBandType::Detail, 0.18);
    detail.AddField(FieldText(m_nameField), 0, 0, NameWidth);
    for (int i = 0; i < 3; ++i) {
        detail.AddField(FieldHours(RecapHourFields()[i], true), hoursLeft(i), 0, HoursWidth, TAlign::Right);
        detail.AddField(FieldText(RecapAmountTextFields()[i]), amountLeft(i), 0, AmountWidth, TAlign::Right);
    }

    // Its rule runs from 2.2 for 7.5 − 2.2 = 5.3, covering every figure column but not the "Report
    // Totals:" label.
    TReportBand &summary = qrpt.Band(TBandType::Summary, 0.5);
    summary.AddLabel(QStringLiteral("Report Totals:"), 0, 0.06, NameWidth, TAlign::Left, ArialBold(8));
    // Over the hours and amounts, to the right edge of the last amount.
    summary.AddLine(hoursLeft(0), 0.02, amountLeft(2) + AmountWidth - hoursLeft(0), 3);
    // The totals are known once the rows are read, as the layout begins.
    for (int i = 0; i < 3; ++i) {
        // The label text is empty at layout time. onPrint supplies the figure when the band
        // prints.
        summary.AddLabel(QString(), hoursLeft(i), 0.06, HoursWidth, TAlign::Right, ArialBold(8)).onPrint =
            [this, i](const QString &) {
                return m_totals.fieldNames().isEmpty() ? QString()
                                                       : FormatHours(m_totals.real(RecapHourFields()[i]), true);
            };
        summary.AddLabel(QString(), amountLeft(i), 0.06, AmountWidth, TAlign::Right, ArialBold(8)).onPrint =
            [this, i](const QString &) { return m_totals.text(RecapAmountTextFields()[i]); };
    }
    // The note is added only when the constructor found the base currency.
    if (CurrencyLblVisible)
        summary.AddLabel(CurrencyLbl, 0, 0.3, width, TAlign::Left);
}
