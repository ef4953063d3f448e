#pragma once

#include "billing/BillingContext.h"
#include "platform/core/Money.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/MemTable.h"

#include <optional>

namespace db { class Database; class FolderDatabase; }
class TKVAcctDM;

// One client check while it is entered: the header (bank, client, deposit
// date, check number and amount, running totals), the client's open items
// with what the check pays on each, an optional cash-on-account row, and
// the posting of it all. Also takes a posted payment back.
class TArTransDM
{
public:
    TArTransDM(db::FolderDatabase &companyDb, BillingContext context);
    // On the open company.
    explicit TArTransDM(TKVAcctDM &kvacct);
    TArTransDM(const TArTransDM &) = delete;
    TArTransDM &operator=(const TArTransDM &) = delete;

    const BillingContext &context() const { return m_ctx; }
    db::Database &database() const;

    // The payment being entered: one row, always in edit state. Storing
    // CheckAmt keeps Remaining.
    db::EditBuffer CashHdrMem;
    // One row per open item of the client, then at most the cash-on-account
    // row (ID -1).
    db::MemTable CashDtlMem;
    // Pick lists of the entry screen: active clients by name, banks by name.
    db::MemTable ClientsTbl;
    db::MemTable BankAcctTbl;
    void OpenClients();
    void OpenBankAccts();

    // A fresh header: every amount 0, the base currency at rate 1.0, no rows.
    void NewPayment(const QDate &transDate);
    QString editMask(const QString &dateField) const;

    // The client's items whose balance is not 0 (in the currency given when
    // multi-currency is on), by document number, date and id.
    void LoadOpenItems(int cltId, int currencyId);
    // Stores Cash (CashAmt), Discount (DiscAmt) or Other (AdjAmt) on a row and
    // keeps the row balance and the header totals.
    void SetDetailAmount(int row, const QString &field, Money value);
    void SetDetailComments(int row, const QString &comments);
    int rowOfId(int id) const;

    // What a payment still lacks before it can be posted (its bank, its
    // deposit date, its client) as the message that asks for it, and that
    // header field in *field; empty when nothing is missing.
    QString MissingForPosting(QString *field = nullptr) const;
    // The cash entered adds up to the check (discounts and adjustments
    // do not count against it).
    bool IsCheckFullyApplied() const;
    // Appends the cash-on-account row for Remaining (nothing when it is 0).
    void AddCashOnAccount();
    // No row carries an amount (the cash on account included): such a
    // payment would be a check with no activity, so nothing is posted.
    bool IsPaymentEmpty() const;
    // Writes the payment in one transaction and returns its id (0 when there
    // was nothing to write: IsPaymentEmpty). Refused without its bank, date
    // or client, and when an item another user changed or paid off since it
    // was loaded (so that no item is paid twice). Raises AppError "An error
    // occurred posting this Payment." and leaves the tables and the entered
    // rows as they were on any failure. Each activity row records the open
    // item it paid (OriginalID).
    // StaleRowsError when an item was changed meanwhile; ReloadOpenItems
    // then lets the entry go on.
    int PostPayment();
    // After that refusal: the client's open items read again. An item as
    // loaded keeps what was entered on it; one changed since shows its
    // balance now and keeps what was entered while that still fits it (takes
    // it to 0 at most); one no longer open leaves the list; new ones come in.
    // The cash on account is dropped: the next OK asks for it again. Returns
    // one line for each item that is not as it was.
    QStringList ReloadOpenItems();
    // Removes a posted payment and gives back exactly what it took from each
    // item and invoice. Refused (AppError) when its cash on account has been
    // used since; any other failure raises "An error occurred deleting this
    // Payment." and changes nothing.
    void DeletePayment(int paymentId);

    static QString TypeTransDescr(int typeTrans);

private:
    void CashHdrMemCheckAmtChange();
    void setHdrMoney(const QString &field, Money value);
    void postRows(int paymentId);
    void restoreApplication(const Record &acty);
    std::optional<Record> itemOrigin(int typeTrans, int itemId, int invoiceId) const;
    int invoiceItemKind(const Record &acty, int itemId, Money restored) const;

    db::FolderDatabase &m_companyDb;
    BillingContext m_ctx;
    bool Loading = false;
};
