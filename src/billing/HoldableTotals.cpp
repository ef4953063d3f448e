#include "billing/HoldableTotals.h"

#include "platform/core/Money.h"
#include "platform/db/Database.h"

namespace holdabletotals {

void require(db::Database &db, unsigned tables)
{
    if (tables & Invoices) {
        // An invoice's total is its time, expenses and tax together, and the
        // Invoices view adds those totals up too: their sizes are added here
        // as whole amounts, where a sum past the limit is refused rather than
        // turned into a floating-point number by the engine.
        const auto sums = db.queryOne(QStringLiteral(
            "SELECT SUM(ABS(TimeLogAmt)) AS T, SUM(ABS(ExpensesAmt)) AS E, SUM(ABS(TaxAmt)) AS X, "
            "SUM(ABS(TimeLogTaxAmt)) AS TT, SUM(ABS(ExpensesTaxAmt)) AS ET, SUM(ABS(InvAmt)) AS A, "
            "SUM(ABS(DepositAmt)) AS D, SUM(ABS(Balance)) AS B FROM Invoices"));
        if (sums)
            (void)(sums->money(QStringLiteral("T")) + sums->money(QStringLiteral("E"))
                   + sums->money(QStringLiteral("X")));
    }
    if (tables & ArOpen)
        db.queryOne(QStringLiteral("SELECT SUM(ABS(Amt)), SUM(ABS(Balance)) FROM ArOpen"));
    if (tables & ArActy)
        db.queryOne(QStringLiteral("SELECT SUM(ABS(Amt)), SUM(ABS(CashAmt)), SUM(ABS(DiscAmt)), SUM(ABS(AdjAmt)) "
                                   "FROM ArActy"));
    if (tables & ArPymt)
        db.queryOne(QStringLiteral("SELECT SUM(ABS(Amt)) FROM ArPymt"));
}

} // namespace holdabletotals
