#include "platform/db/Database.h"

#include "platform/core/Errors.h"
#include "platform/db/Schema.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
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
    if (!q.prepare(sql))
        fail(QStringLiteral("Could not prepare \"%1\"").arg(sql), q.lastError());
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, toStorage(params.at(i)));
    if (!q.exec())
        fail(QStringLiteral("Could not run \"%1\"").arg(sql), q.lastError());
    return q;
}

// Rows of one result share the prototype's field names and name index
// (implicitly shared), so a row costs only its values.
Record recordFrom(const QSqlQuery &q, const Record &prototype)
{
    Record r = prototype;
    for (int i = 0; i < prototype.count(); ++i)
        r.setValue(i, q.value(i));
    return r;
}

QStringList namesOf(const QSqlQuery &q)
{
    QStringList names;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}
} // namespace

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
    const QVariant v = handle().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    return nullptr;
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = prepared(handle(), sql, params);
    return q.numRowsAffected();
}

RecordSet Database::query(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = prepared(handle(), sql, params);
    const Record prototype(namesOf(q));
    RecordSet out;
    while (q.next())
        out.append(recordFrom(q, prototype));
    return out;
}

std::optional<Record> Database::queryOne(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = prepared(handle(), sql, params);
    if (!q.next())
        return std::nullopt;
    return recordFrom(q, Record(namesOf(q)));
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = prepared(handle(), sql, params);
    return q.next() ? q.value(0) : QVariant();
}

qint64 Database::insert(const QString &table, const Record &record)
{
    QVariantList params;
    for (int i = 0; i < record.count(); ++i)
        params << record.value(i);
    QSqlQuery q = prepared(handle(), insertStatement(table, record), params);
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

bool Database::tableExists(const QString &table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table}).toInt() > 0;
}

QStringList Database::columnNames(const QString &table)
{
    QStringList names;
    for (const Record &r : query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        names << r.text(QStringLiteral("name"));
    return names;
}

Transaction::Transaction(Database &db) : m_db(db)
{
    if (m_db.m_txDepth == 0) {
        m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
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

} // namespace db
