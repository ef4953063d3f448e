#pragma once

#include "platform/db/Record.h"
#include "platform/db/Session.h"

#include <QSqlDatabase>
#include <QVariantList>
#include <memory>
#include <optional>

struct sqlite3;

namespace db {

// One open SQLite file. Opening never creates a file: a missing file or
// folder is an error; only create() makes a new database.
class Database
{
public:
    static std::unique_ptr<Database> open(const QString &fileName, const Session &session = Session());
    static std::unique_ptr<Database> create(const QString &fileName, const Session &session = Session());
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &fileName() const { return m_fileName; }
    const Session &session() const { return m_session; }
    QSqlDatabase handle() const;
    sqlite3 *sqliteHandle() const;

    // One statement with bound parameters; returns the rows it changed.
    int exec(const QString &sql, const QVariantList &params = {});
    RecordSet query(const QString &sql, const QVariantList &params = {});
    std::optional<Record> queryOne(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Inserts the record's fields and returns the new row id.
    qint64 insert(const QString &table, const Record &record);
    // Runs every statement of a script (split at semicolons outside quotes
    // and comments), stopping at the first error.
    void execScript(const QString &script);
    static QStringList splitScript(const QString &script);

    bool tableExists(const QString &table);
    QStringList columnNames(const QString &table);
    bool inTransaction() const { return m_txDepth > 0; }

private:
    friend class Transaction;
    Database(QString fileName, Session session);
    void connect(bool create);

    QString m_fileName;
    QString m_connectionName;
    Session m_session;
    int m_txDepth = 0;
};

// BEGIN IMMEDIATE on construction, ROLLBACK on destruction unless commit()
// was called. Nested guards become savepoints of the outer transaction.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    QString m_savepoint;
    bool m_done = false;
};

} // namespace db
