#pragma once

#include <QDate>

namespace db { class Database; class FolderDatabase; }
class TKVAcctDM;

// Takes a posted invoice back: whether it is still unpaid, its void (lines
// unbilled again, amounts zeroed, a void entry in the receivables) and the
// delete of a voided invoice with its receivables history.
class TInvTransDM
{
public:
    explicit TInvTransDM(db::FolderDatabase &companyDb);
    // On the open company.
    explicit TInvTransDM(TKVAcctDM &kvacct);

    // True when no payment has been applied: the balance equals the sum of
    // the eight amount columns. An unknown id counts as unpaid.
    bool IsInvoiceUnpaid(int invId);
    // Raises AppError "An error occurred Voiding Invoice." on failure, and
    // refuses an invoice that is voided already. An invoice paid by the time
    // the void runs is refused with RefusedError(paidMessage()), whatever the
    // caller found before; one whose credit would make a total of the
    // company's amounts too large to be held, with RefusedError(
    // "An error occurred Voiding Invoice." and voidTooLargeMessage()).
    void VoidInvoice(int invId, int invNo, const QDate &voidDate);
    static QString paidMessage();
    static QString voidTooLargeMessage();
    // Raises AppError "Could not Delete Invoice " and the number on failure.
    void DeleteInvoice(int invId, int invNo);
    // Whether the invoice is voided; an unknown id is not.
    bool IsInvoiceVoided(int invId);

private:
    db::Database &database() const;

    db::FolderDatabase &m_companyDb;
};
