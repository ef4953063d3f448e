#include "views/forms/ViewClientRecapForm.h"

#include "app/KVAcctDM.h"
#include "views/CltTimeDM.h"
#include "views/forms/ClientRecapRptForm.h"
#include "views/forms/ViewReads.h"

#include <memory>

TViewClientRecapForm::TViewClientRecapForm(TKVAcctDM &kvacct, QWidget *parent)
    : TRecapView(kvacct,
                 {QStringLiteral("Client Recap"), QStringLiteral("Client Time"),
                  {QStringLiteral("print"), QStringLiteral("help")}, HelpContext, QStringLiteral("CltName"),
                  QStringLiteral("Client")},
                 parent),
      m_dm(nullptr)
{
    LoadRecap();
}

void TViewClientRecapForm::LoadRecap()
{
    // Years of logs: the hourglass, and the windows painting as they are
    // read. The client-time module takes the settings in force as it is
    // made: a new one for each read, the last one kept once it has read.
    TViewReads::Reading reading(reads());
    auto dm = std::make_unique<TCltTimeDM>(m_kvacct);
    dm->BuildClientRecap(true, FromDate(), ThruDate(), reading.breather());
    showRecap(dm->CltRecapMem, dm->context());
    dm->setParent(this);
    delete m_dm;
    m_dm = dm.release();
}

void TViewClientRecapForm::PrintRecap()
{
    (new TClientRecapRptForm(m_kvacct.KVAcctDatabase.db(), AcctContext::from(m_kvacct), m_kvacct.CoName))
        ->PreviewReport(FromDate(), ThruDate());
}
