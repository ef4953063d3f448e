#pragma once

namespace db { class Database; }

// Every total a list, a view or a statement takes of the company's amounts
// must be one an amount can hold. Once a posting's rows are written (inside
// its transaction), the sizes of each kind of amount of the tables it wrote
// are added up: no total of some of them is larger. One that cannot be held
// raises MoneySumRangeError, and the posting is refused with it.
namespace holdabletotals {

enum Table : unsigned {
    Invoices = 1, // the invoices' parts, totals and balances
    ArOpen = 2,   // the open items' amounts and balances
    ArActy = 4,   // the activity's amounts, cash, discounts and adjustments
    ArPymt = 8,   // the payments' amounts
};

// `tables`: the Table values of the tables the posting wrote, or-ed.
void require(db::Database &db, unsigned tables);

} // namespace holdabletotals
