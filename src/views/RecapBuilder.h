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

// An amount as the recaps show it: with the base currency's template when
// multi-currency, bare otherwise, at most 20 characters.
QString RecapAmountText(const AcctContext &ctx, Money amount);

// A row as the recaps read it: one time log (multi-currency) or the sums of
// one key and day (a single currency), its billed amount in the base
// currency. Single currency: as read. Multi-currency: billed work at the
// rate stored when it was invoiced, unbilled at its currency's rate today
// (the stored rate when the currency is gone), each rounded to the currency
// before it is summed.
struct RecapRow
{
    QDate day;
    int id = 0;
    QString name;
    bool nullId = false;   // no id given
    bool nullName = false; // the join found no name
    double hours = 0;
    Money amount;
};

// The time logs of From..Thru, both included, a stretch of `daysPerRead`
// days to a statement (TimeLogStretches), in the statement's order within
// each stretch: `take` is given every row, `breathe` (when given) is called
// every few hundred rows and between the stretches.
void ReadRecapRows(db::Database &db, const AcctContext &ctx, const RecapStatement &st, QDate from, QDate thru,
                   int daysPerRead, const std::function<void(const RecapRow &)> &take,
                   const std::function<void()> &breathe = {});

// The rows are read a stretch of days at a time (ReadRecapRows); `breathe`,
// when given, is called between the stretches and every few hundred rows.
void BuildRecap(db::Database &db, const AcctContext &ctx, const RecapStatement &st, bool addTotalRow, QDate from,
                QDate thru, db::MemTable &recap, db::MemTable &total, const std::function<void()> &breathe = {});
