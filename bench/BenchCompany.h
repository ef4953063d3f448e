#pragma once

#include "platform/core/Errors.h"
#include "platform/db/Database.h"

#include <algorithm>

#include <QStringList>

// The client with the most time logs, given at least `lines` unbilled ones
// (copies of its newest billed ones, unbilled), so that an invoice of that
// many lines can be posted. Returns the client's id.
inline int topUpUnbilledTimeLogs(db::Database &database, int lines)
{
    const int client =
        database.scalar(QStringLiteral("SELECT CltID FROM TimeLog GROUP BY CltID ORDER BY count(*) DESC, CltID LIMIT 1"))
            .toInt();
    const int unbilled =
        database.scalar(QStringLiteral("SELECT count(*) FROM TimeLog WHERE CltID = ? AND COALESCE(Billed, 0) = 0"), {client})
            .toInt();
    if (unbilled < lines) {
        QStringList cols = database.columnNames(QStringLiteral("TimeLog"));
        cols.removeAll(QStringLiteral("ID"));
        QStringList select = cols;
        for (QString &c : select) {
            if (c == QLatin1String("Billed"))
                c = QStringLiteral("0");
            else if (c == QLatin1String("InvID"))
                c = QStringLiteral("0");
            else if (c == QLatin1String("DateBilled"))
                c = QStringLiteral("NULL");
        }
        database.exec(QStringLiteral("INSERT INTO TimeLog (%1) SELECT %2 FROM TimeLog WHERE CltID = ? AND Billed = 1 "
                                     "ORDER BY ID DESC LIMIT ?")
                          .arg(cols.join(QStringLiteral(", ")), select.join(QStringLiteral(", "))),
                      {client, lines - unbilled});
    }
    return client;
}

// Open items made up to `openItems` (those that owe money): copies of the
// generated ones, spread over the past two years so that every aging bucket
// has some. Returns how many there are.
inline int topUpOpenItems(db::Database &database, int openItems)
{
    db::Transaction tx(database);
    const int have = database.scalar(QStringLiteral("SELECT COUNT(*) FROM ArOpen WHERE Balance <> 0")).toInt();
    if (have == 0)
        throw AppError(QStringLiteral("No open items to copy"));
    for (int made = have; made < openItems; made += have)
        database.exec(QStringLiteral("INSERT INTO ArOpen (CltId, TransDate, TypeTrans, DocNo, Amt, Balance, ApplyToType, "
                                     "ApplyToID, CurrencyId, ExchangeRate) "
                                     "SELECT CltId, date(TransDate, '-' || ((ID * 7 + ?) % 730) || ' days'), TypeTrans, "
                                     "DocNo, Amt, Balance, ApplyToType, ApplyToID, CurrencyId, ExchangeRate FROM ArOpen "
                                     "WHERE Balance <> 0 LIMIT ?"),
                      {made, std::min(have, openItems - made)});
    tx.commit();
    return database.scalar(QStringLiteral("SELECT COUNT(*) FROM ArOpen WHERE Balance <> 0")).toInt();
}
