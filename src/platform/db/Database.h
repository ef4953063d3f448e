#pragma once

#include "platform/db/ChangeMark.h"
#include "platform/db/Record.h"
#include "platform/db/Server.h"
#include "platform/db/TablesMark.h"
#include "platform/db/Session.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlError;

struct sqlite3;
struct sqlite3_stmt;

namespace db {

struct TableDef;
struct ColumnDef;
class MemTable;

// One open database: a SQLite file, or a schema of a PostgreSQL database
// (the connection's search_path is that schema, so the same SQL names the
// same tables). Opening never creates or writes anything: a missing file,
// folder or schema is an error, and so is an empty file (DbOpenError
// NotADatabase, the file left at 0 bytes); only create() makes a new
// database.
//
// Values read come back as SQLite gives them on either engine: integers as
// qint64 (booleans as 0/1), exact sums of integers as qint64, reals as
// double, text as QString.
//
// A statement that fails raises DbError saying in words what could not be
// done and where (the file, or the server and database); the statement
// itself goes to the statement log (setStatementLog) and the "korvel.db"
// logging category, never into the message. A server session that is lost
// (server stopped or restarted) makes the statement fail with
// DbError::Cause::Unreachable ("... cannot be reached; nothing was saved.");
// a transaction it cut stays failed until it ends, and the next statement
// outside a transaction connects again.
class Database
{
public:
    static std::unique_ptr<Database> open(const QString &fileName, const Session &session = Session());
    static std::unique_ptr<Database> create(const QString &fileName, const Session &session = Session());
    static std::unique_ptr<Database> openServer(const ServerLocation &location, const Session &session = Session());
    // Makes the schema when it does not exist (one made by someone else
    // meanwhile is taken as it is), then connects to it.
    static std::unique_ptr<Database> createServer(const ServerLocation &location, const Session &session = Session());
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The file, or the server location's text for a server schema.
    const QString &fileName() const { return m_fileName; }
    Engine engine() const { return m_engine; }
    bool isServer() const { return m_engine == Engine::PostgreSQL; }
    // The server and schema (meaningful only when isServer()).
    const ServerLocation &location() const { return m_location; }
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
    // Inserts the rows in order, many to a statement where neighbours give
    // the same fields; the new ids are not returned.
    void insertRows(const QString &table, const RecordSet &rows);
    // Runs every statement of a script (split at semicolons outside quotes
    // and comments), stopping at the first error.
    void execScript(const QString &script);
    static QStringList splitScript(const QString &script);

    // CREATE TABLE and its indexes from a definition, in this engine's types.
    void createTable(const TableDef &table);
    // The same after dropping the table when it is there (on a server in
    // one round trip).
    void replaceTable(const TableDef &table);
    // ALTER TABLE ... ADD COLUMN in this engine's type.
    void addColumn(const QString &table, const ColumnDef &column);
    bool tableExists(const QString &table);
    // Which of `tables` this database lacks, asked in one go (as
    // tableExists would answer each).
    QStringList missingTables(const QStringList &tables);
    QStringList columnNames(const QString &table);
    // Index names of a table as stored (any case).
    QStringList indexNames(const QString &table);
    bool inTransaction() const { return m_txDepth > 0; }
    // Unique to this connection in the run: a connection opened later never
    // has it, whatever place in memory it takes.
    const QString &connectionName() const { return m_connectionName; }

    // Marks where the data stands now; unchangedSince tells whether nothing
    // was written since (always false on a server).
    ChangeMark changeMark();
    bool unchangedSince(const ChangeMark &mark);

    // Where `tables` stand now (see TablesMark). A server schema without
    // the counts (a login that may not make them) gives a mark that never
    // vouches.
    TablesMark tablesMark(const QStringList &tables);
    // Whether none of the mark's tables was written since it was taken.
    bool tablesUnchangedSince(const TablesMark &mark);
    // Whether the only writes to the mark's tables since it was taken were
    // those of `write` (its tables written by it alone, between its two
    // marks; the others not at all). Other programs' commits that wrote none
    // of the mark's tables do not count. `now` is the mark taken now.
    static bool changedOnlyBy(const TablesMark &mark, const TablesMark &now, const WriteSpan &write);

    // The highest key the table's generated keys have reached (SQLite's
    // sqlite_sequence, the server's identity sequence), which may lie above
    // every key there is now; 0 when none was given out.
    qint64 keyCounter(const QString &table);
    // Moves the table's key counter up to `value` (never down), so that no
    // key up to it is given out again.
    void raiseKeyCounter(const QString &table, qint64 value);

    // Schemas of this connection's server database (server only).
    bool schemaExists(const QString &schema);
    // Makes the schema, failing with DbError::Cause::AlreadyExists when it
    // is there: whoever makes it owns it. Inside a transaction it is undone
    // with the transaction.
    void createSchema(const QString &schema);
    void dropSchema(const QString &schema);
    // The server session was lost and not yet made again.
    bool connectionLost() const { return m_connectionLost; }

    // A check run before anything is written through this connection: at
    // the start of each outermost transaction (inside it, its lock held)
    // and before a statement that writes outside one. It throws to refuse
    // the write, and then nothing of it is written. Empty: no check.
    void setWriteCheck(std::function<void()> check) { m_writeCheck = std::move(check); }
    // Runs that check now: for a writer that works on connections of its
    // own (another thread's), which know nothing of it.
    void checkBeforeWriting()
    {
        if (m_writeCheck)
            m_writeCheck();
    }
    // Called once a lost server session has been made again (the server
    // restarted or was out of reach): what this program held on the server
    // beside it, such as advisory locks on lock connections of their own,
    // went with the old sessions and may be taken again here. It runs
    // outside any transaction, before the statement that found the session
    // gone is sent again. Empty: nothing.
    void setAfterReconnect(std::function<void()> after) { m_afterReconnect = std::move(after); }
    // A check run before every statement on a server (after the write
    // check) and at the start of each outermost transaction, and once more
    // after a lost session was made again, before the statement that found
    // it gone is sent again: it throws to refuse reading and writing alike
    // (the data is no longer where this connection looks). `writing` tells
    // which of the two was asked for. Empty: none.
    void setUseCheck(std::function<void(bool writing)> check) { m_useCheck = std::move(check); }

    // Whether this server session may serve a new opening of its schema
    // (the schema still there and usable, the column names read again), so
    // that no new session need be made; false for a SQLite file, inside a
    // transaction, or when the session is lost or fails.
    bool stillUsable();

private:
    friend class Transaction;
    friend class ReadSnapshot;
    friend class Cursor;
    friend class Statement;
    Database(QString fileName, Session session);
    void connect(bool create);
    void connectServer(bool create);
    void setUpServerSession();
    struct SchemaState
    {
        bool exists = false;
        bool usable = false; // the login has USAGE on it
    };
    SchemaState schemaState();
    void reconnect(bool writing);
    bool connectionLostBy(const QSqlError &error);
    QString whereText() const;
    QSqlQuery run(const QString &sql, const QVariantList &params);
    void checkOwnWrite(const QString &sql);
    QString identityColumn(const QString &table);
    // `before` runs first, in the same round trip on a server.
    void createTable(const TableDef &table, QStringList before);

    QString m_fileName;
    QString m_connectionName;
    Session m_session;
    Engine m_engine = Engine::SQLite;
    ServerLocation m_location;
    QHash<QString, QString> m_identityColumns;
    QHash<QString, QString> m_serverSql; // statements as the server runs them
    // Column names as the registry writes them, by the lower-case name the
    // server keeps (so rows read there name their fields as on SQLite).
    QHash<QString, QString> m_columnNames;
    void loadColumnNames();
    // The statement that keeps a column's name as written (empty when the
    // server keeps it as it is).
    QString rememberColumnName(const QString &table, const QString &column);
    // The statements in order; on a server in one round trip, all or none.
    void execAll(const QStringList &statements);
    QStringList namesOf(const QSqlQuery &q) const;
    bool m_serverFunctionsReady = false;
    // The statements of this connection that wrote each table (lower case),
    // and those that changed tables themselves or wrote tables not told.
    QHash<QString, qint64> m_ownWrites;
    qint64 m_ownSchemaWrites = 0;
    QString m_lastCountedSql;
    QString m_lastCountedTable;
    bool m_lastCountedSchema = false;
    void countOwnWrite(const QString &sql);
    // On a file, the tables this connection wrote and has not yet counted
    // for the other programs (see TablesMark): counted in the file as its
    // transaction commits, or just after a write made outside one.
    QSet<QString> m_uncounted;
    bool m_uncountedEvery = false;
    bool m_countingForOthers = false;
    qint64 m_ownCountedCommits = 0;
    // This connection's counted commits that wrote each table (lower case),
    // to tell its own commits in the file's counts from the others'.
    QHash<QString, qint64> m_ownCountedByTable;
    enum class FileCounts { Unknown, Kept, None };
    FileCounts m_fileCounts = FileCounts::Unknown;
    qint64 m_fileCountsLookedAt = -1; // data_version when found missing
    void countForOthers();
    void countForOthersAfterOwnWrite()
    {
        if (m_txDepth == 0 && (m_uncountedEvery || !m_uncounted.isEmpty()))
            countForOthers();
    }
    void readFileCounts(TablesMark &mark, qint64 dataVersion);
    // The server's counts of writes per table: made for a schema that
    // lacks them at the first mark asked for on the connection.
    enum class ServerCounts { Unknown, Ready, Unavailable };
    ServerCounts m_serverCounts = ServerCounts::Unknown;
    bool serverCountsReady();
    bool m_connectionLost = false;
    // Slots of the server cursors open on this connection (Cursor).
    QSet<int> m_openCursors;
    int m_txDepth = 0;
    std::function<void()> m_writeCheck;
    bool m_checkingWrite = false;
    std::function<void()> m_afterReconnect;
    std::function<void(bool writing)> m_useCheck;
    bool m_checkingUse = false;
    void checkUse(bool writing);
};

// Makes `fileName` an empty file (an empty database to SQLite) when it does
// not exist, with the bits a new file gets under the umask, as every other
// file the program writes; an existing file is left alone, and a file that
// cannot be made is left for the engine to report.
void makeEmptyFile(const QString &fileName);

// Where failed statements go with the engine's words (the program's debug
// log); nothing when unset.
void setStatementLog(std::function<void(const QString &)> log);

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
// The statement is finished when the cursor goes. On a SQLite file it steps
// the engine's own statement; on a server it reads the rows, converted as
// Database::query converts them: the whole result first, or with
// Fetch::InBatches (inside a transaction only, which closes it when it ends)
// through a cursor of the server's own, ServerBatchRows at a time, at the
// cost of two more round trips.
class Cursor
{
public:
    enum class Fetch { Whole, InBatches };
    static constexpr int ServerBatchRows = 1000;

    Cursor(Database &db, const QString &sql, const QVariantList &params = {}, Fetch fetch = Fetch::Whole);
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    // Moves to the next row; false after the last.
    bool next();
    int columnCount() const { return m_columns; }
    // The column of that name (case-insensitive), -1 when there is none.
    int columnOf(const QString &name) const;
    // The name of column `col` as the statement gives it.
    QString columnName(int col) const;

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

    // Stores the column of the current row into a field of a table row:
    // as value() reads it, or as text() reads it (NULL as an empty text).
    // On a SQLite file the value goes from the engine's row into the
    // table's column with no QVariant between them, and a text the field
    // already holds is found by its UTF-8 bytes.
    void copyTo(MemTable &table, int row, int field, int col) const;
    void copyTextTo(MemTable &table, int row, int field, int col) const;

private:
    struct ServerRows;
    void storeText(MemTable &table, int row, int field, int col) const;
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    std::unique_ptr<ServerRows> m_server;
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

    // The same one marker at a time (`at` from 0), then run(): a value stays
    // bound from run to run until it is bound again, so what every row shares
    // is bound once, and a row's numbers and texts reach a SQLite file
    // without a QVariant each. Every marker must have been bound once.
    void bindNull(int at);
    void bindInteger(int at, qint64 value);
    void bindReal(int at, double value);
    void bindText(int at, const QString &value);
    void bindValue(int at, const QVariant &value);
    int run();

private:
    Database &m_db;
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    // A server's values, or the UTF-8 bytes of the texts bound to a SQLite
    // statement (kept until bound again, so the engine need not copy them).
    QVariantList m_bound;
    std::vector<QByteArray> m_utf8;
};

// A statement with SQLite's place for NULLs in every ORDER BY term written
// out (first when ascending, last when descending), as the server runs it.
QString serverOrderOfNulls(const QString &sql);

// BEGIN IMMEDIATE on construction, ROLLBACK on destruction unless commit()
// was called. Nested guards become savepoints of the outer transaction.
//
// On a server the outer transaction takes the company's write lock (an
// advisory lock held until commit or rollback) before anything else, so
// writers of one company follow one another there as they do on a SQLite
// file: each sees what the one before it committed, and numbering, posting
// and payments keep their single-writer guarantees across machines.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    void begin();
    void rollBack();
    Database &m_db;
    QString m_savepoint;
    bool m_done = false;
};

// One consistent view of the whole database for reading, while other
// connections go on writing: SQLite's read transaction, REPEATABLE READ on
// a server. Nothing is written through it; it ends on destruction.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    Database &m_db;
};

} // namespace db
