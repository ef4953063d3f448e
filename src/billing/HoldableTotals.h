#pragma once

#include "platform/core/Money.h"

#include <optional>

namespace db { class Database; }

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
// ArActy), without reading them all each time. The company keeps the sums
// of all their amounts together (those above zero, and those below) in a
// table of its own, by triggers that every writer fires, this program or
// another, an older one included (on a server, once a statement): the
// writer reads that one row, its own amounts already in it, and reads the
// tables only when the sums could come near the limit or are not kept (that
// read makes them, or makes them again after a table was made anew).
class InvoiceWrites
{
public:
    // In the transaction, before it writes anything.
    explicit InvoiceWrites(db::Database &db);
    // With the transaction's rows written: MoneySumRangeError when a total
    // could no longer be held.
    void require();

private:
    db::Database &m_db;
    bool m_kept = false;
};

} // namespace holdabletotals
