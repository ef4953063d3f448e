#pragma once

#include "platform/db/Database.h"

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
