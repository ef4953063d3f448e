/*
 * Feeds the generic recap report from client time: Build has TCltTimeDM produce the per-client
 * recap and its total for the date range, then copies both tables into the report's
 * out-parameters.
 */
#include "views/forms/ClientRecapRptForm.h"

TClientRecapRptForm::TClientRecapRptForm(db::Database &database, const AcctContext &context, const QString &coName)
    : TRecapRptForm(context, coName, QStringLiteral("CLIENT RECAP"), QStringLiteral("CltName"),
                    QStringLiteral("Client")),
      CltTimeDM(database, context)
{
}

// breathe is passed through so that the build can keep the interface responsive while it reads.
void TClientRecapRptForm::Build(QDate fromDate, QDate thruDate, db::MemTable &recap, db::MemTable &total,
                              const std::function<void()> &breathe)
{
    CltTimeDM.BuildClientRecap(false, fromDate, thruDate, breathe);
    recap = CltTimeDM.CltRecapMem;
    total = CltTimeDM.CltRecapTotalMem;
}
