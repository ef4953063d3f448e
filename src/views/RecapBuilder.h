#pragma once

#include "platform/core/Money.h"
#include "platform/db/MemTable.h"
#include "time/AcctContext.h"

#include <QDate>
#include <functional>

namespace db { class Database; }

// The hours and billed amounts of the time logs over a range, per client or
// per employee, in three spans measured against the Thru date: that day
// ("Today"), its calendar month inside the range ("Month") and the whole
// range ("Period"). The client and employee recaps differ only in the key.
struct RecapStatement
{
    QString multiSelect;      // one row per time log
    QString singleSelect;     // the engine sums per id and day
    QString multiOrder;
    QString singleGroupOrder;
    QString idField;          // "CltId"
    QString nameField;        // "CltName"
};

// Fields of a recap table: the name, the six sums and the three amount texts.
QStringList RecapFields(const QString &nameField);
QStringList RecapTotalFields();
// Of those, the three hour sums and the three amount texts, Today to Period.
QStringList RecapHourFields();
QStringList RecapAmountTextFields();

// A fetched row's billed amount in the base currency. Single currency: as
// read. Multi-currency: billed work at the rate stored when it was invoiced,
// unbilled at its currency's rate today (the stored rate when the currency
// is gone), each rounded to the currency before it is summed.
Money RecapRowAmount(const AcctContext &ctx, const Record &row);
// An amount as the recaps show it: with the base currency's template when
// multi-currency, bare otherwise, at most 20 characters.
QString RecapAmountText(const AcctContext &ctx, Money amount);

// The time logs of From..Thru, both included, in the statement's order.
RecordSet RecapRows(db::Database &db, const AcctContext &ctx, const RecapStatement &st, QDate from, QDate thru);

// `breathe`, when given, is called every few hundred rows read.
void BuildRecap(db::Database &db, const AcctContext &ctx, const RecapStatement &st, bool addTotalRow, QDate from,
                QDate thru, db::MemTable &recap, db::MemTable &total, const std::function<void()> &breathe = {});
