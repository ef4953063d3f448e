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

Cursor::Cursor(Database &db, const QString &sql, const QVariantList &params) : m_sql(sql)
{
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

Statement::Statement(Database &db, const QString &sql) : m_sql(sql), m_stmt(prepareStatement(db, sql))
{
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

int Statement::exec(const QVariantList &params)
{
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
    for (int c = 0; c < m_columns; ++c)
        if (name.compare(QString::fromUtf8(sqlite3_column_name(m_stmt, c)), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool Cursor::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

qint64 Cursor::integer(int col) const
{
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
    if (sqlite3_column_type(m_stmt, col) == SQLITE_INTEGER)
        return sqlite3_column_int64(m_stmt, col) != 0;
    return flagOf(value(col));
}

QString Cursor::text(int col) const
{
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
