#pragma once

#include "billing/ArContext.h"
#include "billing/ArRptDM.h"
#include "platform/report/BandedReport.h"

#include <QObject>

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
    // Puts the date label into the page header and opens the preview; the
    // form is deleted afterwards.
    void RunPreview(const RecordSet &rows);
    static TPrintFont Font(int size, TFontStyles style = {});

    ArContext m_ctx;
};
