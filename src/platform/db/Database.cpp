#include "platform/db/Database.h"

#include "platform/core/Errors.h"
#include "platform/core/SaveFile.h"
#include "platform/db/MemTable.h"
#include "platform/db/Schema.h"
#include "platform/db/ServerWait.h"

#include <cerrno>
#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QThread>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDb, "korvel.db")

namespace db {

namespace {
QAtomicInt g_connectionCounter;

QMutex g_statementLogMutex;
std::function<void(const QString &)> &statementLogSink()
{
    static std::function<void(const QString &)> sink;
    return sink;
}

// A failed statement and the engine's own words, for whoever looks into a
// failure later; never part of a message a user reads.
void logStatement(const QString &sql, const QString &engineText)
{
    const QString line = QStringLiteral("Statement failed: %1 -- %2").arg(sql.simplified(), engineText.simplified());
    qCWarning(lcDb).noquote() << line;
    // The log belongs to the application's thread: a connection working on
    // another thread (SideConnection) hands its lines over to it.
    const auto deliver = [](const QString &text) {
        std::function<void(const QString &)> sink;
        {
            QMutexLocker lock(&g_statementLogMutex);
            sink = statementLogSink();
        }
        if (sink)
            sink(text);
    };
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, [deliver, line] { deliver(line); }, Qt::QueuedConnection);
    else
        deliver(line);
}

// What the statement was for, in the user's terms.
QString purposeOf(const QString &sql)
{
    const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    static const QStringList reads = {QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("PRAGMA"),
                                      QStringLiteral("SHOW"), QStringLiteral("VALUES"), QStringLiteral("EXPLAIN"),
                                      QStringLiteral("DECLARE"), QStringLiteral("FETCH")};
    static const QStringList changes = {QStringLiteral("CREATE"), QStringLiteral("DROP"), QStringLiteral("ALTER"),
                                        QStringLiteral("COMMENT"), QStringLiteral("REINDEX"), QStringLiteral("ANALYZE"),
                                        QStringLiteral("VACUUM"), QStringLiteral("GRANT"), QStringLiteral("DO")};
    if (reads.contains(verb))
        return QStringLiteral("could not be read");
    if (changes.contains(verb))
        return QStringLiteral("could not be set up");
    return QStringLiteral("could not be saved");
}

// The first line of the server's message, without its level and code (the
// lines after it quote the statement).
QString serverReason(const QSqlError &err)
{
    QString text = err.databaseText().isEmpty() ? err.driverText() : err.databaseText();
    text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    for (const char *level : {"ERROR:", "FATAL:", "PANIC:"})
        if (text.startsWith(QLatin1String(level)))
            text = text.mid(int(qstrlen(level))).trimmed();
    if (!err.nativeErrorCode().isEmpty() && text.endsWith(QLatin1Char(')')))
        text.chop(err.nativeErrorCode().size() + 2);
    return text.trimmed();
}

// The statement's failure in words: what could not be done, where, and the
// engine's reason (never the statement).
[[noreturn]] void throwStatementError(const QString &where, const QString &sql, const QString &reason,
                                      const QString &engineText, DbError::Cause cause = DbError::Cause::Other)
{
    logStatement(sql, engineText);
    QString why = reason.trimmed();
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    throw DbError(QStringLiteral("The data in %1 %2: %3.").arg(where, purposeOf(sql), why), cause);
}

// The system's error behind a SQLite failure of the disk (ENOSPC for a full
// one), or 0 for any other failure. SQLite itself says only "database or
// disk is full" or "disk I/O error" (a file grown past what the account may
// write, a full disk met while growing its shared memory).
int diskErrorOf(sqlite3 *h, int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL: return ENOSPC;
    case SQLITE_IOERR: {
        const int error = h ? sqlite3_system_errno(h) : 0;
        return error != 0 ? error : EIO;
    }
    default: return 0;
    }
}

// Another writer held the data past the wait for it (SQLite's busy
// timeout, the server's lock_timeout), or the server broke off one of two
// writers waiting for each other: nothing was written, and the same thing
// done again a moment later goes through.
QString busyReason()
{
    return QStringLiteral("another program is writing to it at this moment (on this computer or another one). Wait a "
                          "moment, then try again");
}

// A page of the file that no longer reads as the engine wrote it. Only a
// copy taken before helps; rebuilding mends what the indexes hold.
QString damagedReason()
{
    return QStringLiteral("part of the file is damaged. Put back a copy of it taken before the damage (for a "
                          "company, the newest backup in its Backup folder; the help topic Backup Data tells how), "
                          "then open it again");
}

// A SQLite statement's failure: a disk's in the words every disk failure
// is told in, another writer's or a damaged file's in the program's, any
// other in the engine's.
[[noreturn]] void throwSqliteStatementError(const QString &where, const QString &sql, sqlite3 *h, int code,
                                            const QString &reason, const QString &engineText)
{
    // SQLite's SUM of integers refuses a total past 64 bits: a sum of money
    // too large to be held, told as Money's own arithmetic tells it.
    if ((code & 0xff) == SQLITE_ERROR && reason.trimmed() == QLatin1String("integer overflow")) {
        logStatement(sql, engineText);
        throw MoneySumRangeError();
    }
    if (const int error = diskErrorOf(h, code))
        throwStatementError(where, sql, korvel::fileWriteCause(error), engineText, DbError::Cause::Disk);
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: throwStatementError(where, sql, busyReason(), engineText, DbError::Cause::Busy);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: throwStatementError(where, sql, damagedReason(), engineText, DbError::Cause::Damaged);
    default: break;
    }
    throwStatementError(where, sql, reason, engineText);
}

// The server's codes for a writer that waited in vain: lock_not_available
// (lock_timeout ran out), deadlock_detected, serialization_failure.
bool isBusyCode(const QString &code)
{
    return code == QLatin1String("55P03") || code == QLatin1String("40P01") || code == QLatin1String("40001");
}

// Qt's PostgreSQL driver sends the values bound to a prepared statement as
// literals it formats and escapes itself ("EXECUTE stmt (values)"), after a
// PREPARE and before a DEALLOCATE of its own: three round trips. The same
// literals, made by the same driver, in place of the markers make it one.
// Markers inside quotes and comments are left alone; an empty text when the
// markers do not match the values (the driver's own path then says so).
QString withServerValues(const QString &sql, const QVariantList &params, const QSqlDriver *driver)
{
    QString out;
    out.reserve(sql.size() + params.size() * 8);
    int next = 0;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
            int end = int(sql.indexOf(QLatin1Char('\n'), i));
            if (end < 0)
                end = int(sql.size());
            out += QStringView(sql).mid(i, end - i);
            i = end - 1;
        } else if (c == QLatin1Char('?')) {
            if (next >= params.size())
                return {};
            const QVariant v = toStorage(params.at(next++));
            QSqlField field(QString(), v.isValid() ? v.metaType() : QMetaType(QMetaType::QString));
            field.setValue(v);
            out += driver->formatValue(field);
        } else {
            out += c;
        }
    }
    return next == params.size() ? out : QString();
}

bool execute(QSqlQuery &q, const QString &sql, const QVariantList &params, bool server)
{
    // A server's rows come whole with the statement's answer, on the
    // thread that waits for it (awaitServer): read row by row instead,
    // they would be read by the caller's thread after the wait, and a
    // statement run meanwhile on the same session would drop the rest.
    q.setForwardOnly(!server);
    if (server) {
        const QString statement = params.isEmpty() ? sql : withServerValues(sql, params, q.driver());
        if (!statement.isEmpty())
            return q.exec(statement);
    }
    if (!q.prepare(sql))
        return false;
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, toStorage(params.at(i)));
    return q.exec();
}

// One statement on a server session, waited for as awaitServer waits.
bool serverExecute(const QString &connection, const ServerInfo &server, QSqlQuery &q, const QString &sql,
                   const QVariantList &params)
{
    return awaitServer(connection, serverWaitText(server), [&] { return execute(q, sql, params, true); });
}

// The server's codes for "the session is gone": connection exceptions and
// an administrator's or a crash's shutdown.
bool isConnectionCode(const QString &code)
{
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03");
}

// A statement that changes rows or tables (as against reading, or a
// transaction's own statements).
bool writesData(const QString &sql)
{
    qsizetype i = 0;
    while (i < sql.size() && sql.at(i).isSpace())
        ++i;
    qsizetype end = i;
    while (end < sql.size() && sql.at(end).isLetter())
        ++end;
    const QString verb = sql.mid(i, end - i).toUpper();
    return verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE")
        || verb == QLatin1String("REPLACE") || verb == QLatin1String("CREATE") || verb == QLatin1String("DROP")
        || verb == QLatin1String("ALTER");
}

// What a statement writes: nothing, one table (`table`, lower case), or
// tables themselves (made, dropped, altered) or tables it does not name
// plainly, which count as every table.
enum class WriteTarget { None, Table, Every };

WriteTarget writeTarget(const QString &sql, QString *table)
{
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < sql.size() && sql.at(i).isSpace())
            ++i;
    };
    const auto word = [&] {
        skipSpace();
        const qsizetype start = i;
        while (i < sql.size() && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_')))
            ++i;
        return sql.mid(start, i - start).toUpper();
    };
    // A name as written, quoted or not, its schema left out.
    const auto name = [&]() -> QString {
        QString n;
        for (;;) {
            skipSpace();
            if (i < sql.size() && (sql.at(i) == QLatin1Char('"') || sql.at(i) == QLatin1Char('`')
                                   || sql.at(i) == QLatin1Char('['))) {
                const QChar close = sql.at(i) == QLatin1Char('[') ? QLatin1Char(']') : sql.at(i);
                const qsizetype end = sql.indexOf(close, i + 1);
                if (end < 0)
                    return {};
                n = sql.mid(i + 1, end - i - 1);
                i = end + 1;
            } else {
                const qsizetype start = i;
                while (i < sql.size() && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_')))
                    ++i;
                n = sql.mid(start, i - start);
            }
            if (i < sql.size() && sql.at(i) == QLatin1Char('.')) {
                ++i;
                continue;
            }
            return n.toLower();
        }
    };
    const QString verb = word();
    QString target;
    if (verb == QLatin1String("INSERT") || verb == QLatin1String("REPLACE")) {
        QString w = word();
        if (w == QLatin1String("OR")) {
            word();
            w = word();
        }
        if (w == QLatin1String("INTO"))
            target = name();
    } else if (verb == QLatin1String("UPDATE")) {
        const qsizetype at = i;
        if (word() == QLatin1String("OR"))
            word();
        else
            i = at;
        target = name();
    } else if (verb == QLatin1String("DELETE")) {
        if (word() == QLatin1String("FROM"))
            target = name();
    } else if (verb == QLatin1String("CREATE") || verb == QLatin1String("DROP") || verb == QLatin1String("ALTER")
               || verb == QLatin1String("DO") || verb == QLatin1String("TRUNCATE")) {
        return WriteTarget::Every;
    } else if (verb == QLatin1String("WITH")) {
        static const QRegularExpression writes(QStringLiteral("\\b(INSERT|UPDATE|DELETE|REPLACE)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        return writes.match(sql).hasMatch() ? WriteTarget::Every : WriteTarget::None;
    } else {
        return WriteTarget::None;
    }
    if (target.isEmpty())
        return WriteTarget::Every;
    *table = target;
    return WriteTarget::Table;
}

// A statement that reads, or starts a transaction, may be sent again on a
// new connection: it changed nothing on the old one.
bool mayRunAgain(const QString &sql)
{
    const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return verb == QLatin1String("SELECT") || verb == QLatin1String("SHOW") || verb == QLatin1String("SET")
        || verb == QLatin1String("BEGIN") || verb == QLatin1String("VALUES");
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
            // A whole number past 64 bits is a SUM of money that SQLite
            // would refuse with "integer overflow": refused alike, never
            // read as some other amount.
            if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                throw MoneySumRangeError();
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

QString Database::rememberColumnName(const QString &table, const QString &column)
{
    if (column.toLower() == column)
        return {};
    keepColumnName(m_columnNames, column.toLower(), column);
    QString text = column;
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("COMMENT ON COLUMN %1.%2 IS '%3'").arg(quoteIdentifier(table), quoteIdentifier(column), text);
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
        return true; // made just now by Database::create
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

[[noreturn]] void failOpen(const QString &file, const QSqlError &error, int diskError)
{
    const QString path = QDir::toNativeSeparators(file);
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT || !hasSqliteHeader(file))
        throw DbOpenError(DbOpenError::Reason::NotADatabase, path,
                          QStringLiteral("The file %1 is damaged or is not a database file.").arg(path));
    checkWritable(QFileInfo(file));
    // Opening writes beside the file (its log, its shared memory): a disk
    // with no room left refuses even that.
    if (diskError != 0)
        throw DbOpenError(DbOpenError::Reason::Disk, path,
                          QStringLiteral("Could not open %1: %2").arg(path, korvel::fileWriteCauseForLater(diskError)),
                          DbError::Cause::Disk);
    throw DbOpenError(DbOpenError::Reason::Other, path, QStringLiteral("Could not open %1: %2").arg(path, error.text()));
}
} // namespace

std::unique_ptr<Database> Database::open(const QString &fileName, const Session &session)
{
    const QFileInfo info(fileName);
    if (!info.dir().exists()) {
        const QString folder = QDir::toNativeSeparators(info.absolutePath());
        throw DbOpenError(DbOpenError::Reason::NotFound, folder, QStringLiteral("The folder %1 does not exist.").arg(folder));
    }
    if (!info.exists()) {
        const QString file = QDir::toNativeSeparators(info.absoluteFilePath());
        throw DbOpenError(DbOpenError::Reason::NotFound, file, QStringLiteral("The database %1 does not exist.").arg(file));
    }
    checkWritable(info);
    // The engine would take an empty file for a new database and write one
    // into it: a company's file emptied by a failing disk or a copy cut
    // short is refused as it is, and stays empty. Only the creation
    // commands make a database of an empty file (createInFolder).
    if (info.size() == 0) {
        const QString file = QDir::toNativeSeparators(info.absoluteFilePath());
        throw DbOpenError(DbOpenError::Reason::NotADatabase, file,
                          QStringLiteral("The file %1 is empty: it holds no data.").arg(file));
    }
    std::unique_ptr<Database> db(new Database(info.absoluteFilePath(), session));
    db->connect(false);
    return db;
}

void makeEmptyFile(const QString &fileName)
{
    // SQLite would make it 0644 whatever the umask; its log, shared memory
    // and our lock file then copy those bits, and a second account of the
    // folder's group is kept out of the whole company.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::close(fd);
}

std::unique_ptr<Database> Database::create(const QString &fileName, const Session &session)
{
    const QFileInfo info(fileName);
    if (!info.dir().exists())
        throw DbError(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(info.absolutePath())));
    checkWritable(info);
    makeEmptyFile(info.absoluteFilePath());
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
// Told by the server's code, never by its words, which come in whatever
// language the server speaks; those go to the debug log only.
QString serverFailureText(const ServerInfo &server, const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    const QString name = server.displayName();
    // A session being opened: nothing was being saved.
    if (isConnectionLimit(error))
        return serverConnectionLimitText(server, false);
    if (isLoginRefused(error)) {
        // libpq passes over a password file others may read, and the
        // server then sees no password at all.
        const QString unsafe = unsafePasswordFile();
        if (!unsafe.isEmpty() && serverPassword(server).isEmpty())
            return QStringLiteral("The server refused the login of user %1 to %2: the password file %3 is not used, "
                                  "because other users may read it. Make it readable by you alone (chmod 600 %3), "
                                  "then start the program again.")
                .arg(server.user, name, QDir::toNativeSeparators(unsafe));
        return QStringLiteral("The server refused the login of user %1 to %2. Check the user name and the "
                              "password (in your .pgpass file or as entered at start).")
            .arg(server.user, name);
    }
    // invalid_catalog_name
    if (code == QLatin1String("3D000"))
        return QStringLiteral("The %1 does not exist. Ask the server's administrator to create it.").arg(name);
    // insufficient_privilege: at a login, CONNECT on the database.
    if (code == QLatin1String("42501") && error.type() == QSqlError::ConnectionError)
        return QStringLiteral("User %1 may not connect to the %2: the privilege CONNECT on it is missing. Ask the "
                              "server's administrator to grant it.")
            .arg(server.user, name);
    if (code == QLatin1String("42501"))
        return QStringLiteral("User %1 lacks a privilege needed on %2: %3. Ask the server's administrator to grant it.")
            .arg(server.user, name, serverReason(error));
    if (isConnectionFailure(error))
        return QStringLiteral("The %1 cannot be reached. Check that the server is running and that this "
                              "computer may connect to it.")
            .arg(name);
    return QStringLiteral("The %1 could not be used: %2").arg(name, serverReason(error));
}

DbError::Cause causeOf(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("42501"))
        return DbError::Cause::NoPrivilege;
    if (code == QLatin1String("42P06") || code == QLatin1String("42P07"))
        return DbError::Cause::AlreadyExists;
    if (isBusyCode(code))
        return DbError::Cause::Busy;
    if (isConnectionLimit(error))
        return DbError::Cause::ConnectionLimit;
    if (isConnectionFailure(error))
        return DbError::Cause::Unreachable;
    return DbError::Cause::Other;
}
} // namespace

void Database::setUpServerSession()
{
    const ServerInfo &server = m_location.server;
    QSqlQuery q(handle());
    const auto run = [&](const QString &sql) {
        if (!serverExecute(m_connectionName, m_location.server, q, sql, {})) {
            const QSqlError err = q.lastError();
            throw DbError(serverFailureText(server, err), causeOf(err));
        }
    };
    // Notices kept out of the log, and a wait for another writer as long
    // as SQLite's busy timeout.
    run(QStringLiteral("SET client_min_messages = warning; SET lock_timeout = %1; SET standard_conforming_strings = on; "
                       "SET search_path TO %2")
            .arg(qMax(1, m_session.busyTimeoutMs))
            .arg(quoteIdentifier(m_location.schema)));
    if (!server.role.isEmpty()) {
        // What this session creates then belongs to the office's group
        // role, so every login of the office may change and upgrade it.
        if (!serverExecute(m_connectionName, m_location.server, q, QStringLiteral("SET ROLE ") + quoteIdentifier(server.role), {})) {
            const QSqlError err = q.lastError();
            // undefined_object: no role of that name.
            if (causeOf(err) == DbError::Cause::NoPrivilege || err.nativeErrorCode() == QLatin1String("42704")) {
                logStatement(QStringLiteral("SET ROLE"), err.text());
                throw DbError(QStringLiteral("User %1 may not act as the role %2 on the %3 (set as Role= in the "
                                             "[Server] settings): the role does not exist, or %1 is not a member "
                                             "of it. Ask the server's administrator to make %1 a member of %2.")
                                  .arg(server.user, server.role, server.displayName()),
                              DbError::Cause::NoPrivilege);
            }
            throw DbError(serverFailureText(server, err), causeOf(err));
        }
    }
}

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
    DbError::Cause cause = DbError::Cause::Other;
    bool missing = false;
    if (const QSqlError refused = openServerConnection(h, server); refused.type() != QSqlError::NoError) {
        logStatement(QStringLiteral("(connect)"), refused.text());
        failure = serverFailureText(server, refused);
        cause = causeOf(refused);
    } else {
        h = QSqlDatabase();
        try {
            setUpServerSession();
            const SchemaState state = schemaState();
            const bool existed = state.exists;
            bool usage = state.usable;
            if (!existed) {
                if (!create) {
                    missing = true;
                    throw DbError(QStringLiteral("The company \"%1\" does not exist on the %2.")
                                      .arg(m_location.schema, server.displayName()));
                }
                QSqlQuery q(handle());
                // Another program may make it at the same moment: what
                // counts is that it is there.
                if (!serverExecute(m_connectionName, m_location.server, q, QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + quoteIdentifier(m_location.schema), {})
                    && !schemaExists(m_location.schema)) {
                    const QSqlError err = q.lastError();
                    throw DbError(serverFailureText(server, err), causeOf(err));
                }
                usage = scalar(QStringLiteral("SELECT has_schema_privilege(?, 'USAGE')"), {m_location.schema}).toBool();
            }
            // Without USAGE the schema's tables are invisible (the search
            // path skips it), which must not pass for an empty schema.
            if (!usage)
                throw DbError(QStringLiteral("User %1 has no access to the schema %2 of the %3: the privilege USAGE "
                                             "on it is missing. Ask the server's administrator to grant it.")
                                  .arg(server.user, m_location.schema, server.displayName()),
                              DbError::Cause::NoPrivilege);
            if (existed)
                loadColumnNames();
        } catch (const DbError &e) {
            failure = e.message();
            cause = e.cause();
        }
    }
    if (!failure.isEmpty()) {
        {
            QSqlDatabase open = handle();
            if (open.isOpen())
                open.close();
        }
        h = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw DbOpenError(missing ? DbOpenError::Reason::NotFound : DbOpenError::Reason::Other,
                          server.displayName(), failure, cause);
    }
}

Database::SchemaState Database::schemaState()
{
    const std::optional<Record> found = queryOne(
        QStringLiteral("SELECT count(*) AS n, bool_or(has_schema_privilege(oid, 'USAGE')) AS u FROM pg_namespace "
                       "WHERE nspname = ?"),
        {m_location.schema});
    return {found && found->integer(QStringLiteral("n")) > 0, found && found->flag(QStringLiteral("u"))};
}

bool Database::stillUsable()
{
    if (!isServer() || m_txDepth > 0 || m_connectionLost)
        return false;
    try {
        if (!schemaState().usable)
            return false;
        loadColumnNames();
        return true;
    } catch (const DbError &) {
        return false;
    }
}

bool Database::schemaExists(const QString &schema)
{
    return scalar(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = ?"), {schema}).toInt() > 0;
}

void Database::createSchema(const QString &schema)
{
    if (!isServer())
        throw DbError(QStringLiteral("Only a server keeps companies in schemas."));
    if (!isValidSchemaName(schema))
        throw DbError(QStringLiteral("\"%1\" is not a name the program gives to a company on a server.").arg(schema));
    exec(QStringLiteral("CREATE SCHEMA ") + quoteIdentifier(schema));
}

void Database::dropSchema(const QString &schema)
{
    if (!isServer() || !isValidSchemaName(schema))
        return;
    exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(quoteIdentifier(schema)));
}

void Database::reconnect(bool writing)
{
    const ServerInfo &server = m_location.server;
    QSqlDatabase h = handle();
    h.close();
    if (const QSqlError err = openServerConnection(h, server); err.type() != QSqlError::NoError) {
        logStatement(QStringLiteral("(connect)"), err.text());
        // A server that is back but full keeps this program's work as it
        // is, and says so in its own words.
        if (isConnectionLimit(err))
            throw DbError(serverConnectionLimitText(server), DbError::Cause::ConnectionLimit);
        if (isConnectionFailure(err))
            throw DbError(serverUnreachableText(server, writing), DbError::Cause::Unreachable);
        throw DbError(serverFailureText(server, err), DbError::Cause::Unreachable);
    }
    h = QSqlDatabase();
    try {
        setUpServerSession();
    } catch (const DbError &e) {
        // A server shutting down may take the session and close it again.
        if (e.cause() != DbError::Cause::Unreachable)
            throw;
        throw DbError(serverUnreachableText(server, writing), DbError::Cause::Unreachable);
    }
    m_connectionLost = false;
    if (m_afterReconnect)
        m_afterReconnect();
    checkUse(writing);
}

void Database::checkUse(bool writing)
{
    if (!m_useCheck || m_checkingUse)
        return;
    m_checkingUse = true;
    const auto done = qScopeGuard([this] { m_checkingUse = false; });
    m_useCheck(writing);
}

bool Database::connectionLostBy(const QSqlError &error)
{
    if (isConnectionCode(error.nativeErrorCode()))
        return true;
    if (!error.nativeErrorCode().isEmpty())
        return false;
    // An error the server did not give a code for: the session may be gone.
    QSqlQuery probe(handle());
    const DeadPeerWatch watch(handle(), m_location.server);
    if (serverExecute(m_connectionName, m_location.server, probe, QStringLiteral("SELECT 1"), {}) && !watch.cut())
        return false;
    const QString code = probe.lastError().nativeErrorCode();
    return code.isEmpty() || isConnectionCode(code);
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
        // Asked before the handle goes: what the disk said.
        const int diskError = diskErrorOf(h.isOpen() ? sqliteHandle() : nullptr, error.nativeErrorCode().toInt());
        if (h.isOpen())
            h.close();
        h = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        failOpen(m_fileName, error, diskError);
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

QString Database::whereText() const
{
    return isServer() ? m_location.server.displayName() : QStringLiteral("the file %1").arg(QDir::toNativeSeparators(m_fileName));
}

void Database::checkOwnWrite(const QString &sql)
{
    // A statement of its own (no transaction around it) is checked just
    // before it; one inside a transaction was checked at its start.
    if (!m_writeCheck || m_txDepth > 0 || m_checkingWrite || !writesData(sql))
        return;
    m_checkingWrite = true;
    const auto done = qScopeGuard([this] { m_checkingWrite = false; });
    m_writeCheck();
}

QSqlQuery Database::run(const QString &sql, const QVariantList &params)
{
    // A write of its own made through a path that did not count it yet.
    countForOthersAfterOwnWrite();
    checkOwnWrite(sql);
    countOwnWrite(sql);
    if (!isServer()) {
        QSqlQuery q(handle());
        if (!execute(q, sql, params, false)) {
            const QSqlError err = q.lastError();
            throwSqliteStatementError(whereText(), sql, sqliteHandle(), err.nativeErrorCode().toInt(),
                                      err.databaseText().isEmpty() ? err.driverText() : err.databaseText(), err.text());
        }
        return q;
    }
    const ServerInfo &server = m_location.server;
    const bool writing = m_txDepth > 0 || writesData(sql);
    checkUse(writing);
    if (m_connectionLost) {
        // A transaction cut by the lost session is gone with it: nothing of
        // it was saved, and it must not go on as if it were.
        if (m_txDepth > 0)
            throw DbError(serverUnreachableText(server), DbError::Cause::Unreachable);
        reconnect(writing);
    }
    // Statements of many rows' markers (a batch of a few hundred rows, in as
    // many lengths as batches come) are not kept: the cache would grow with
    // every new length.
    constexpr qsizetype kKeptLength = 4096;
    QString serverSql;
    if (sql.size() > kKeptLength) {
        serverSql = serverOrderOfNulls(sql);
    } else {
        auto it = m_serverSql.constFind(sql);
        if (it == m_serverSql.constEnd())
            it = m_serverSql.insert(sql, serverOrderOfNulls(sql));
        serverSql = *it;
    }
    QSqlQuery q(handle());
    bool cut = false;
    {
        const DeadPeerWatch watch(handle(), server);
        const bool done = serverExecute(m_connectionName, m_location.server, q, serverSql, params);
        cut = watch.cut();
        if (done) {
            // Cut just as its answer came: the next statement opens a new session.
            m_connectionLost = m_connectionLost || cut;
            return q;
        }
    }
    QSqlError err = q.lastError();
    // A session cut because the server stopped answering under the
    // statement is gone like one the server closed: a read goes again on a
    // new session, which a server still away refuses within its wait.
    if (cut || connectionLostBy(err)) {
        m_connectionLost = true;
        logStatement(sql, err.text());
        // The server came back (restarted) since the last statement: a
        // statement that changed nothing runs again on a new session.
        if (m_txDepth == 0 && mayRunAgain(sql)) {
            reconnect(writing);
            QSqlQuery again(handle());
            const DeadPeerWatch watchAgain(handle(), server);
            if (serverExecute(m_connectionName, m_location.server, again, serverSql, params))
                return again;
            err = again.lastError();
            if (watchAgain.cut() || connectionLostBy(err)) {
                m_connectionLost = true;
                throw DbError(serverUnreachableText(server, writing), DbError::Cause::Unreachable);
            }
        } else {
            throw DbError(serverUnreachableText(server, writing), DbError::Cause::Unreachable);
        }
    }
    // The server's SUM of BIGINTs is exact (NUMERIC); arithmetic on them
    // past 64 bits is "bigint out of range": a total of money too large.
    if (err.nativeErrorCode() == QLatin1String("22003")) {
        logStatement(sql, err.text());
        throw MoneySumRangeError();
    }
    const DbError::Cause cause = causeOf(err);
    if (cause == DbError::Cause::Busy)
        throwStatementError(whereText(), sql, busyReason(), err.text(), cause);
    if (cause == DbError::Cause::NoPrivilege) {
        logStatement(sql, err.text());
        throw DbError(QStringLiteral("User %1 lacks a privilege needed on the %2: %3. Ask the server's administrator "
                                     "to grant it.")
                          .arg(server.user, server.displayName(), serverReason(err)),
                      cause);
    }
    throwStatementError(whereText(), sql, serverReason(err), err.text(), cause);
}

void setStatementLog(std::function<void(const QString &)> log)
{
    QMutexLocker lock(&g_statementLogMutex);
    statementLogSink() = std::move(log);
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params);
    const int rows = q.numRowsAffected();
    countForOthersAfterOwnWrite();
    return rows;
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
    const qint64 id = q.lastInsertId().toLongLong();
    countForOthersAfterOwnWrite();
    return id;
}

void Database::insertRows(const QString &table, const RecordSet &rows)
{
    // Well under either engine's limit of values to one statement.
    constexpr qsizetype MaxValues = 20000;
    for (qsizetype start = 0; start < rows.size();) {
        const QStringList &names = rows.at(start).fieldNames();
        if (names.isEmpty()) {
            run(insertStatement(table, rows.at(start++)), {});
            continue;
        }
        const qsizetype most = qMax<qsizetype>(1, MaxValues / names.size());
        qsizetype end = start + 1;
        while (end < rows.size() && end - start < most && rows.at(end).fieldNames() == names)
            ++end;
        QVariantList params;
        params.reserve((end - start) * names.size());
        for (qsizetype i = start; i < end; ++i)
            for (int c = 0; c < names.size(); ++c)
                params << rows.at(i).value(c);
        const QString marks =
            QLatin1Char('(') + QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        QString sql = insertStatement(table, rows.at(start));
        for (qsizetype i = start + 1; i < end; ++i)
            sql += QLatin1Char(',') + marks;
        run(sql, params);
        start = end;
    }
    countForOthersAfterOwnWrite();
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

namespace {
// The company's write lock on a server, held to the end of the transaction.
QString companyWriteLock()
{
    return QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(current_schema()))").arg(serverlocks::CompanyWriteClass);
}

// Statements for the server as one: a block that runs each in turn. Sent
// side by side instead, they would run all or none as well, but the driver
// reads the first one's result only, so a later one's failure would pass
// for success (with everything undone).
QString serverBlock(const QStringList &statements)
{
    QString tag = QStringLiteral("$korvel$");
    for (int n = 1; statements.join(QLatin1Char(' ')).contains(tag); ++n)
        tag = QStringLiteral("$korvel%1$").arg(n);
    QString body;
    for (QString sql : statements)
        body += QStringLiteral("EXECUTE '") + sql.replace(QLatin1Char('\''), QLatin1String("''")) + QStringLiteral("';\n");
    return QStringLiteral("DO %1 BEGIN\n%2END %1").arg(tag, body);
}
} // namespace

void Database::createTable(const TableDef &table)
{
    createTable(table, {});
}

void Database::replaceTable(const TableDef &table)
{
    createTable(table, {dropTableStatement(table)});
}

void Database::createTable(const TableDef &table, QStringList statements)
{
    // Made whole or not at all, in turn with the company's other writers,
    // also when no transaction is open: on a server the block below is one
    // statement and takes the write lock first.
    if (!isServer() && m_txDepth == 0) {
        Transaction tx(*this);
        createTable(table, statements);
        tx.commit();
        return;
    }
    if (isServer() && m_txDepth == 0)
        statements.prepend(companyWriteLock());
    if (isServer() && !m_serverFunctionsReady) {
        // Made once per schema, by whoever makes its first table: another
        // login could not replace them (only their owner may).
        if (scalar(QStringLiteral("SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                  "WHERE n.nspname = current_schema() AND p.proname IN ('korvel_keep_identity', "
                                  "'korvel_null_identity')"))
                .toInt()
            < 2)
            statements << serverSchemaStatements();
        if (!scalar(QStringLiteral("SELECT to_regclass('korvel_table_changes') IS NOT NULL "
                                   "AND to_regprocedure('korvel_count_change()') IS NOT NULL"))
                 .toBool())
            statements << serverChangeCountStatements();
    }
    statements << createTableStatements(table, m_engine);
    if (isServer())
        for (const ColumnDef &c : table.columns)
            if (const QString comment = rememberColumnName(table.name, c.name); !comment.isEmpty())
                statements << comment;
    execAll(statements);
    m_serverFunctionsReady = isServer();
    // The generated key is the table's first AUTOINC column, as made above:
    // no need to ask the server which it is.
    QString key;
    for (const ColumnDef &c : table.columns)
        if (c.type == ColType::AutoInc) {
            key = c.name.toLower();
            break;
        }
    m_identityColumns.insert(table.name.toLower(), key);
}

void Database::execAll(const QStringList &statements)
{
    if (!isServer() || statements.size() == 1) {
        for (const QString &sql : statements)
            exec(sql);
        return;
    }
    // The server takes them all in one round trip, all or none.
    if (!statements.isEmpty())
        exec(serverBlock(statements));
}

void Database::addColumn(const QString &table, const ColumnDef &column)
{
    QStringList statements{QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                               .arg(quoteIdentifier(table), quoteIdentifier(column.name), sqlTypeFor(column, m_engine))};
    if (isServer())
        if (const QString comment = rememberColumnName(table, column.name); !comment.isEmpty())
            statements << comment;
    execAll(statements);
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

ChangeMark Database::changeMark()
{
    sqlite3 *h = sqliteHandle();
    if (!h)
        return {};
    // The version counts the commits of other connections (other programs
    // on the file included) as this connection has seen them; this
    // connection's own writes are counted apart.
    return {h, scalar(QStringLiteral("PRAGMA data_version")).toLongLong(), sqlite3_total_changes64(h)};
}

bool Database::unchangedSince(const ChangeMark &mark)
{
    if (!mark.connection || mark.connection != sqliteHandle())
        return false;
    const ChangeMark now = changeMark();
    return now.othersCommits == mark.othersCommits && now.ownChanges == mark.ownChanges;
}

void Database::countOwnWrite(const QString &sql)
{
    // The counting itself is no write a view reads.
    if (m_countingForOthers)
        return;
    // A statement run row by row is read once.
    if (sql.isSharedWith(m_lastCountedSql) || sql == m_lastCountedSql) {
        if (m_lastCountedSchema) {
            ++m_ownSchemaWrites;
            m_uncountedEvery = true;
        } else if (!m_lastCountedTable.isEmpty()) {
            ++m_ownWrites[m_lastCountedTable];
            if (!isServer())
                m_uncounted.insert(m_lastCountedTable);
        }
        return;
    }
    QString table;
    const WriteTarget target = writeTarget(sql, &table);
    m_lastCountedSql = sql;
    m_lastCountedSchema = target == WriteTarget::Every;
    m_lastCountedTable = table;
    if (target == WriteTarget::Every) {
        ++m_ownSchemaWrites;
        m_uncountedEvery = true;
    } else if (target == WriteTarget::Table) {
        ++m_ownWrites[table];
        if (!isServer())
            m_uncounted.insert(table);
    }
}

// The rows of korvel_table_changes on a file that are no table's: the
// commits counted, and those that made, dropped or altered tables.
const QString kCommitsRow = QStringLiteral("(commits)");
const QString kTablesMadeRow = QStringLiteral("(tables made)");

void Database::countForOthers()
{
    const bool every = std::exchange(m_uncountedEvery, false);
    const QSet<QString> tables = std::exchange(m_uncounted, {});
    // The server counts every program's writes itself.
    if (isServer() || m_countingForOthers || (!every && tables.isEmpty()))
        return;
    m_countingForOthers = true;
    // Counted as part of the write: no check of its own.
    const bool wasChecking = std::exchange(m_checkingWrite, true);
    const auto done = qScopeGuard([this, wasChecking] {
        m_countingForOthers = false;
        m_checkingWrite = wasChecking;
    });
    // One statement for the whole commit, whatever the number of rows it
    // wrote: each table written once, the commit itself and, for a change
    // to tables themselves, that.
    QStringList names(tables.begin(), tables.end());
    names << kCommitsRow;
    if (every)
        names << kTablesMadeRow;
    QStringList rows;
    QVariantList params;
    for (const QString &name : std::as_const(names)) {
        rows << QStringLiteral("(?, 1)");
        params << name;
    }
    const QString sql = QStringLiteral("INSERT INTO korvel_table_changes (tablename, changes) VALUES %1 "
                                       "ON CONFLICT (tablename) DO UPDATE SET changes = changes + 1")
                            .arg(rows.join(QStringLiteral(", ")));
    const bool ownCommit = m_txDepth == 0;
    try {
        if (m_fileCounts != FileCounts::Kept) {
            exec(QStringLiteral("CREATE TABLE IF NOT EXISTS korvel_table_changes (tablename TEXT NOT NULL PRIMARY KEY, "
                                "changes INTEGER NOT NULL)"));
            m_fileCounts = FileCounts::Kept;
        }
        exec(sql, params);
        ++m_ownCountedCommits;
        for (const QString &t : tables)
            ++m_ownCountedByTable[t];
    } catch (const DbError &e) {
        // A write made outside a transaction is in the file already: not
        // counted, the other programs take it for a change to every table.
        if (!ownCommit)
            throw;
        qCWarning(lcDb).noquote() << "A write was not counted for the other programs:" << e.message();
    }
}

void Database::readFileCounts(TablesMark &mark, qint64 dataVersion)
{
    // Looked for again only once another connection committed since it
    // was found missing.
    if (m_fileCounts == FileCounts::None && m_fileCountsLookedAt == dataVersion)
        return;
    if (m_fileCounts != FileCounts::Kept) {
        const bool kept = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                                "AND name = 'korvel_table_changes'"))
                              .toInt()
            > 0;
        m_fileCounts = kept ? FileCounts::Kept : FileCounts::None;
        m_fileCountsLookedAt = dataVersion;
        if (!kept)
            return;
    }
    QHash<QString, qint64> counts;
    for (const Record &r : query(QStringLiteral("SELECT tablename, changes FROM korvel_table_changes")))
        counts.insert(r.text(QStringLiteral("tablename")), r.integer(QStringLiteral("changes")));
    mark.fileCounts.clear();
    mark.ownFileCounts.clear();
    for (const QString &t : std::as_const(mark.tables)) {
        mark.fileCounts << counts.value(t);
        mark.ownFileCounts << m_ownCountedByTable.value(t);
    }
    mark.fileCommits = counts.value(kCommitsRow);
    mark.fileEvery = counts.value(kTablesMadeRow);
    mark.ownCommits = m_ownCountedCommits;
}

bool Database::serverCountsReady()
{
    if (m_serverCounts != ServerCounts::Unknown)
        return m_serverCounts == ServerCounts::Ready;
    // A schema made before the counts were kept gets them now: the table,
    // and a trigger on every table that lacks one.
    try {
        const RecordSet lacking = query(QStringLiteral(
            "SELECT t.tablename AS name FROM pg_tables t WHERE t.schemaname = current_schema() "
            "AND t.tablename <> 'korvel_table_changes' AND NOT EXISTS (SELECT 1 FROM pg_trigger g "
            "JOIN pg_class c ON c.oid = g.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = t.schemaname AND c.relname = t.tablename AND g.tgname = t.tablename || '_count_change')"));
        const bool counted = scalar(QStringLiteral("SELECT to_regclass('korvel_table_changes') IS NOT NULL "
                                                   "AND to_regprocedure('korvel_count_change()') IS NOT NULL"))
                                 .toBool();
        if (!counted || !lacking.isEmpty()) {
            QStringList statements;
            if (!counted)
                statements << serverChangeCountStatements();
            for (const Record &r : lacking)
                statements << changeCountTrigger(r.text(QStringLiteral("name")));
            Transaction tx(*this);
            execAll(statements);
            tx.commit();
        }
        m_serverCounts = ServerCounts::Ready;
    } catch (const KorvelError &e) {
        // Marks then never vouch: every view reads again as before.
        qCWarning(lcDb).noquote() << "The counts of changes cannot be kept here:" << e.message();
        m_serverCounts = ServerCounts::Unavailable;
    }
    return m_serverCounts == ServerCounts::Ready;
}

TablesMark Database::tablesMark(const QStringList &tables)
{
    TablesMark mark;
    for (const QString &t : tables)
        mark.tables << t.toLower();
    mark.ownSchemaWrites = m_ownSchemaWrites;
    if (isServer()) {
        if (!serverCountsReady())
            return {};
        QHash<QString, qint64> counts;
        for (const Record &r : query(QStringLiteral("SELECT tablename, changes FROM korvel_table_changes")))
            counts.insert(r.text(QStringLiteral("tablename")), r.integer(QStringLiteral("changes")));
        for (const QString &t : std::as_const(mark.tables))
            mark.counts << counts.value(t);
        mark.othersCommits = 0;
    } else {
        if (!sqliteHandle())
            return {};
        for (const QString &t : std::as_const(mark.tables))
            mark.counts << m_ownWrites.value(t);
        mark.othersCommits = scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
        readFileCounts(mark, mark.othersCommits);
    }
    mark.connection = m_connectionName;
    return mark;
}

bool Database::tablesUnchangedSince(const TablesMark &mark)
{
    if (!mark.valid() || mark.connection != m_connectionName)
        return false;
    if (isServer()) {
        const TablesMark now = tablesMark(mark.tables);
        return now.valid() && now.counts == mark.counts && now.ownSchemaWrites == mark.ownSchemaWrites;
    }
    if (!sqliteHandle() || m_ownSchemaWrites != mark.ownSchemaWrites)
        return false;
    for (int i = 0; i < mark.tables.size(); ++i)
        if (m_ownWrites.value(mark.tables.at(i)) != mark.counts.value(i))
            return false;
    const qint64 dataVersion = scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    if (dataVersion == mark.othersCommits)
        return true;
    // Other connections committed: the tables they wrote, where all of them
    // counted theirs. Commits of others that counted nothing were made by a
    // writer that keeps no counts.
    if (mark.fileCommits < 0)
        return false;
    TablesMark now;
    now.tables = mark.tables;
    readFileCounts(now, dataVersion);
    if (now.fileCommits < 0 || now.fileEvery != mark.fileEvery)
        return false;
    const qint64 othersCounted = (now.fileCommits - mark.fileCommits) - (now.ownCommits - mark.ownCommits);
    return othersCounted > 0 && now.fileCounts == mark.fileCounts;
}

namespace {

// On a file, whether the other connections' commits between the two marks
// (there were some: data_version moved) were all counted by the programs
// that made them, and none of them wrote a table of the marks.
bool othersWroteNone(const TablesMark &mark, const TablesMark &now)
{
    const qsizetype n = mark.tables.size();
    if (mark.fileCommits < 0 || now.fileCommits < 0 || now.fileEvery != mark.fileEvery
        || mark.fileCounts.size() != n || now.fileCounts.size() != n || mark.ownFileCounts.size() != n
        || now.ownFileCounts.size() != n)
        return false;
    // A writer that keeps no counts committed, as far as the file can tell.
    if ((now.fileCommits - mark.fileCommits) - (now.ownCommits - mark.ownCommits) <= 0)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (now.fileCounts.at(i) - mark.fileCounts.at(i) != now.ownFileCounts.at(i) - mark.ownFileCounts.at(i))
            return false;
    return true;
}

} // namespace

bool Database::changedOnlyBy(const TablesMark &mark, const TablesMark &now, const WriteSpan &write)
{
    const TablesMark &before = write.before, &after = write.after;
    for (const TablesMark *m : {&now, &before, &after})
        if (!m->valid() || m->connection != mark.connection)
            return false;
    // Another program's commits since the mark (a file's; a server's counts
    // are every connection's and are compared below).
    if (now.othersCommits != mark.othersCommits && !othersWroteNone(mark, now))
        return false;
    if (now.tables != mark.tables || before.tables != after.tables || mark.ownSchemaWrites != before.ownSchemaWrites
        || now.ownSchemaWrites != after.ownSchemaWrites)
        return false;
    for (int i = 0; i < mark.tables.size(); ++i) {
        const int w = before.tables.indexOf(mark.tables.at(i));
        const bool alike = w < 0 ? now.counts.at(i) == mark.counts.at(i)
                                 : mark.counts.at(i) == before.counts.at(w) && now.counts.at(i) == after.counts.at(w);
        if (!alike)
            return false;
    }
    return true;
}

QStringList Database::missingTables(const QStringList &tables)
{
    QSet<QString> present;
    const QString sql = isServer()
                            ? QStringLiteral("SELECT tablename AS name FROM pg_tables WHERE schemaname = current_schema()")
                            : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'");
    for (const Record &r : query(sql))
        present.insert(r.text(QStringLiteral("name")).toLower());
    QStringList missing;
    for (const QString &table : tables)
        if (!present.contains(table.toLower()))
            missing << table;
    return missing;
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

qint64 Database::keyCounter(const QString &table)
{
    if (isServer()) {
        const QString key = identityColumn(table);
        if (key.isEmpty())
            return 0;
        return scalar(QStringLiteral("SELECT COALESCE(pg_sequence_last_value(pg_get_serial_sequence(?, ?)::regclass), 0)"),
                      {quoteIdentifier(table), key})
            .toLongLong();
    }
    if (!tableExists(QStringLiteral("sqlite_sequence")))
        return 0;
    return scalar(QStringLiteral("SELECT COALESCE(max(seq), 0) FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"),
                  {table})
        .toLongLong();
}

void Database::raiseKeyCounter(const QString &table, qint64 value)
{
    if (value <= keyCounter(table))
        return;
    if (isServer()) {
        const QString key = identityColumn(table);
        if (!key.isEmpty())
            scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?)"), {quoteIdentifier(table), key, value});
        return;
    }
    // The counter row appears with the table's first generated key.
    if (exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? COLLATE NOCASE"), {value, table}) == 0)
        exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, value});
}

namespace {
QString fileOf(sqlite3 *h)
{
    const char *name = h ? sqlite3_db_filename(h, "main") : nullptr;
    return QStringLiteral("the file %1").arg(QDir::toNativeSeparators(QString::fromUtf8(name ? name : "")));
}

[[noreturn]] void throwSqliteError(sqlite3 *h, const QString &sql)
{
    const QString err = QString::fromUtf8(sqlite3_errmsg(h));
    throwSqliteStatementError(fileOf(h), sql, h, sqlite3_extended_errcode(h), err, err);
}

sqlite3_stmt *prepareStatement(Database &db, const QString &sql)
{
    sqlite3 *h = db.sqliteHandle();
    if (!h)
        throwStatementError(QStringLiteral("the company"), sql, QStringLiteral("no database is open"),
                            QStringLiteral("no open database"));
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throwSqliteError(h, sql);
    }
    return stmt;
}

// Binds each value in its stored form (toStorage), as QSqlQuery would. The
// kinds a statement run row by row mostly gets (whole numbers, reals, texts)
// go straight to the engine, without a converted copy of the value first.
void bindAll(sqlite3_stmt *stmt, const QString &sql, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &given = params.at(i);
        int rc = SQLITE_OK;
        if (given.isValid() && !given.isNull()) {
            bool bound = true;
            switch (given.metaType().id()) {
            case QMetaType::Int:
                rc = sqlite3_bind_int64(stmt, i + 1, *static_cast<const int *>(given.constData()));
                break;
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(stmt, i + 1, *static_cast<const qlonglong *>(given.constData()));
                break;
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt, i + 1, *static_cast<const bool *>(given.constData()) ? 1 : 0);
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(stmt, i + 1, *static_cast<const double *>(given.constData()));
                break;
            case QMetaType::QString: {
                const QByteArray t = static_cast<const QString *>(given.constData())->toUtf8();
                rc = sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                bound = false;
            }
            if (bound) {
                if (rc != SQLITE_OK)
                    throwSqliteError(sqlite3_db_handle(stmt), sql);
                continue;
            }
        }
        const QVariant v = toStorage(given);
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (isWholeNumber(v)) {
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else {
            switch (v.metaType().id()) {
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
            throwSqliteError(sqlite3_db_handle(stmt), sql);
    }
}
} // namespace

// The server's driver streams a forward-only result over the connection
// and drops what is unread when the connection runs another statement,
// which the reader of a cursor often does (a name looked up per row): the
// rows come over in batches read whole, converted as Database::query
// converts them; the whole result is one batch, unless the reader asked for
// batches (a copy of every row of a table), when the statement becomes a
// cursor of the server's own inside the reader's transaction, read
// ServerBatchRows at a time, so that a table of a million rows is never in
// memory at once.
struct Cursor::ServerRows
{
    Database *db = nullptr;
    QString name;   // the server's cursor, empty when the rows came whole
    int depth = 0;  // the transaction depth it was declared at
    int slot = -1;  // its place among the connection's open cursors
    bool more = false;
    RecordSet rows;
    QStringList names;
    int at = -1;

    void read(QSqlQuery &q)
    {
        const Record prototype(db->namesOf(q));
        const ServerColumns columns = serverColumnsOf(q);
        rows.clear();
        while (q.next())
            rows.append(recordFrom(q, prototype, &columns));
        if (names.isEmpty())
            names = prototype.fieldNames();
    }
    void fetch()
    {
        QSqlQuery q = db->run(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(Cursor::ServerBatchRows).arg(name), {});
        read(q);
        at = -1;
        more = rows.size() == Cursor::ServerBatchRows;
    }
};

Cursor::Cursor(Database &db, const QString &sql, const QVariantList &params, Fetch fetch) : m_sql(sql)
{
    if (db.isServer()) {
        m_server.reset(new ServerRows);
        ServerRows &s = *m_server;
        s.db = &db;
        if (fetch == Fetch::InBatches) {
            // The server keeps a cursor only until its transaction ends.
            if (db.m_txDepth == 0)
                throw DbError(QStringLiteral("Rows read in batches need a transaction."));
            // Names are reused as cursors close, so the statements the
            // connection keeps stay as few as the statements read this way.
            s.slot = 0;
            while (db.m_openCursors.contains(s.slot))
                ++s.slot;
            s.name = QStringLiteral("korvel_rows_%1").arg(s.slot);
            db.run(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(s.name) + sql, params);
            db.m_openCursors.insert(s.slot);
            s.depth = db.m_txDepth;
            try {
                s.fetch();
            } catch (...) {
                db.m_openCursors.remove(s.slot);
                throw;
            }
        } else {
            QSqlQuery q = db.run(sql, params);
            s.read(q);
        }
        m_columns = int(s.names.size());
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
    m_db.checkOwnWrite(m_sql);
    m_db.countOwnWrite(m_sql);
    sqlite3_reset(m_stmt);
    // Every marker gets a value again; one left out reads as NULL.
    if (params.size() < sqlite3_bind_parameter_count(m_stmt))
        sqlite3_clear_bindings(m_stmt);
    bindAll(m_stmt, m_sql, params);
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throwSqliteError(sqlite3_db_handle(m_stmt), m_sql);
    const int changed = sqlite3_changes(sqlite3_db_handle(m_stmt));
    sqlite3_reset(m_stmt);
    m_db.countForOthersAfterOwnWrite();
    return changed;
}

void Statement::bindNull(int at)
{
    if (!m_stmt) {
        bindValue(at, QVariant());
        return;
    }
    if (sqlite3_bind_null(m_stmt, at + 1) != SQLITE_OK)
        throwSqliteError(sqlite3_db_handle(m_stmt), m_sql);
}

void Statement::bindInteger(int at, qint64 value)
{
    if (!m_stmt) {
        bindValue(at, value);
        return;
    }
    if (sqlite3_bind_int64(m_stmt, at + 1, value) != SQLITE_OK)
        throwSqliteError(sqlite3_db_handle(m_stmt), m_sql);
}

void Statement::bindReal(int at, double value)
{
    if (!m_stmt) {
        bindValue(at, value);
        return;
    }
    if (sqlite3_bind_double(m_stmt, at + 1, value) != SQLITE_OK)
        throwSqliteError(sqlite3_db_handle(m_stmt), m_sql);
}

void Statement::bindText(int at, const QString &value)
{
    if (!m_stmt) {
        bindValue(at, value);
        return;
    }
    if (m_utf8.size() <= size_t(at))
        m_utf8.resize(size_t(at) + 1);
    // The bytes stay here while bound: the engine reads them in place.
    QByteArray &bytes = m_utf8[size_t(at)];
    bytes = value.toUtf8();
    if (sqlite3_bind_text(m_stmt, at + 1, bytes.constData(), int(bytes.size()), SQLITE_STATIC) != SQLITE_OK)
        throwSqliteError(sqlite3_db_handle(m_stmt), m_sql);
}

void Statement::bindValue(int at, const QVariant &value)
{
    if (!m_stmt) {
        while (m_bound.size() <= at)
            m_bound.append(QVariant());
        m_bound[at] = value;
        return;
    }
    const QVariant v = toStorage(value);
    if (!v.isValid() || v.isNull())
        bindNull(at);
    else if (isWholeNumber(v))
        bindInteger(at, v.toLongLong());
    else if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        bindReal(at, v.toDouble());
    else
        bindText(at, v.toString());
}

int Statement::run()
{
    if (!m_stmt)
        return m_db.run(m_sql, m_bound).numRowsAffected();
    // Counted as every other write of this connection: a view of the table
    // learns of the rows written this way too (a posting billing its lines).
    m_db.checkOwnWrite(m_sql);
    m_db.countOwnWrite(m_sql);
    const int rc = sqlite3_step(m_stmt);
    sqlite3 *h = sqlite3_db_handle(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throwSqliteError(h, m_sql);
    const int changed = sqlite3_changes(h);
    sqlite3_reset(m_stmt);
    m_db.countForOthersAfterOwnWrite();
    return changed;
}

Cursor::~Cursor()
{
    sqlite3_finalize(m_stmt);
    if (!m_server || m_server->name.isEmpty())
        return;
    Database &db = *m_server->db;
    db.m_openCursors.remove(m_server->slot);
    // A transaction (or savepoint) that ended took the cursor with it, and
    // a statement failing now would spoil the transaction still open.
    if (db.m_txDepth >= m_server->depth && !db.m_connectionLost) {
        try {
            db.run(QStringLiteral("CLOSE ") + m_server->name, {});
        } catch (const DbError &) {
        }
    }
}

bool Cursor::next()
{
    if (m_server) {
        ServerRows &s = *m_server;
        if (++s.at < int(s.rows.size()))
            return true;
        if (!s.more)
            return false;
        s.fetch();
        return ++s.at < int(s.rows.size());
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throwSqliteError(sqlite3_db_handle(m_stmt), m_sql);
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
        if (name.compare(columnName(c), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString Cursor::columnName(int col) const
{
    return m_server ? m_server->names.at(col) : QString::fromUtf8(sqlite3_column_name(m_stmt, col));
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
        begin();
        if (!m_db.m_writeCheck)
            return;
        // Inside the transaction, its lock held: what the check found stays
        // so until the commit.
        try {
            m_db.m_writeCheck();
        } catch (...) {
            rollBack();
            throw;
        }
        return;
    }
    m_savepoint = QStringLiteral("sp%1").arg(m_db.m_txDepth);
    m_db.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    ++m_db.m_txDepth;
}

void Transaction::begin()
{
    if (m_db.isServer()) {
        // One round trip: the lock is taken first, and the BEGIN after it
        // turns the statement's own transaction, lock held, into the one
        // that goes on until commit or rollback. A lock not granted fails
        // the whole and leaves no transaction open.
        m_db.checkUse(true);
        try {
            m_db.exec(companyWriteLock() + QStringLiteral("; BEGIN"));
        } catch (const DbError &e) {
            if (e.cause() != DbError::Cause::Other && e.cause() != DbError::Cause::Busy)
                throw;
            // The lock waited as long as a file's writer would: the same words.
            throw DbError(QStringLiteral("The data in %1 could not be saved: %2.")
                              .arg(m_db.whereText(), busyReason()),
                          DbError::Cause::Busy);
        }
        // Counted from here: a statement of the transaction is never sent
        // again on a new session.
        ++m_db.m_txDepth;
        return;
    }
    m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    ++m_db.m_txDepth;
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (m_savepoint.isEmpty()) {
        // A commit that fails takes its count in the file with it: so does
        // the connection's own record of what it counted.
        const qint64 counted = m_db.m_ownCountedCommits;
        const QHash<QString, qint64> countedByTable = m_db.m_ownCountedByTable;
        m_db.countForOthers();
        try {
            m_db.exec(QStringLiteral("COMMIT"));
        } catch (...) {
            m_db.m_ownCountedCommits = counted;
            m_db.m_ownCountedByTable = countedByTable;
            throw;
        }
    } else
        m_db.exec(QStringLiteral("RELEASE ") + m_savepoint);
    m_done = true;
    --m_db.m_txDepth;
}

Transaction::~Transaction()
{
    rollBack();
}

void Transaction::rollBack()
{
    if (m_done)
        return;
    m_done = true;
    --m_db.m_txDepth;
    if (m_savepoint.isEmpty()) {
        // Nothing of it stays to be counted.
        m_db.m_uncounted.clear();
        m_db.m_uncountedEvery = false;
    }
    // A lost session took the transaction with it.
    if (m_db.m_connectionLost)
        return;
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
    if (m_db.m_connectionLost)
        return;
    try {
        m_db.exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError &) {
    }
}

} // namespace db
