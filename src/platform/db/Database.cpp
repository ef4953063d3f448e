#include "platform/db/Database.h"

#include "platform/core/Errors.h"
#include "platform/db/MemTable.h"
#include "platform/db/Schema.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

namespace db {

namespace {
QAtomicInt g_connectionCounter;

[[noreturn]] void fail(const QString &what, const QSqlError &err)
{
    throw DbError(what + QStringLiteral(": ") + err.text());
}

QSqlQuery prepared(QSqlDatabase handle, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(handle);
    q.setForwardOnly(true);
    if (params.isEmpty() && handle.driverName() == QLatin1String("QPSQL")) {
        // One round trip instead of prepare, execute and deallocate.
        if (!q.exec(sql))
            fail(QStringLiteral("Could not run \"%1\"").arg(sql), q.lastError());
        return q;
    }
    if (!q.prepare(sql))
        fail(QStringLiteral("Could not prepare \"%1\"").arg(sql), q.lastError());
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, toStorage(params.at(i)));
    if (!q.exec())
        fail(QStringLiteral("Could not run \"%1\"").arg(sql), q.lastError());
    return q;
}

// What the server gives, in the forms SQLite gives: every integer as qint64
// (PostgreSQL's driver reads non-negative BIGINTs as unsigned), booleans as
// 0/1, and exact numbers (a SUM of BIGINTs is NUMERIC) as qint64 when whole,
// so sums of money stay exact, else as double.
struct ServerColumns
{
    QVector<bool> numeric;
};

ServerColumns serverColumnsOf(const QSqlQuery &q)
{
    ServerColumns c;
    const QSqlRecord rec = q.record();
    c.numeric.resize(rec.count());
    for (int i = 0; i < rec.count(); ++i)
        c.numeric[i] = rec.field(i).metaType().id() == QMetaType::Double;
    return c;
}

QVariant fromServer(const QVariant &v, bool numericColumn)
{
    if (v.isNull())
        return QVariant();
    switch (v.metaType().id()) {
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QVariant(v.toLongLong());
    case QMetaType::Bool:
        return QVariant(qint64(v.toBool() ? 1 : 0));
    case QMetaType::QString:
        if (numericColumn) {
            const QString s = v.toString();
            bool ok = false;
            const qint64 whole = s.toLongLong(&ok);
            if (ok)
                return QVariant(whole);
            return QVariant(s.toDouble());
        }
        return v;
    default:
        return v;
    }
}

// Rows of one result share the prototype's field names and name index
// (implicitly shared), so a row costs only its values.
Record recordFrom(const QSqlQuery &q, const Record &prototype, const ServerColumns *server)
{
    Record r = prototype;
    if (server) {
        for (int i = 0; i < prototype.count(); ++i)
            r.setValue(i, fromServer(q.value(i), server->numeric.at(i)));
    } else {
        for (int i = 0; i < prototype.count(); ++i)
            r.setValue(i, q.value(i));
    }
    return r;
}

} // namespace

namespace {
// Results do not say which table a column came from, and tables spell some
// names differently (EmpId, EmpID): the same spelling is chosen every time,
// whatever order the tables were made in.
void keepColumnName(QHash<QString, QString> &names, const QString &key, const QString &name)
{
    auto it = names.find(key);
    if (it == names.end())
        names.insert(key, name);
    else if (name < *it)
        *it = name;
}
} // namespace

QStringList Database::namesOf(const QSqlQuery &q) const
{
    QStringList names;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        names << (m_columnNames.isEmpty() ? rec.fieldName(i) : m_columnNames.value(rec.fieldName(i), rec.fieldName(i)));
    return names;
}

void Database::loadColumnNames()
{
    // The names as written are kept as the columns' comments.
    const RecordSet rows = query(QStringLiteral("SELECT a.attname AS k, d.description AS v FROM pg_description d "
                                                "JOIN pg_attribute a ON a.attrelid = d.objoid AND a.attnum = d.objsubid "
                                                "JOIN pg_class c ON c.oid = a.attrelid "
                                                "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                "WHERE n.nspname = current_schema() AND d.objsubid > 0"));
    for (const Record &r : rows) {
        const QString key = r.text(QStringLiteral("k"));
        const QString name = r.text(QStringLiteral("v"));
        if (name.toLower() == key)
            keepColumnName(m_columnNames, key, name);
    }
}

void Database::rememberColumnName(const QString &table, const QString &column)
{
    if (column.toLower() == column)
        return;
    QString text = column;
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    exec(QStringLiteral("COMMENT ON COLUMN %1.%2 IS '%3'").arg(quoteIdentifier(table), quoteIdentifier(column), text));
    keepColumnName(m_columnNames, column.toLower(), column);
}

Database::Database(QString fileName, Session session)
    : m_fileName(std::move(fileName))
    , m_connectionName(QStringLiteral("korvel-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
    , m_session(std::move(session))
{
}

namespace {
bool hasSqliteHeader(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return true; // unreadable is not the same as foreign; the engine says why
    if (f.size() == 0)
        return true; // an empty file is an empty database
    static const QByteArray magic("SQLite format 3", 16);
    return f.read(magic.size()) == magic;
}

// The reasons a person can act on, checked before the engine touches the
// file: the write-ahead log and the lock file live beside the database, so a
// folder that cannot be written makes even reading fail later, in terms
// that name no folder.
void checkWritable(const QFileInfo &info)
{
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isWritable())
        throw DbOpenError(DbOpenError::Reason::FolderReadOnly, QDir::toNativeSeparators(folder),
                          QStringLiteral("The folder %1 cannot be written to. It may be on a read-only disk, or "
                                         "you may not have permission to change it.")
                              .arg(QDir::toNativeSeparators(folder)));
    if (info.exists() && !info.isWritable())
        throw DbOpenError(DbOpenError::Reason::FileReadOnly, QDir::toNativeSeparators(info.absoluteFilePath()),
                          QStringLiteral("The file %1 cannot be written to. It may be marked read-only, or you "
                                         "may not have permission to change it.")
                              .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
}

[[noreturn]] void failOpen(const QString &file, const QSqlError &error)
{
    const QString path = QDir::toNativeSeparators(file);
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT || !hasSqliteHeader(file))
        throw DbOpenError(DbOpenError::Reason::NotADatabase, path,
                          QStringLiteral("The file %1 is damaged or is not a database file.").arg(path));
    checkWritable(QFileInfo(file));
    throw DbOpenError(DbOpenError::Reason::Other, path, QStringLiteral("Could not open %1: %2").arg(path, error.text()));
}
} // namespace

std::unique_ptr<Database> Database::open(const QString &fileName, const Session &session)
{
    const QFileInfo info(fileName);
    if (!info.dir().exists())
        throw DbError(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(info.absolutePath())));
    if (!info.exists())
        throw DbError(QStringLiteral("The database %1 does not exist.").arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    checkWritable(info);
    std::unique_ptr<Database> db(new Database(info.absoluteFilePath(), session));
    db->connect(false);
    return db;
}

std::unique_ptr<Database> Database::create(const QString &fileName, const Session &session)
{
    const QFileInfo info(fileName);
    if (!info.dir().exists())
        throw DbError(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(info.absolutePath())));
    checkWritable(info);
    std::unique_ptr<Database> db(new Database(info.absoluteFilePath(), session));
    db->connect(true);
    return db;
}

std::unique_ptr<Database> Database::openServer(const ServerLocation &location, const Session &session)
{
    std::unique_ptr<Database> db(new Database(location.text(), session));
    db->m_engine = Engine::PostgreSQL;
    db->m_location = location;
    db->connectServer(false);
    return db;
}

std::unique_ptr<Database> Database::createServer(const ServerLocation &location, const Session &session)
{
    std::unique_ptr<Database> db(new Database(location.text(), session));
    db->m_engine = Engine::PostgreSQL;
    db->m_location = location;
    db->connectServer(true);
    return db;
}

namespace {
// The server's refusal in words: which server, and what the user can do.
QString serverFailureText(const ServerInfo &server, const QSqlError &error)
{
    const QString detail = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    const QString lower = detail.toLower();
    const QString name = server.displayName();
    if (lower.contains(QLatin1String("password authentication failed"))
        || lower.contains(QLatin1String("no password supplied"))
        || lower.contains(QLatin1String("authentication failed"))
        || (lower.contains(QLatin1String("role \"")) && lower.contains(QLatin1String("does not exist"))))
        return QStringLiteral("The server refused the login of user %1 to %2. Check the user name and the "
                              "password (in your .pgpass file or as entered at start).")
            .arg(server.user, name);
    if (lower.contains(QLatin1String("does not exist")) && lower.contains(QLatin1String("database \"")))
        return QStringLiteral("The %1 does not exist. Ask the server's administrator to create it.").arg(name);
    if (lower.contains(QLatin1String("permission denied")))
        return QStringLiteral("User %1 lacks a privilege needed on %2: %3").arg(server.user, name, detail.trimmed());
    if (lower.contains(QLatin1String("could not connect")) || lower.contains(QLatin1String("connection refused"))
        || lower.contains(QLatin1String("could not translate host name")) || lower.contains(QLatin1String("timeout"))
        || lower.contains(QLatin1String("no such file or directory")))
        return QStringLiteral("The %1 cannot be reached. Check that the server is running and that this "
                              "computer may connect to it.")
            .arg(name);
    return QStringLiteral("The %1 could not be used: %2").arg(name, detail.trimmed());
}
} // namespace

void Database::connectServer(bool create)
{
    const ServerInfo &server = m_location.server;
    if (!serverDriverAvailable())
        throw DbOpenError(DbOpenError::Reason::Other, server.displayName(),
                          QStringLiteral("The program cannot reach the %1: the PostgreSQL driver of Qt is not "
                                         "installed (Debian: libqt6sql6-psql).")
                              .arg(server.displayName()));
    if (!isValidSchemaName(m_location.schema))
        throw DbError(QStringLiteral("\"%1\" is not a name the program gives to a company on a server.")
                          .arg(m_location.schema));
    QSqlDatabase h = addServerConnection(server, m_connectionName, QStringLiteral("Korvel"));
    h.setNumericalPrecisionPolicy(QSql::HighPrecision);
    QString failure;
    bool missing = false;
    if (!h.open()) {
        failure = serverFailureText(server, h.lastError());
    } else {
        try {
            QSqlQuery q(h);
            // Messages of the server in English words the program can read,
            // notices kept out of the log, and a wait for another writer
            // as long as SQLite's busy timeout.
            for (const QString &sql :
                 {QStringLiteral("SET client_min_messages = warning"),
                  QStringLiteral("SET lock_timeout = %1").arg(qMax(1, m_session.busyTimeoutMs)),
                  QStringLiteral("SET standard_conforming_strings = on")}) {
                if (!q.exec(sql))
                    throw DbError(serverFailureText(server, q.lastError()));
            }
            const QString schema = quoteIdentifier(m_location.schema);
            const bool exists = scalar(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = ?"),
                                       {m_location.schema})
                                    .toInt()
                > 0;
            if (!exists) {
                if (!create) {
                    missing = true;
                    throw DbError(QStringLiteral("The company \"%1\" does not exist on the %2.")
                                      .arg(m_location.schema, server.displayName()));
                }
                if (!q.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + schema))
                    throw DbError(serverFailureText(server, q.lastError()));
            }
            if (!q.exec(QStringLiteral("SET search_path TO ") + schema))
                throw DbError(serverFailureText(server, q.lastError()));
            loadColumnNames();
        } catch (const DbError &e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        if (h.isOpen())
            h.close();
        h = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw DbOpenError(missing ? DbOpenError::Reason::NotFound : DbOpenError::Reason::Other,
                          server.displayName(), failure);
    }
}

void Database::connect(bool create)
{
    QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    h.setDatabaseName(m_fileName);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_session.busyTimeoutMs);
    if (!create)
        options += QStringLiteral(";QSQLITE_OPEN_READWRITE_NO_CREATE");
    h.setConnectOptions(options);
    QSqlError error;
    if (!h.open()) {
        error = h.lastError();
    } else {
        // WAL keeps readers and one writer apart without blocking each other;
        // FULL sync so that a committed payment survives a power cut. The
        // count reads the schema, so a file that is no database fails here
        // rather than at some later statement.
        for (const char *sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "SELECT count(*) FROM sqlite_master"}) {
            QSqlQuery q(h);
            if (!q.exec(QString::fromLatin1(sql))) {
                error = q.lastError();
                break;
            }
        }
    }
    if (error.type() != QSqlError::NoError) {
        if (h.isOpen())
            h.close();
        h = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        failOpen(m_fileName, error);
    }
}

Database::~Database()
{
    {
        QSqlDatabase h = QSqlDatabase::database(m_connectionName, false);
        if (h.isOpen())
            h.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

sqlite3 *Database::sqliteHandle() const
{
    if (isServer())
        return nullptr;
    const QVariant v = handle().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    return nullptr;
}

namespace {
bool wordAt(const QString &sql, int i, QLatin1String word)
{
    if (i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == QLatin1Char('_')))
        return false;
    if (sql.mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    const int end = i + int(word.size());
    return end >= sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_'));
}

// The ORDER BY term in [from, to) with SQLite's place for NULLs spelled out.
QString placeNulls(const QString &term)
{
    const QString t = term.trimmed();
    if (t.isEmpty())
        return term;
    const QString upper = t.toUpper();
    if (upper.endsWith(QLatin1String("NULLS FIRST")) || upper.endsWith(QLatin1String("NULLS LAST")))
        return term;
    const bool desc = upper.endsWith(QLatin1String(" DESC"));
    return QLatin1Char(' ') + t + (desc ? QLatin1String(" NULLS LAST") : QLatin1String(" NULLS FIRST"));
}
} // namespace

QString serverOrderOfNulls(const QString &sql)
{
    // SQLite sorts NULL before every value; PostgreSQL after. Each ORDER BY
    // term gets SQLite's place for NULLs written out, so rows come in the
    // same order from either engine.
    if (!sql.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive))
        return sql;
    QString out;
    out.reserve(sql.size() + 64);
    struct Clause
    {
        int depth;
        int termStart; // in `out`
    };
    QVector<Clause> open;
    int depth = 0;
    QChar quote;
    auto closeTerm = [&](bool endClause) {
        Clause &c = open.last();
        const QString term = out.mid(c.termStart);
        out.truncate(c.termStart);
        out += placeNulls(term);
        if (endClause)
            open.removeLast();
        else
            c.termStart = int(out.size()) + 1;
    };
    for (int i = 0; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        if (!quote.isNull()) {
            out += ch;
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            out += ch;
            continue;
        }
        const bool inClause = !open.isEmpty() && open.last().depth == depth;
        if (ch == QLatin1Char(')')) {
            if (inClause)
                closeTerm(true);
            --depth;
            out += ch;
            continue;
        }
        if (ch == QLatin1Char('(')) {
            ++depth;
            out += ch;
            continue;
        }
        if (inClause && ch == QLatin1Char(',')) {
            closeTerm(false);
            out += ch;
            continue;
        }
        if (inClause && (ch == QLatin1Char(';') || wordAt(sql, i, QLatin1String("LIMIT"))
                         || wordAt(sql, i, QLatin1String("OFFSET")) || wordAt(sql, i, QLatin1String("FOR")))) {
            closeTerm(true);
            out += QLatin1Char(' ');
        }
        if (wordAt(sql, i, QLatin1String("ORDER"))) {
            int j = i + 5;
            while (j < sql.size() && sql[j].isSpace())
                ++j;
            if (wordAt(sql, j, QLatin1String("BY"))) {
                out += sql.mid(i, j + 2 - i);
                i = j + 1;
                open.append({depth, int(out.size())});
                continue;
            }
        }
        out += ch;
    }
    while (!open.isEmpty())
        closeTerm(true);
    return out;
}

QSqlQuery Database::run(const QString &sql, const QVariantList &params)
{
    if (isServer()) {
        auto it = m_serverSql.constFind(sql);
        if (it == m_serverSql.constEnd())
            it = m_serverSql.insert(sql, serverOrderOfNulls(sql));
        return prepared(handle(), *it, params);
    }
    return prepared(handle(), sql, params);
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params);
    return q.numRowsAffected();
}

RecordSet Database::query(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params);
    const Record prototype(namesOf(q));
    std::optional<ServerColumns> server;
    if (isServer())
        server = serverColumnsOf(q);
    RecordSet out;
    while (q.next())
        out.append(recordFrom(q, prototype, server ? &*server : nullptr));
    return out;
}

std::optional<Record> Database::queryOne(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params);
    if (!q.next())
        return std::nullopt;
    if (isServer()) {
        const ServerColumns server = serverColumnsOf(q);
        return recordFrom(q, Record(namesOf(q)), &server);
    }
    return recordFrom(q, Record(namesOf(q)), nullptr);
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params);
    if (!q.next())
        return QVariant();
    if (isServer())
        return fromServer(q.value(0), serverColumnsOf(q).numeric.value(0));
    return q.value(0);
}

QString Database::identityColumn(const QString &table)
{
    const QString key = table.toLower();
    auto it = m_identityColumns.constFind(key);
    if (it != m_identityColumns.constEnd())
        return *it;
    const QString column = scalar(QStringLiteral("SELECT a.attname FROM pg_attribute a "
                                                 "JOIN pg_class c ON c.oid = a.attrelid "
                                                 "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                 "WHERE n.nspname = current_schema() AND c.relname = ? "
                                                 "AND a.attidentity <> '' AND a.attnum > 0"),
                                  {key})
                               .toString();
    m_identityColumns.insert(key, column);
    return column;
}

qint64 Database::insert(const QString &table, const Record &record)
{
    QVariantList params;
    for (int i = 0; i < record.count(); ++i)
        params << record.value(i);
    if (isServer()) {
        // The server has no row id: the new row's key comes back from the
        // insert itself. A table without a generated key gives 0.
        const QString key = identityColumn(table);
        if (key.isEmpty()) {
            run(insertStatement(table, record), params);
            return 0;
        }
        QSqlQuery q = run(insertStatement(table, record) + QStringLiteral(" RETURNING ") + quoteIdentifier(key), params);
        return q.next() ? q.value(0).toLongLong() : 0;
    }
    QSqlQuery q = run(insertStatement(table, record), params);
    return q.lastInsertId().toLongLong();
}

QStringList Database::splitScript(const QString &script)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            cur += QLatin1Char('\n');
        } else if (c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

void Database::execScript(const QString &script)
{
    for (const QString &stmt : splitScript(script))
        exec(stmt);
}

void Database::createTable(const TableDef &table)
{
    if (isServer() && !m_serverFunctionsReady) {
        for (const QString &sql : serverSchemaStatements())
            exec(sql);
        m_serverFunctionsReady = true;
    }
    for (const QString &sql : createTableStatements(table, m_engine))
        exec(sql);
    m_identityColumns.remove(table.name.toLower());
    if (isServer())
        for (const ColumnDef &c : table.columns)
            rememberColumnName(table.name, c.name);
}

void Database::addColumn(const QString &table, const ColumnDef &column)
{
    exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
             .arg(quoteIdentifier(table), quoteIdentifier(column.name), sqlTypeFor(column, m_engine)));
    if (isServer())
        rememberColumnName(table, column.name);
}

bool Database::tableExists(const QString &table)
{
    if (isServer())
        return scalar(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() "
                                     "AND tablename = ?"),
                      {table.toLower()})
                   .toInt()
            > 0;
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table}).toInt() > 0;
}

QStringList Database::columnNames(const QString &table)
{
    QStringList names;
    if (isServer()) {
        for (const Record &r : query(QStringLiteral("SELECT column_name AS name FROM information_schema.columns "
                                                    "WHERE table_schema = current_schema() AND table_name = ? "
                                                    "ORDER BY ordinal_position"),
                                     {table.toLower()}))
            names << r.text(QStringLiteral("name"));
        return names;
    }
    for (const Record &r : query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        names << r.text(QStringLiteral("name"));
    return names;
}

namespace {
sqlite3_stmt *prepareStatement(Database &db, const QString &sql)
{
    sqlite3 *h = db.sqliteHandle();
    if (!h)
        throw DbError(QStringLiteral("Could not prepare \"%1\": no open database").arg(sql));
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        const QString err = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(stmt);
        throw DbError(QStringLiteral("Could not prepare \"%1\": %2").arg(sql, err));
    }
    return stmt;
}

// Binds each value in its stored form (toStorage), as QSqlQuery would.
void bindAll(sqlite3_stmt *stmt, const QString &sql, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant v = toStorage(params.at(i));
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
                break;
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("Could not run \"%1\": %2")
                              .arg(sql, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)))));
    }
}
} // namespace

// The server's driver streams a forward-only result over the connection
// and drops what is unread when the connection runs another statement,
// which the reader of a cursor often does (a name looked up per row): the
// rows are fetched whole first, converted as Database::query converts them.
struct Cursor::ServerRows
{
    RecordSet rows;
    QStringList names;
    int at = -1;
};

Cursor::Cursor(Database &db, const QString &sql, const QVariantList &params) : m_sql(sql)
{
    if (db.isServer()) {
        m_server.reset(new ServerRows);
        QSqlQuery q = db.run(sql, params);
        const Record prototype(db.namesOf(q));
        const ServerColumns columns = serverColumnsOf(q);
        while (q.next())
            m_server->rows.append(recordFrom(q, prototype, &columns));
        m_server->names = prototype.fieldNames();
        m_columns = int(m_server->names.size());
        return;
    }
    m_stmt = prepareStatement(db, sql);
    try {
        bindAll(m_stmt, sql, params);
    } catch (...) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw;
    }
    m_columns = sqlite3_column_count(m_stmt);
}

Statement::Statement(Database &db, const QString &sql)
    : m_db(db), m_sql(sql), m_stmt(db.isServer() ? nullptr : prepareStatement(db, sql))
{
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

int Statement::exec(const QVariantList &params)
{
    // The server's driver prepares (and caches) the statement itself.
    if (!m_stmt)
        return m_db.run(m_sql, params).numRowsAffected();
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    bindAll(m_stmt, m_sql, params);
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw DbError(QStringLiteral("Could not run \"%1\": %2")
                          .arg(m_sql, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)))));
    const int changed = sqlite3_changes(sqlite3_db_handle(m_stmt));
    sqlite3_reset(m_stmt);
    return changed;
}

Cursor::~Cursor()
{
    sqlite3_finalize(m_stmt);
}

bool Cursor::next()
{
    if (m_server)
        return ++m_server->at < int(m_server->rows.size());
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DbError(QStringLiteral("Could not run \"%1\": %2")
                      .arg(m_sql, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)))));
}

int Cursor::columnOf(const QString &name) const
{
    if (m_server) {
        for (int c = 0; c < m_columns; ++c)
            if (name.compare(m_server->names.at(c), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    for (int c = 0; c < m_columns; ++c)
        if (name.compare(QString::fromUtf8(sqlite3_column_name(m_stmt, c)), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool Cursor::isNull(int col) const
{
    if (m_server) {
        const QVariant &v = m_server->rows.at(m_server->at).value(col);
        return !v.isValid() || v.isNull();
    }
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

qint64 Cursor::integer(int col) const
{
    if (m_server)
        return value(col).toLongLong();
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, col);
    case SQLITE_NULL:
        return 0;
    default:
        return value(col).toLongLong();
    }
}

double Cursor::real(int col) const
{
    if (m_server)
        return value(col).toDouble();
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, col);
    case SQLITE_NULL:
        return 0.0;
    default:
        return value(col).toDouble();
    }
}

Money Cursor::money(int col) const
{
    return moneyOf(value(col));
}

bool Cursor::flag(int col) const
{
    if (m_server)
        return flagOf(value(col));
    if (sqlite3_column_type(m_stmt, col) == SQLITE_INTEGER)
        return sqlite3_column_int64(m_stmt, col) != 0;
    return flagOf(value(col));
}

QString Cursor::text(int col) const
{
    if (m_server)
        return value(col).toString();
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_TEXT: {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
        return QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, col));
    }
    default:
        // A number reads as the program writes it ("3" for 3.0), not as
        // SQLite would.
        return value(col).toString();
    }
}

QDate Cursor::date(int col) const
{
    return dateFromText(text(col));
}

QVariant Cursor::value(int col) const
{
    if (m_server)
        return m_server->rows.at(m_server->at).value(col);
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, col));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, col)),
                          sqlite3_column_bytes(m_stmt, col));
    default: {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
        return QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, col));
    }
    }
}

void Cursor::storeText(MemTable &table, int row, int field, int col) const
{
    // The text first, then its length (SQLite's rule for the two calls).
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    table.setUtf8(row, field, t, sqlite3_column_bytes(m_stmt, col));
}

void Cursor::copyTo(MemTable &table, int row, int field, int col) const
{
    if (!m_server) {
        switch (sqlite3_column_type(m_stmt, col)) {
        case SQLITE_INTEGER:
            table.setInteger(row, field, sqlite3_column_int64(m_stmt, col));
            return;
        case SQLITE_FLOAT:
            table.setReal(row, field, sqlite3_column_double(m_stmt, col));
            return;
        case SQLITE_TEXT:
            storeText(table, row, field, col);
            return;
        default:
            break;
        }
    }
    table.setValue(row, field, value(col));
}

void Cursor::copyTextTo(MemTable &table, int row, int field, int col) const
{
    if (!m_server && sqlite3_column_type(m_stmt, col) == SQLITE_TEXT) {
        storeText(table, row, field, col);
        return;
    }
    table.setText(row, field, text(col));
}

QStringList Database::indexNames(const QString &table)
{
    QStringList names;
    const RecordSet rows = isServer()
        ? query(QStringLiteral("SELECT indexname AS name FROM pg_indexes WHERE schemaname = current_schema() "
                               "AND tablename = ? AND indexname NOT LIKE '%\\_pkey' ESCAPE '\\'"),
                {table.toLower()})
        : query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE "
                               "AND sql IS NOT NULL"),
                {table});
    for (const Record &r : rows)
        names << r.text(QStringLiteral("name"));
    return names;
}

Transaction::Transaction(Database &db) : m_db(db)
{
    if (m_db.m_txDepth == 0) {
        if (m_db.isServer()) {
            m_db.exec(QStringLiteral("BEGIN"));
            try {
                m_db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(current_schema()))")
                              .arg(serverlocks::CompanyWriteClass));
            } catch (const DbError &) {
                try {
                    m_db.exec(QStringLiteral("ROLLBACK"));
                } catch (const DbError &) {
                }
                throw DbError(QStringLiteral("The company's data on %1 is being changed by another user; "
                                             "try again in a moment.")
                                  .arg(m_db.location().server.displayName()));
            }
        } else {
            m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
    } else {
        m_savepoint = QStringLiteral("sp%1").arg(m_db.m_txDepth);
        m_db.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    ++m_db.m_txDepth;
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (m_savepoint.isEmpty())
        m_db.exec(QStringLiteral("COMMIT"));
    else
        m_db.exec(QStringLiteral("RELEASE ") + m_savepoint);
    m_done = true;
    --m_db.m_txDepth;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    --m_db.m_txDepth;
    try {
        if (m_savepoint.isEmpty()) {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } else {
            m_db.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
            m_db.exec(QStringLiteral("RELEASE ") + m_savepoint);
        }
    } catch (const DbError &) {
        // A failed rollback leaves SQLite to roll back when the connection closes.
    }
}

ReadSnapshot::ReadSnapshot(Database &db) : m_db(db)
{
    if (m_db.m_txDepth > 0)
        throw DbError(QStringLiteral("A snapshot cannot be taken inside a transaction."));
    if (m_db.isServer()) {
        m_db.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    } else {
        m_db.exec(QStringLiteral("BEGIN"));
        // A deferred transaction takes its snapshot at its first read.
        m_db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    }
    ++m_db.m_txDepth;
}

ReadSnapshot::~ReadSnapshot()
{
    --m_db.m_txDepth;
    try {
        m_db.exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError &) {
    }
}

} // namespace db
