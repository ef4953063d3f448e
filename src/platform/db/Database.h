#pragma once

#include "platform/db/Record.h"
#include "platform/db/Session.h"

#include <QSqlDatabase>
#include <QVariantList>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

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

// A column as a condition names it when the condition should not pick the
// column's index: a billed mark that most rows share, where reading by the
// dates' index is quicker. Plain SQL (a unary plus), which SQLite's planner
// takes as "no index for this term"; the rows are the same.
inline QString unindexed(const QString &column)
{
    return QStringLiteral("+") + column;
}

// Steps through the rows of one statement without copying them: a caller
// that sums or converts many rows reads each value where it lies, typed,
// instead of turning every row into a Record first. Values read as Record's
// accessors read them (a NULL is 0, false, an empty text or a null date).
// The statement is finished when the cursor goes.
class Cursor
{
public:
    Cursor(Database &db, const QString &sql, const QVariantList &params = {});
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    // Moves to the next row; false after the last.
    bool next();
    int columnCount() const { return m_columns; }
    // The column of that name (case-insensitive), -1 when there is none.
    int columnOf(const QString &name) const;

    bool isNull(int col) const;
    qint64 integer(int col) const;
    int id(int col) const { return int(integer(col)); }
    double real(int col) const;
    Money money(int col) const;
    bool flag(int col) const;
    QString text(int col) const;
    QDate date(int col) const;
    // The stored value as Database::query gives it.
    QVariant value(int col) const;

private:
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    int m_columns = 0;
};

// One statement prepared once and run many times with new values: a write
// repeated for many rows inside one transaction.
class Statement
{
public:
    Statement(Database &db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binds the values (stored as Database::exec stores them) and runs the
    // statement; returns the rows it changed.
    int exec(const QVariantList &params);

private:
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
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
