#pragma once

#include "platform/report/BandedReport.h"
#include "views/CltTimeDM.h"

#include <QObject>

class TParamsDM;

// The printed write-up / write-down of billed time: per client (a page each)
// and day, the hours and amounts as logged against those billed and the
// difference, with day, client and report totals. Made per preview; it goes
// when the preview closes.
class TClientWriteUpDownRptForm : public QObject
{
    Q_OBJECT
public:
    TClientWriteUpDownRptForm(db::Database &database, const AcctContext &context, const QString &coName,
                              QObject *owner = nullptr);

    TBandedReport qrpt;
    TCltTimeDM CltTimeDM;
    QString CoNameLabel;
    QString FromThruDateLabel;
    QString TimeAmtLbl = QStringLiteral("Amount");
    QString AmtBilledLbl = QStringLiteral("Billed");
    QString VarianceLbl = QStringLiteral("Variance");
    QString CurrencyLbl;
    bool CurrencyLblVisible = false;

    // Reads the selection lists and dates of params; returns when the
    // preview closes.
    void PreviewReport(const TParamsDM &params);
    // The text an amount prints as: the base currency's template around it
    // when the company is multi-currency.
    QString BillingAmtTextPrint(const QString &text) const;

private:
    void layout();
};
