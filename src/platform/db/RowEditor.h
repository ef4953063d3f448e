#pragma once

#include "platform/db/EditBuffer.h"
#include "platform/db/RecordLock.h"
#include "platform/db/TablesMark.h"

#include <functional>
#include <optional>

namespace db {

class Database;
struct TableDef;

// How a stored row stands against a copy read from it earlier.
enum class RowStanding { Unchanged, Changed, Deleted };

// The check RowEditor::post makes, for writers that read rows without an
// editor (a posting that loaded its lines a while ago): `stored` is the row
// as it is now (null when it is gone), compared column by column with
// `asRead`, which may carry more columns after the table's own (a row read
// as "Table.*" with joined columns).
RowStanding compareStored(const Record *stored, const Record &asRead);
// The same on a row read now by its key, inside the caller's transaction
// when it runs in one; `stored`, when given, receives the row.
RowStanding compareStored(Database &db, const QString &table, const QString &keyField, qint64 id,
                          const Record &asRead, std::optional<Record> *stored = nullptr);
// A stored row as a writer of many rows finds it under its write lock.
struct StoredRow
{
    RowStanding standing = RowStanding::Unchanged;
    QVariantList values; // the columns asked for, in their order
};
// The rows of `table` whose key is one of `ids`, by key, read a few hundred
// to a statement (what a writer of many rows checks before it writes): each
// compared as compareStored does with its copy `asRead(id)` (none: nothing to
// compare), and holding the `keep` columns. A key missing from the result is
// a row gone.
QHash<qint64, StoredRow> checkStoredRows(Database &db, const QString &table, const QString &keyField,
                                         const QList<qint64> &ids,
                                         const std::function<const Record *(qint64)> &asRead,
                                         const QStringList &keep = {});
// On a server, a row read now to be checked later may carry its whole
// stored form: the row's text as the server writes it (every value quoted
// where needed, a NULL left empty), in the field storedRowField().
// `storedRowTerm` is the select-list term that adds it for `table` (which
// the query must name as it is, without an alias); empty on SQLite, where
// the row's own values are compared in place. When every row as read
// carries it, checkStoredRows reads back that one text instead of every
// column: the same answer (a column changed, added or gone changes the
// text) for a fraction of the values converted.
QString storedRowTerm(const Database &db, const QString &table);
const QString &storedRowField();

// Edits one row of a table the way the engine's table component did under
// pessimistic locking with strict change detection: edit() locks the row and
// reads it; post() writes the changed fields only when the stored row still
// equals what was read, else reports a change or deletion by another user and
// writes nothing; post() and cancel() release the lock. append() starts a new
// row that post() inserts.
//
// A failed post leaves the editor in its state with the values entered and
// the lock held, so the caller may show the message and cancel.
class RowEditor
{
public:
    enum class State { Browse, Edit, Insert };

    // The caller's texts; an empty one falls back to the layer's default.
    struct Messages
    {
        QString locked;  // the row is locked by another editor
        QString changed; // post: the row was changed since it was read
        QString deleted; // edit or post: the row is gone
    };

    // `def`, when given, supplies the column list of new rows and the widths
    // that CHARACTER columns are cut to on save. The key field is "ID".
    RowEditor(Database &db, QString table, const TableDef *def = nullptr);
    ~RowEditor();
    RowEditor(const RowEditor &) = delete;
    RowEditor &operator=(const RowEditor &) = delete;

    void setMessages(const Messages &messages) { m_messages = messages; }
    const Messages &messages() const { return m_messages; }
    void setKeyField(const QString &field) { m_keyField = field; }
    const QString &keyField() const { return m_keyField; }
    const QString &table() const { return m_table; }

    // Locks the row with key `id` and reads it into the buffer. Throws
    // LockError when it stays locked, ChangedByOtherError(Deleted) when it
    // does not exist (the lock is then given back).
    void edit(qint64 id);
    // Starts a new row: every column NULL, nothing locked.
    void append();
    // Writes the buffer in one transaction; returns the row's key.
    qint64 post();
    // The same, with `alongside` run on the row's key inside that
    // transaction (the rows that belong to this one). The row counts as
    // posted only when both are stored: a throw from `alongside` rolls the
    // row back too and leaves the editor as it was, values, state and lock,
    // so that posting again writes everything once.
    qint64 post(const std::function<void(qint64 key)> &alongside);
    // Drops the changes and releases the lock.
    void cancel();
    // After a post refused because someone else changed or deleted the row
    // (a writer that takes no record lock): reads the row again as it is
    // stored now and puts back over it what was assigned since edit(), so
    // that the next post writes those changes onto the other user's row.
    // Fields in `notKept` (copies a post derives again) take the stored
    // value. Returns the fields the other user changed. A row that is gone
    // becomes a new row with the values as they stand (state Insert, the
    // lock given back), so that posting adds it again; `*deleted` says so.
    QStringList reload(const QStringList &notKept = {}, bool *deleted = nullptr);

    // Locks the row with key `id` and deletes it in one transaction; false
    // when it was gone. `check`, when given, sees the row as stored inside
    // that transaction and throws to keep it (a rule about what the row holds
    // now, not about what some screen read earlier).
    bool remove(qint64 id, const std::function<void(const Record &)> &check = {});

    // The writes of the last post or remove to the editor's table, as this
    // connection saw them (what an open view needs to put the row in place
    // without reading the rest again).
    const WriteSpan &lastWrite() const { return m_lastWrite; }

    State state() const { return m_state; }
    bool isEditing() const { return m_state != State::Browse; }
    EditBuffer &buffer() { return m_buffer; }
    const EditBuffer &buffer() const { return m_buffer; }

private:
    QString lockedMessage() const;
    QString changedMessage() const;
    QString deletedMessage() const;
    std::optional<Record> readRow(qint64 id);
    qint64 postInsert(const std::function<void(qint64)> &alongside);
    void postEdit(const std::function<void(qint64)> &alongside);

    Database &m_db;
    QString m_table;
    const TableDef *m_def;
    QString m_keyField = QStringLiteral("ID");
    Messages m_messages;
    State m_state = State::Browse;
    qint64 m_id = 0;
    WriteSpan m_lastWrite;
    EditBuffer m_buffer;
    RecordLock m_lock;
};

} // namespace db
