/*
 * Reads stored rows and compares them with copies read earlier, either one row at a time
 * (compareStored) or many keys per statement (checkStoredRows), and RowEditor builds a single
 * row's edit cycle on that check. edit() takes a RecordLock before reading the row into the
 * EditBuffer. post() dispatches on State to postInsert or postEdit, each inside one Transaction
 * that records a WriteSpan from the table's marks before and after the write. cancel() and
 * reload() put the buffer back into a consistent state. Every method shares the editor's state,
 * key, lock and buffer, so edit(), append() and remove() all refuse to start while an edit or
 * insert is open.
 */
#include "platform/db/RowEditor.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/IdChunks.h"
#include "platform/db/Schema.h"
#include "platform/db/ServerArray.h"

#include <algorithm>

namespace db {

namespace {
// Reads every column of the row with key `id`, or an empty optional when no row has that key;
// table and key names are quoted and the key is bound.
std::optional<Record> readStored(Database &db, const QString &table, const QString &keyField, qint64 id)
{
    return db.queryOne(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(quoteIdentifier(table), quoteIdentifier(keyField)), {id});
}
} // namespace

RowStanding compareStored(const Record *stored, const Record &asRead)
{
    // No stored row means the row was deleted since it was read.
    if (!stored)
        return RowStanding::Deleted;
    // asRead may carry joined columns after the table's own, but a stored row with more columns
    // than the copy has gained a column. Example: stored 5 and asRead 7 compares the first 5;
    // stored 6 and asRead 5 is Changed at once.
    if (stored->count() > asRead.count())
        return RowStanding::Changed;
    // Only the stored columns are walked, by position: names must match case-insensitively and
    // values by Record::sameValue, and the first difference settles it.
    for (int i = 0; i < stored->count(); ++i)
        if (stored->fieldName(i).compare(asRead.fieldName(i), Qt::CaseInsensitive) != 0
            || !Record::sameValue(stored->value(i), asRead.value(i)))
            return RowStanding::Changed;
    return RowStanding::Unchanged;
}

RowStanding compareStored(Database &db, const QString &table, const QString &keyField, qint64 id,
                          const Record &asRead, std::optional<Record> *stored)
{
    std::optional<Record> now = readStored(db, table, keyField, id);
    // The answer is taken on the freshly read row before it is handed over, so `stored` receives
    // the very row the answer was based on.
    const RowStanding standing = compareStored(now ? &*now : nullptr, asRead);
    if (stored)
        *stored = std::move(now);
    return standing;
}

const QString &storedRowField()
{
    static const QString name = QStringLiteral("StoredRowText");
    return name;
}

QString storedRowTerm(const Database &db, const QString &table)
{
    // Only a server adds the text column; on SQLite callers get an empty term and rows are
    // compared column by column.
    if (!db.isServer())
        return QString();
    // Casting the whole row to text gives one value that changes whenever any column's value
    // changes or a column is added or dropped.
    return QStringLiteral("CAST(ROW(%1.*) AS TEXT) AS %2").arg(quoteIdentifier(table), storedRowField());
}

namespace {
// Each row's text read back in place of its columns.
QHash<qint64, StoredRow> checkStoredTexts(Database &db, const QString &table, const QString &keyField,
                                          const QList<qint64> &ids,
                                          const std::function<const Record *(qint64)> &asRead,
                                          const QStringList &keep)
{
    QHash<qint64, StoredRow> rows;
    if (ids.isEmpty())
        return rows;
    rows.reserve(ids.size());
    // The select list holds the key at 0, then each kept column, then the row text last.
    QStringList columns{quoteIdentifier(keyField)};
    for (const QString &k : keep)
        columns << quoteIdentifier(k);
    columns << storedRowTerm(db, table);
    // Index of the row text. With keep = {A, B} the columns are key, A, B, text, so text is 3 and
    // kept values come from 1 and 2.
    const int text = int(columns.size()) - 1;
    // Every key in one bound array: one statement whatever the count.
    Cursor c(db,
             QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ANY(CAST(? AS BIGINT[]))")
                 .arg(columns.join(QStringLiteral(", ")), quoteIdentifier(table), quoteIdentifier(keyField)),
             {serverKeyArray(ids)});
    while (c.next()) {
        const qint64 id = c.integer(0);
        // rows[id] creates the entry; a key no stored row matched never gets one, which is how a
        // deleted row shows.
        StoredRow &row = rows[id];
        for (int k = 1; k < text; ++k)
            row.values << c.value(k);
        const Record *before = asRead(id);
        // With no copy to compare (asRead gives null) the row is Unchanged; otherwise the text
        // read earlier must equal the text now exactly.
        row.standing = !before || before->text(storedRowField()) == c.text(text) ? RowStanding::Unchanged
                                                                                 : RowStanding::Changed;
    }
    return rows;
}
} // namespace

QHash<qint64, StoredRow> checkStoredRows(Database &db, const QString &table, const QString &keyField,
                                         const QList<qint64> &ids,
                                         const std::function<const Record *(qint64)> &asRead,
                                         const QStringList &keep)
{
    // The text path is taken only on a server and only when every existing copy carries the row
    // text; one copy without it sends the whole batch down the column-by-column path.
    if (db.isServer() && std::all_of(ids.cbegin(), ids.cend(), [&](qint64 id) {
            const Record *r = asRead(id);
            return !r || r->contains(storedRowField());
        }))
        return checkStoredTexts(db, table, keyField, ids, asRead, keep);
    QHash<qint64, StoredRow> rows;
    rows.reserve(ids.size());
    // forIdChunks runs one query per run of keys, each with its own placeholder list and bound
    // values.
    forIdChunks(ids, [&](const QString &marks, const QVariantList &params) {
        Cursor c(db,
                 QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)")
                     .arg(quoteIdentifier(table), quoteIdentifier(keyField), marks),
                 params);
        // Positions are looked up once per query; a kept column the result lacks gets a negative
        // index and yields a null QVariant for every row.
        const int key = c.columnOf(keyField);
        QVector<int> kept;
        for (const QString &k : keep)
            kept << c.columnOf(k);
        // Rows read by one query share their names: they are matched with
        // the columns once for each list.
        QStringList matchedNames;
        bool namesMatch = false;
        while (c.next()) {
            const qint64 id = c.integer(key);
            StoredRow &row = rows[id];
            for (int at : kept)
                row.values << (at >= 0 ? c.value(at) : QVariant());
            const Record *before = asRead(id);
            // Nothing to compare: the row exists, so it stands Unchanged.
            if (!before) {
                row.standing = RowStanding::Unchanged;
                continue;
            }
            // More stored columns than the copy holds means a column was added: Changed, as in
            // compareStored.
            if (c.columnCount() > before->count()) {
                row.standing = RowStanding::Changed;
                continue;
            }
            // Names are checked again only when this copy's names differ from the last list
            // checked: the copy's i-th name must be found at column i. Example: with query columns
            // ID, NAME, a copy listing NAME, ID fails at i = 0.
            if (matchedNames.isEmpty() || before->fieldNames() != matchedNames) {
                matchedNames = before->fieldNames();
                namesMatch = true;
                for (int i = 0; i < c.columnCount() && namesMatch; ++i)
                    namesMatch = c.columnOf(matchedNames.at(i)) == i;
            }
            // A name mismatch settles Changed; otherwise values are compared until the first
            // difference.
            row.standing = namesMatch ? RowStanding::Unchanged : RowStanding::Changed;
            for (int i = 0; i < c.columnCount() && row.standing == RowStanding::Unchanged; ++i) {
                // A NULL as read (many columns of a fresh line) stays one
                // only as a NULL: told without reading the stored value.
                const QVariant &was = before->value(i);
                // A copy value that is NULL or invalid matches only a stored NULL; any other value
                // is compared with sameValue.
                const bool same = was.isNull() || !was.isValid() ? c.isNull(i) : Record::sameValue(c.value(i), was);
                if (!same)
                    row.standing = RowStanding::Changed;
            }
        }
    });
    return rows;
}

RowEditor::RowEditor(Database &db, QString table, const TableDef *def)
    : m_db(db), m_table(std::move(table)), m_def(def)
{
}

RowEditor::~RowEditor()
{
    // Destroying an editor mid-edit drops the buffer's changes and releases the lock through
    // cancel().
    cancel();
}

QString RowEditor::lockedMessage() const
{
    return m_messages.locked.isEmpty() ? RecordLock::defaultRowMessage() : m_messages.locked;
}

QString RowEditor::changedMessage() const
{
    return m_messages.changed.isEmpty() ? QStringLiteral("The record was changed by another user.")
                                        : m_messages.changed;
}

QString RowEditor::deletedMessage() const
{
    return m_messages.deleted.isEmpty() ? QStringLiteral("The record was deleted by another user.")
                                        : m_messages.deleted;
}

std::optional<Record> RowEditor::readRow(qint64 id)
{
    return readStored(m_db, m_table, m_keyField, id);
}

void RowEditor::edit(qint64 id)
{
    // One row at a time: an editor in Edit or Insert refuses a second edit.
    if (isEditing())
        throw DbError(QStringLiteral("A row of %1 is already being edited.").arg(m_table));
    // Lock before reading, so that what is read is what no one else can
    // change until we post or cancel.
    RecordLock lock = RecordLock::row(m_db, m_table, id, lockedMessage());
    // The local lock moves into m_lock only after the read succeeds, so a missing row throws
    // before the editor ever holds it.
    const std::optional<Record> row = readRow(id);
    if (!row)
        throw ChangedByOtherError(ChangedByOtherError::Kind::Deleted, deletedMessage());
    m_buffer.load(*row);
    m_lock = std::move(lock);
    m_id = id;
    m_state = State::Edit;
}

void RowEditor::append()
{
    if (isEditing())
        throw DbError(QStringLiteral("A row of %1 is already being edited.").arg(m_table));
    // Column names come from the TableDef when given, else from the database; none at all means
    // the table does not exist.
    const QStringList names = m_def ? m_def->columnNames() : m_db.columnNames(m_table);
    if (names.isEmpty())
        throw DbError(QStringLiteral("Table %1 not found.").arg(m_table));
    m_buffer.load(Record(names));
    // Key 0 marks a row with no key yet; nothing is locked, since there is no stored row.
    m_id = 0;
    m_state = State::Insert;
}

qint64 RowEditor::post()
{
    return post({});
}

qint64 RowEditor::post(const std::function<void(qint64)> &alongside)
{
    // Browse has nothing to write; Insert returns the new key, and Edit returns the key being
    // edited.
    switch (m_state) {
    case State::Browse:
        throw DbError(QStringLiteral("No row of %1 is being edited.").arg(m_table));
    case State::Insert:
        return postInsert(alongside);
    case State::Edit:
        postEdit(alongside);
        return m_id;
    }
    return m_id;
}

qint64 RowEditor::postInsert(const std::function<void(qint64)> &alongside)
{
    Record row;
    const Record &working = m_buffer.record();
    // Every buffer column is inserted except a NULL key, which is left out so the table assigns
    // the key; a non-null key is inserted as given.
    for (int i = 0; i < working.count(); ++i) {
        const QString name = working.fieldName(i);
        // A NULL key lets the table number the row.
        if (name.compare(m_keyField, Qt::CaseInsensitive) == 0 && working.isNull(name))
            continue;
        row.setValue(name, working.value(i));
    }
    // With a TableDef, the row is checked against its column widths before the transaction opens.
    if (m_def)
        requireWidths(*m_def, row);
    qint64 id = 0;
    {
        Transaction tx(m_db);
        // The mark before the write; the mark after is taken just before commit, so the span
        // covers this insert and whatever alongside writes to the table.
        WriteSpan write{m_db.tablesMark({m_table}), {}};
        // When every column was left out (only a NULL key, for instance), the row is inserted with
        // defaults and its key is read back from last_insert_rowid().
        if (row.count() == 0) {
            m_db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(m_table)));
            id = m_db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        } else {
            id = m_db.insert(m_table, row);
        }
        // A key supplied in the row wins over the one the insert reported.
        if (row.contains(m_keyField))
            id = row.integer(m_keyField);
        // alongside runs inside the same transaction; a throw there skips the commit and every
        // buffer and state update below, so the editor stays in Insert with its values.
        if (alongside)
            alongside(id);
        write.after = m_db.tablesMark({m_table});
        tx.commit();
        m_lastWrite = std::move(write);
    }
    // The written values and the key are copied in without notification, then loaded again so they
    // become the new original.
    for (int i = 0; i < row.count(); ++i)
        m_buffer.setValueSilently(row.fieldName(i), row.value(i));
    // The key is written back only if the buffer has a key column.
    if (m_buffer.contains(m_keyField))
        m_buffer.setValueSilently(m_keyField, id);
    m_buffer.load(m_buffer.record());
    m_id = id;
    m_state = State::Browse;
    return id;
}

void RowEditor::postEdit(const std::function<void(qint64)> &alongside)
{
    Record changes;
    // Only fields the buffer reports as changed are written.
    for (const QString &name : m_buffer.changedFields())
        changes.setValue(name, m_buffer.value(name));
    if (m_def)
        requireWidths(*m_def, changes);
    {
        Transaction tx(m_db);
        WriteSpan write{m_db.tablesMark({m_table}), {}};
        // The stored row is compared with the buffer's original inside the transaction; Deleted or
        // Changed throws before any write, leaving values, state and lock as they were.
        switch (compareStored(m_db, m_table, m_keyField, m_id, m_buffer.original())) {
        case RowStanding::Deleted:
            throw ChangedByOtherError(ChangedByOtherError::Kind::Deleted, deletedMessage());
        case RowStanding::Changed:
            throw ChangedByOtherError(ChangedByOtherError::Kind::Changed, changedMessage());
        case RowStanding::Unchanged:
            break;
        }
        // With no changed fields no UPDATE runs, but the comparison above has still been made and
        // alongside still runs.
        if (changes.count() > 0) {
            QStringList sets;
            QVariantList params;
            // One `name = ?` per changed field with values bound in the same order; the key is
            // bound last for the WHERE marker.
            for (int i = 0; i < changes.count(); ++i) {
                sets << quoteIdentifier(changes.fieldName(i)) + QStringLiteral(" = ?");
                params << changes.value(i);
            }
            params << m_id;
            m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                          .arg(quoteIdentifier(m_table), sets.join(QStringLiteral(", ")), quoteIdentifier(m_keyField)),
                      params);
        }
        if (alongside)
            alongside(m_id);
        write.after = m_db.tablesMark({m_table});
        tx.commit();
        m_lastWrite = std::move(write);
    }
    // After commit the written values become the buffer's baseline; only then is the lock released
    // and the state returned to Browse.
    for (int i = 0; i < changes.count(); ++i)
        m_buffer.setValueSilently(changes.fieldName(i), changes.value(i));
    m_buffer.load(m_buffer.record());
    m_lock.release();
    m_state = State::Browse;
}

void RowEditor::cancel()
{
    // In Browse there is no edit to drop; otherwise the original is loaded back over the typed
    // values.
    if (m_state != State::Browse)
        m_buffer.load(m_buffer.original());
    m_lock.release();
    m_state = State::Browse;
}

QStringList RowEditor::reload(const QStringList &notKept, bool *deleted)
{
    if (m_state != State::Edit)
        throw DbError(QStringLiteral("No row of %1 is being edited.").arg(m_table));
    // The typed record is taken before the reload so that assigned values can be laid back over
    // the stored row.
    const Record typed = m_buffer.record();
    QStringList kept = m_buffer.changedFields();
    // Fields named in notKept are removed from the kept list, matching names case-insensitively.
    for (const QString &f : notKept)
        kept.removeIf([&f](const QString &k) { return k.compare(f, Qt::CaseInsensitive) == 0; });
    const std::optional<Record> now = readRow(m_id);
    if (deleted)
        *deleted = !now;
    // Row gone: the typed values become a new row with a NULL key, marked modified so that posting
    // inserts it, and the lock is released because there is no stored row to hold.
    if (!now) {
        Record fresh = typed;
        fresh.setNull(m_keyField);
        m_buffer.load(fresh);
        m_buffer.setModified(true);
        m_lock.release();
        m_id = 0;
        m_state = State::Insert;
        return {};
    }
    QStringList others;
    const Record &before = m_buffer.original();
    // A field counts as changed by another user when its stored value differs from the buffer's
    // original, looked up by name.
    for (int i = 0; i < now->count(); ++i)
        if (!Record::sameValue(now->value(i), before.value(now->fieldName(i))))
            others << now->fieldName(i);
    // The stored row becomes the new original, kept fields are laid back over it, and the buffer
    // counts as modified only if something was kept.
    m_buffer.load(*now);
    for (const QString &f : std::as_const(kept))
        m_buffer.setValueSilently(f, typed.value(f));
    m_buffer.setModified(!kept.isEmpty());
    return others;
}

bool RowEditor::remove(qint64 id, const std::function<void(const Record &)> &check)
{
    if (isEditing())
        throw DbError(QStringLiteral("A row of %1 is already being edited.").arg(m_table));
    // The row is locked as in edit(), but the lock stays local and is never kept in m_lock.
    RecordLock lock = RecordLock::row(m_db, m_table, id, lockedMessage());
    Transaction tx(m_db);
    WriteSpan write{m_db.tablesMark({m_table}), {}};
    // With a check, the row is read inside the transaction: a missing row returns false without
    // deleting, and a throw from check leaves the row in place.
    if (check) {
        const std::optional<Record> row = readRow(id);
        if (!row)
            return false;
        check(*row);
    }
    // Without a check the DELETE itself tells: zero affected rows means the key was already gone.
    const bool removed = m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                       .arg(quoteIdentifier(m_table), quoteIdentifier(m_keyField)),
                                   {id})
        > 0;
    write.after = m_db.tablesMark({m_table});
    tx.commit();
    m_lastWrite = std::move(write);
    return removed;
}

} // namespace db
