#pragma once

#include <QStringList>

namespace db { class Database; }

// What must hold in a company's tables however many users post, void, pay
// and delete at once (and whichever of them was killed half-way):
// - the file passes SQLite's integrity check;
// - invoice numbers are unique and the next number is past every one used;
// - a billed line lies on a live (not voided) invoice, an unbilled one on none;
// - a live invoice's amounts are exactly its billed lines (invoices whose
//   amounts were typed, types 9 and 10, aside), a voided one's are 0;
// - a live invoice's balance is its amount less the payments applied to it,
//   and its open item holds that balance (no item when it is 0);
// - every invoice has its one invoice activity row, and a void row once
//   voided;
// - every payment has its activity rows, their cash adding up to the check,
//   and no activity row points at a payment that is gone;
// - a check's cash on account, less what later payments applied of it, is
//   its credit's open balance (no credit once used up, none without a check).
// Returns one line per breach, empty when all holds.
QStringList companyInvariantBreaches(db::Database &db);
