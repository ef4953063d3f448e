#include "billing/ArRptDM.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"

namespace {

const QStringList kCRFields = {"AcctName", "TransDate", "CltName", "ID", "CltId", "BankID", "TypeTrans",
                               "ArPaymentId", "DocNo", "ApplyToNo", "Amt", "CashAmt", "DiscAmt", "AdjAmt",
                               "AdjComments", "Comments", "CurrencyId", "CurrencyCode", "ExchangeRate", "ArAmt",
                               "CvtAmt", "CvtCashAmt", "CvtArAmt", "CvtAdjAmt"};

db::SortKeys keys(std::initializer_list<const char *> names)
{
    db::SortKeys k;
    for (const char *n : names)
        k << db::SortKey{QString::fromLatin1(n)};
    return k;
}

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

} // namespace

TArRptDM::TArRptDM(db::FolderDatabase &companyDb, BillingContext context)
    : CRMem(kCRFields), m_companyDb(companyDb), m_ctx(std::move(context))
{
}

TArRptDM::TArRptDM(TKVAcctDM &kvacct)
    : TArRptDM(kvacct.KVAcctDatabase, BillingContext::fromKVAcct(kvacct, TDebugDM::instance()))
{
}

db::Database &TArRptDM::database() const
{
    return m_companyDb.db();
}

Money TArRptDM::Converted(Money amount, double rate) const
{
    if (!m_ctx.multiCurrency)
        return amount;
    return RoundCurrency(Money::fromDouble(amount.toDouble() * rate));
}

void TArRptDM::LoadClientPayments(const QDate &fromDate, const QDate &thruDate)
{
    CRMem.clear();
    const RecordSet rows = database().query(
        QStringLiteral("SELECT BankAcct.AcctName, ArActy.TransDate, Clients.CltName, ArActy.ID, ArActy.CltId, "
                       "ArActy.BankID, ArActy.TypeTrans, ArActy.ArPaymentId, ArActy.DocNo, ArActy.ApplyToNo, "
                       "ArActy.Amt, ArActy.CashAmt, ArActy.DiscAmt, ArActy.AdjAmt, ArActy.AdjComments, "
                       "ArActy.Comments, ArActy.CurrencyId, ArActy.ExchangeRate FROM ArActy "
                       "LEFT JOIN Clients ON ArActy.CltId = Clients.ID LEFT JOIN BankAcct ON ArActy.BankID = BankAcct.ID "
                       "WHERE ArActy.TransDate >= ? AND ArActy.TransDate <= ? AND ArActy.TypeTrans = 2 "
                       "ORDER BY BankAcct.AcctName, ArActy.CurrencyId, ArActy.TransDate, Clients.CltName, "
                       "ArActy.ArPaymentId, ArActy.DocNo, ArActy.ID"),
        {db::dateText(fromDate), db::dateText(thruDate)});
    for (const Record &q : rows) {
        Record r = CRMem.newRecord();
        for (const char *f : {"AcctName", "TransDate", "CltName", "ID", "CltId", "BankID", "TypeTrans", "ArPaymentId",
                              "DocNo", "ApplyToNo", "Amt", "AdjComments", "Comments", "CurrencyId", "ExchangeRate"})
            r.setValue(f, q.value(QString::fromLatin1(f)));
        const double rate = q.real(QStringLiteral("ExchangeRate"));
        const Money amt = q.money(QStringLiteral("Amt"));
        const Money disc = q.money(QStringLiteral("DiscAmt"));
        const Money adj = q.money(QStringLiteral("AdjAmt"));
        r.setValue("AdjAmt", money(adj + disc));
        r.setValue("ArAmt", money(-amt));
        r.setValue("CvtAmt", money(Converted(amt, rate)));
        r.setValue("CvtArAmt", money(Converted(-amt, rate)));
        r.setValue("CvtCashAmt", money(Converted(q.money(QStringLiteral("CashAmt")), rate)));
        r.setValue("CvtAdjAmt", money(Converted(adj, rate) + Converted(disc, rate)));
        const BillingCurrency *c = m_ctx.findCurrency(q.id(QStringLiteral("CurrencyId")));
        r.setValue("CurrencyCode", c ? c->symbol.left(3) : QString());
        CRMem.append(r);
    }
}

void TArRptDM::SortClientPayments(int byClient)
{
    if (byClient == 0)
        CRMem.sort(keys({"AcctName", "BankID", "TransDate", "CltName", "CltId", "DocNo", "ArPaymentId", "ApplyToNo"}));
    else
        CRMem.sort(keys({"CltName", "CltId", "TransDate", "DocNo", "ArPaymentId", "ApplyToNo"}));
}
