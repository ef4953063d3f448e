#pragma once

#include "billing/BillingContext.h"
#include "billing/MastersDM.h"
#include "platform/core/ConvertedFigures.h"
#include "platform/db/MemTable.h"

#include <QDate>
#include <QObject>

namespace db { class Database; class FolderDatabase; }
class TKVAcctDM;

// The invoices of a date range with their totals in the local currency
// (InvListMem), and the company's unbilled time logs and expenses with
// names filled in and amounts in each client's currency (WorkDtlMem). Reads
// only. A QObject so that the printed invoice lists can be handed the one
// whose list the view shows.
class TInvViewsDM : public QObject
{
    Q_OBJECT
public:
    TInvViewsDM(db::FolderDatabase &companyDb, BillingContext context, QObject *owner = nullptr);
    // On the open company.
    explicit TInvViewsDM(TKVAcctDM &kvacct, QObject *owner = nullptr);

    const BillingContext &context() const { return m_ctx; }
    // The amount template of the base currency; empty when there is none.
    QString baseCurrencySymbol() const;
    // How the worksheet names the currency of a figure while the company
    // bills in several currencies: the amount template of the currency a
    // client of the unbilled work is billed in, or of the local currency (a
    // currency without a template by its code, "EUR 12.00"); empty otherwise
    // (or when the client or its currency is gone).
    QString clientCurrencySymbol(int cltId) const;
    QString localCurrencySymbol() const;
    // The template amounts of that currency are named by (empty in a
    // company of one currency).
    QString currencySymbolOf(int currencyId) const;

    db::MemTable InvListMem;
    db::MemTable WorkDtlMem;
    TMastersDM &masters() { return m_masters; }

    // orderBy is one of the view's own ORDER BY lists, never user text.
    // CltId 0 or less lists every client; both dates are included.
    void SelectInvoices(int cltId, const QString &orderBy, const QDate &fromDate, const QDate &thruDate);
    // The order of the Invoices view's sorts: 0 date, 1 invoice number,
    // 2 client / date, 3 client / project / date (any other: number).
    static QString InvoiceListOrder(int sortBy);
    // Every unbilled item of the company (an item whose Billed mark was
    // never set counts as unbilled), sorted by client name, project name,
    // kind, task, date and description. AmtBilled and TaxAmtBilled are in
    // the client's currency, CvtAmtBilled and CvtTaxAmtBilled in the local
    // one, each item from its own currency (the same amounts when the
    // company has one currency).
    void BuildUnbilledWork();
    // One client's line of the unbilled work in the local currency: `shown`
    // its sums (time, expenses, tax) as the line shows them, in the client's
    // currency, converted as one figure at that currency's rate, so that the
    // lines of all clients add up to the local total to bill. A client whose
    // line is in no currency that converts (the client or its currency gone,
    // a rate of 0: its items stay in their own currencies) counts with
    // `itemsLocal`, the same sums of its items' local amounts. With one
    // currency, the sums as they are.
    ConvertedFigures ClientLineInLocal(int cltId, const std::vector<Money> &shown,
                                       const std::vector<Money> &itemsLocal) const;

    static constexpr int ExpenseTaskId = 999999999;

private:
    void LoadUnbilledTime();
    void LoadUnbilledExpenses();
    void LoadUnbilledVendorExpenses();
    void loadItems(const QString &table, int typeRecord);
    void FillClientNames();
    void FillProjectNames();
    void FillEmployeeInitials();
    void FillTaskDescriptions();
    db::Database &database() const;

    db::FolderDatabase &m_companyDb;
    BillingContext m_ctx;
    TMastersDM m_masters;
    // The clients of the unbilled work while it is built, each read once:
    // its row, or none when it is not found.
    QHash<int, std::optional<Record>> m_workClients;
    // The currency of each client of the unbilled work (multi-currency only).
    QHash<int, int> m_workClientCurrencies;
};
