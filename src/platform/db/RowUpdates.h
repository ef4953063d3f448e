#pragma once

#include "platform/core/Money.h"
#include "platform/db/Schema.h"
#include "platform/db/ServerArray.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class Database;
class Statement;

// New values for many rows of one table, each row found by its key, written
// inside the caller's transaction. On a SQLite file each row is one run of a
// statement prepared once: the engine is in the program, so a row costs
// what its write costs. On a server every statement is a round trip and
// every literal is parsed, so the rows go many to one "UPDATE ... FROM
// unnest(...)", each column's values one bound array. Either way the values
// reach the engine only as bound values (the layer formats them for the
// server), never pasted into the statement.
class RowUpdates
{
public:
    struct Column
    {
        QString name;
        ColType type; // how the value is stored (the server's array of it is cast to it)
    };
    // Rows a server statement writes at most.
    static constexpr int kRowsPerStatement = 1000;

    // `shared` is further assignments every row gets ("Billed = 1, InvID =
    // ?"), with `sharedValues` for its markers.
    RowUpdates(Database &db, QString table, QString keyField, QList<Column> columns, QString shared = QString(),
               QVariantList sharedValues = {});
    ~RowUpdates();
    RowUpdates(const RowUpdates &) = delete;
    RowUpdates &operator=(const RowUpdates &) = delete;

    // The row's new values in the columns' order. On a server the row is
    // written with the statement it fills, or by flush().
    void add(qint64 key, const QVariantList &values);
    // The same as add() with the row's values given typed, each column once
    // in any order, then written by addRow(): on a SQLite file every value
    // goes to the engine as it is, with no QVariant between.
    void setNull(int column);
    void setReal(int column, double value);
    void setMoney(int column, Money value);
    void setText(int column, const QString &value);
    void addRow(qint64 key);
    // Writes the rows still waiting; rows left unwritten when the object
    // goes (a failure on the way) are dropped with the caller's transaction.
    void flush();
    // Told the keys of each run of rows just written, in the order added.
    void onWritten(std::function<void(const QList<qint64> &keys)> written) { m_written = std::move(written); }

private:
    Database &m_db;
    QString m_table;
    QString m_keyField;
    QList<Column> m_columns;
    QString m_shared;
    QVariantList m_sharedValues;
    std::unique_ptr<Statement> m_statement; // SQLite: one row per run
    int m_keyAt = 0; // SQLite: the key's marker
    std::vector<ServerArray> m_arrays; // server: the waiting rows' values, by column
    QList<qint64> m_waiting; // server: keys of the waiting rows
    std::function<void(const QList<qint64> &)> m_written;
    ServerArray &array(int column);
};

} // namespace db
