#pragma once

#include "platform/report/BandedReport.h"
#include "views/JobTimeDM.h"

#include <QObject>

// The printed budget against actual of one client's projects: a block per
// project with its budget, billed, unbilled, total and over / under lines.
// Made per preview; it goes when the preview closes.
class TJobsBudgetVsActualRptForm : public QObject
{
    Q_OBJECT
public:
    TJobsBudgetVsActualRptForm(db::Database &database, const AcctContext &context, const QString &coName,
                               QObject *owner = nullptr);

    TBandedReport qrpt;
    TJobTimeDM JobTimeDM;
    QString CoNameLabel;

    // Returns when the preview closes.
    void PreviewReport(int cltId, int jobId, bool openOnly);

private:
    void layout();
};
