#pragma once

#include "platform/core/Money.h"
#include "platform/db/ChangeMark.h"

#include <optional>

namespace db { class Database; class Transaction; }

// Every total a list, a view or a statement takes of the company's amounts
// must be one an amount can hold. Once a posting's rows are written (inside
// its transaction), each kind of amount of the tables it wrote is added up
// twice: its amounts above zero and its amounts below. A total of some of
// them lies between those two sums, so they are what must be held: an
// invoice and its void, or a charge and the credit that takes it back, are
// each counted once, as any total of them holds them. A sum that cannot be
// held raises MoneySumRangeError, and the posting is refused with it.
namespace holdabletotals {

enum Table : unsigned {
    ArOpen = 2,   // the open items' amounts and balances
    ArActy = 4,   // the activity's amounts, cash, discounts and adjustments
    ArPymt = 8,   // the payments' amounts
};

// `tables`: the Table values of the tables the posting wrote, or-ed. Reads
// every row of them.
void require(db::Database &db, unsigned tables);

// The same for a writer of invoices and their items (Invoices, ArOpen and
// ArActy), without reading them all each time. What the last such writer
// left is kept, as a bound of the sums of all their amounts together (those
// above zero, and those below), for as long as nothing else is written to
// the file (by anyone): a posting then adds the sizes of what it writes to
// that bound, and reads the tables only when the sum could come near the
// limit. Anything else written meanwhile, a server, or a failed write, and
// the tables are read.
class InvoiceWrites
{
public:
    // At the start of the transaction, before it writes anything.
    explicit InvoiceWrites(db::Database &db);
    // The size of an amount the transaction added to those tables (a row
    // changed counts with its new amount), or took away (a negative size).
    void add(Money amount);
    // With the transaction's rows written, their amounts added:
    // MoneySumRangeError when a total could no longer be held.
    void require();
    // Commits the transaction, its every row written. Where the file stands
    // is marked before the commit, under the transaction's write lock: a
    // commit of another program right after it is never taken for one of
    // this transaction's own.
    void commit(db::Transaction &tx);

private:
    db::Database &m_db;
    // Of the amounts before this transaction, and with its amounts; none
    // when not known or past what can be held.
    std::optional<Money> m_bound;
    std::optional<Money> m_after;
};

} // namespace holdabletotals
