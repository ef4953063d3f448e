#pragma once

#include <QString>
#include <exception>

// Base of every error the program raises: carries the text the user sees.
class KorvelError : public std::exception
{
public:
    explicit KorvelError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An error of the database layer (SQLite, files, locks). Its text says in
// words what failed and where; the statement itself goes to the debug log.
class DbError : public KorvelError
{
public:
    // What a caller may act on besides the text.
    enum class Cause {
        Other,
        Unreachable,   // the server cannot be reached (stopped, restarted, network); nothing was saved
        NoPrivilege,   // the login lacks a privilege on the server
        AlreadyExists, // a schema or table of that name is there already
        Disk,          // the disk is full or failing; the text says which and what to do
        Busy,          // another program was writing and the wait ran out; nothing was saved, try again
        Damaged,       // the file is damaged; the text says how to put a copy back
        ConnectionLimit, // the server accepts no more connections; nothing was saved
    };
    explicit DbError(QString message, Cause cause = Cause::Other) : KorvelError(std::move(message)), m_cause(cause) {}
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

// A database file that could not be opened, with the reason in words a
// person can act on; the file itself was not changed.
class DbOpenError : public DbError
{
public:
    enum class Reason {
        FolderReadOnly, // its folder cannot be written (read-only disk, no permission)
        FileReadOnly,   // the file itself cannot be written
        NotADatabase,   // damaged, or not a database at all
        NotFound,       // no such folder or file, or company schema on the server (nothing was made)
        Disk,           // its disk is full or failing (the text says which and what to do)
        Other,
    };
    DbOpenError(Reason reason, QString path, QString message, Cause cause = Cause::Other)
        : DbError(std::move(message), cause), m_reason(reason), m_path(std::move(path))
    {
    }
    Reason reason() const { return m_reason; }
    // The folder (FolderReadOnly) or the file (otherwise) concerned.
    const QString &path() const { return m_path; }

private:
    Reason m_reason;
    QString m_path;
};

// A record is locked by another editor and the retries ran out.
class LockError : public DbError
{
public:
    using DbError::DbError;
};

// The row was changed or deleted by someone else since it was read.
class ChangedByOtherError : public DbError
{
public:
    enum class Kind { Changed, Deleted };
    ChangedByOtherError(Kind kind, QString message) : DbError(std::move(message)), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The program's own message for an operation that failed (what data modules
// raise in place of an engine error).
class AppError : public KorvelError
{
public:
    using KorvelError::KorvelError;
};

// The program's refusal of an operation because of what the data holds now
// (another user billed, paid or deleted something since the screen read it):
// nothing was written, and the text is the message the screen shows for the
// same case when it sees it on its own.
class RefusedError : public AppError
{
public:
    using AppError::AppError;
};

// The refusal of a record because of what one of its fields holds (a name
// left blank, a text longer than its column): nothing was written, and
// `field` names the column where the user mends it, so that the screen can
// put the focus there.
class EntryRefusedError : public AppError
{
public:
    EntryRefusedError(QString field, QString message) : AppError(std::move(message)), m_field(std::move(field)) {}
    const QString &field() const { return m_field; }

private:
    QString m_field;
};

// The refusal of a write because another user holds the row (it is open in
// an editor) or changed or removed it since it was read: nothing was
// written, and the text is the data module's own for that case.
class OtherUserError : public AppError
{
public:
    using AppError::AppError;
};

// The refusal of a write because rows it had read were changed, deleted or
// billed by someone else since: nothing was written, the text names them,
// and the data module that read them can read them again (the screen then
// goes on with what is stored now).
class StaleRowsError : public AppError
{
public:
    using AppError::AppError;
};

// An amount beyond what Money holds (about 922 trillion units either way),
// or a computation that gave no number at all. Its words give the largest
// amount, as the region writes it when the error is raised.
class MoneyRangeError : public AppError
{
public:
    MoneyRangeError();

protected:
    explicit MoneyRangeError(QString message) : AppError(std::move(message)) {}
};

// A total of amounts (a sum, a balance, a difference) beyond what Money
// holds, each amount in range: refused in words, never wrapped round into
// another amount. Raised by Money's arithmetic and by the database layer
// for a SUM that the engine cannot hold.
class MoneySumRangeError : public MoneyRangeError
{
public:
    MoneySumRangeError();
};

// For a data module's catch-all around a write (call it only inside a catch
// block). The program's own errors (AppError: refusals, checks) go on as they
// are. A lock or a change of another user becomes `ownText`, the module's
// words for that case, as OtherUserError. Anything else (the server away, a
// lock file this account may not open, a full disk) is told as what it is:
// the first line of `ownText`, then the error's own words, so that no one is
// told that another user did what a server or a disk did.
[[noreturn]] void throwWriteFailure(const QString &ownText);
