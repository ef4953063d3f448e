#include "views/forms/ViewClientRecapForm.h"

#include "app/KVAcctDM.h"
#include "platform/ui/BusyCursor.h"
#include "views/CltTimeDM.h"
#include "views/forms/ClientRecapRptForm.h"

TViewClientRecapForm::TViewClientRecapForm(TKVAcctDM &kvacct, QWidget *parent)
    : TRecapView(kvacct,
                 {QStringLiteral("Client Recap"), QStringLiteral("Client Time"),
                  {QStringLiteral("print"), QStringLiteral("help")}, HelpContext, QStringLiteral("CltName"),
                  QStringLiteral("Client")},
                 parent),
      m_dm(new TCltTimeDM(kvacct, this))
{
    LoadRecap();
}

void TViewClientRecapForm::LoadRecap()
{
    // Years of logs: the hourglass, and the windows painting as they are read.
    ui::BusyLoad busy;
    m_dm->BuildClientRecap(true, FromDate(), ThruDate(), busy.breather());
    showRecap(m_dm->CltRecapMem);
}

void TViewClientRecapForm::PrintRecap()
{
    (new TClientRecapRptForm(m_kvacct.KVAcctDatabase.db(), m_dm->context(), m_kvacct.CoName))
        ->PreviewReport(FromDate(), ThruDate());
}
