#pragma once

#include "billing/ArContext.h"
#include "billing/ArRptDM.h"
#include "platform/report/BandedReport.h"

#include <QObject>
#include <functional>

// One column of a receivables report: its heading (one or two lines), the
// field it prints and, for amount columns, the field its totals add up.
struct ArRptColumn
{
    QString heading1;
    QString heading2;
    TReportExpr expr;
    double width = 1.0;
    TAlign align = TAlign::Left;
    QString sumField;
};

// The common body of the receivables reports: Letter paper, half-inch
// margins, Arial; a page header with the time of printing, the page number,
// the company's name and the title in capitals and the date label. Each
// report makes its own data module; the form goes when its preview closes.
class TArRptForm : public QObject
{
    Q_OBJECT
public:
    TArRptDM ArRptDM;
    TBandedReport qrpt;
    QString CoNameLabel;
    QString DateLabel;

protected:
    TArRptForm(const ArContext &context, const QString &title, TPrinterOrientation orientation);

    // Lays out a report grouped by client name: the group header (client and
    // headings, again on each new page), the detail with a comments line
    // under the amounts when the row has comments, the client footer and the
    // report summary with the totals of the sum columns.
    void GroupedByClient(const QVector<ArRptColumn> &columns, const QString &clientTotals,
                         const QString &reportTotals);
    // Opens the preview of the rows `load` reads into a table of the data
    // module (calling `breathe` every few hundred rows) and names: they are
    // read as the layout begins (TBandedReport::Preview), and handed to the
    // report, which reads them as it prints and lets them go once laid out.
    // The form is deleted afterwards.
    using Loader = std::function<db::MemTable &(const std::function<void()> &breathe)>;
    void RunPreview(const Loader &load);
    static TPrintFont Font(int size, TFontStyles style = {});

    ArContext m_ctx;
};
