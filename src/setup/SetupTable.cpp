/*
 * Implements SetupTable's reads and edits. Reads build their column list from the key and the
 * non-calculated fields and pass every record read through the calculated-field hook. Edits go
 * through one RowEditor created on first use and recreated when the database in use changes. Field
 * handlers are kept in m_handlers so each new editor's buffer gets them again. Edit and Post turn
 * the layer's errors into the table's own messages, while errors from the alongside step reach the
 * caller unchanged.
 */
#include "setup/SetupTable.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/Schema.h"

#include <exception>

// A field whose name matches a column takes the column's spelling, type, width and secret flag;
// others, such as calculated fields, keep what they were given. Only a pointer to `def` is kept,
// so it must outlive the table.
SetupTable::SetupTable(db::FolderDatabase &database, QString componentName, const db::TableDef &def,
                       const FieldList &fields, QString orderBy)
    : m_database(database)
    , m_component(std::move(componentName))
    , m_table(def.name)
    , m_def(&def)
    , m_fields(fields)
    , m_orderBy(std::move(orderBy))
{
    for (FieldInfo &f : m_fields) {
        if (const db::ColumnDef *c = def.column(f.name)) {
            f.name = c->name;
            f.type = c->type;
            f.width = c->width;
            f.secret = c->secret;
        }
    }
}

SetupTable::~SetupTable() = default;

const FieldInfo *SetupTable::field(const QString &name) const
{
    for (const FieldInfo &f : m_fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

FieldInfo *SetupTable::field(const QString &name)
{
    return const_cast<FieldInfo *>(std::as_const(*this).field(name));
}

int SetupTable::textWidth(const QString &name) const
{
    const FieldInfo *f = field(name);
    // Returns 0 for an unknown field and for any type other than Char.
    return f && f->type == db::ColType::Char ? f->width : 0;
}

void SetupTable::setFilter(const QString &text, const QString &sql, bool filtered)
{
    m_filterText = text;
    m_filterSql = sql;
    m_filtered = filtered;
}

db::Database &SetupTable::database() const
{
    return m_database.db();
}

QString SetupTable::selectList() const
{
    QStringList names;
    // The key comes along even where the screens show no key field: rows
    // are edited and deleted by it.
    if (!field(QStringLiteral("ID")))
        names << QStringLiteral("ID");
    for (const FieldInfo &f : m_fields) {
        if (!f.calculated)
            names << db::quoteIdentifier(f.name);
    }
    return names.join(QStringLiteral(", "));
}

RecordSet SetupTable::select(const QString &where, const QVariantList &params) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(), db::quoteIdentifier(m_table));
    // The condition, including the filter's SQL, goes into the statement as text.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // Rows equal on the order keep the order they were added in.
    sql += QStringLiteral(" ORDER BY ") + (m_orderBy.isEmpty() ? QString() : m_orderBy + QStringLiteral(", "))
        + QStringLiteral("ID");
    RecordSet out = database().query(sql, params);
    if (m_calc) {
        for (Record &r : out)
            m_calc(r);
    }
    return out;
}

RecordSet SetupTable::rows() const
{
    return select(m_filtered ? m_filterSql : QString(), {});
}

RecordSet SetupTable::rowsWhere(const QString &field, const QVariant &value) const
{
    return select(db::quoteIdentifier(field) + QStringLiteral(" = ?"), {value});
}

std::optional<Record> SetupTable::row(qint64 id) const
{
    // Unlike select, no filter and no ordering are applied here.
    std::optional<Record> r = database().queryOne(
        QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(selectList(), db::quoteIdentifier(m_table)), {id});
    if (r && m_calc)
        m_calc(*r);
    return r;
}

db::RowEditor &SetupTable::editor()
{
    db::Database &current = database();
    // A row still in edit keeps its old editor even after the database changes; the new editor
    // only replaces it once it is back in browse.
    if (!m_editor || (m_editorDb != &current && !m_editor->isEditing())) {
        m_editor = std::make_unique<db::RowEditor>(current, m_table, m_def);
        m_editorDb = &current;
        for (const auto &[name, handler] : std::as_const(m_handlers)) {
            db::EditBuffer *buffer = &m_editor->buffer();
            // Each handler is bound to the new editor's own buffer, since the old buffer goes away
            // with the old editor.
            m_editor->buffer().onChange(name, [handler, buffer](const QString &) { handler(*buffer); });
        }
    }
    return *m_editor;
}

void SetupTable::onFieldChange(const QString &field, FieldHandler handler)
{
    // Stored for editors created later and attached to the current one at once, so a handler added
    // mid-edit applies straight away.
    m_handlers.append({field, handler});
    if (m_editor) {
        db::EditBuffer *buffer = &m_editor->buffer();
        m_editor->buffer().onChange(field, [handler, buffer](const QString &) { handler(*buffer); });
    }
}

void SetupTable::Edit(qint64 id)
{
    try {
        editor().edit(id);
    } catch (const LockError &) {
        if (m_messages.editError.isEmpty())
            throw;
        // Someone else works on the row: the table's own words say so.
        throw LockError(m_messages.editError);
    } catch (const KorvelError &) {
        if (m_messages.editError.isEmpty())
            throw;
        // Anything else (the server away, a lock file this account may not
        // open) is told as what it is, not as someone else's editing.
        throwWriteFailure(m_messages.editError);
    }
}

bool SetupTable::EditAsLoaded(qint64 id, const Record &asLoaded)
{
    // Checked before Edit, so a row that has vanished is reported without attempting a lock.
    if (!row(id))
        return false;
    Edit(id);
    const Record &now = editor().buffer().original();
    // Only columns present in both records are compared; a field of asLoaded that the buffer does
    // not carry is ignored.
    for (int i = 0; i < asLoaded.count(); ++i) {
        const int at = now.indexOf(asLoaded.fieldName(i));
        if (at >= 0 && !Record::sameValue(now.value(at), asLoaded.value(i))) {
            // Cancelled before the throw so nothing is left in edit.
            Cancel();
            throw ChangedByOtherError(ChangedByOtherError::Kind::Changed,
                                      m_messages.postChanging.isEmpty() ? QStringLiteral("The record was changed by another user.")
                                                                        : m_messages.postChanging);
        }
    }
    return true;
}

void SetupTable::Append()
{
    db::RowEditor &ed = editor();
    ed.append();
    // Runs after append, so values it sets become the new row's defaults.
    if (m_onNewRecord)
        m_onNewRecord(ed.buffer());
}

qint64 SetupTable::Post()
{
    return Post({});
}

qint64 SetupTable::Post(const std::function<void(qint64)> &alongside)
{
    db::RowEditor &ed = editor();
    // Refused before anything is written: the table's own failure words
    // are not about a record that was never tried.
    if (m_postCheck && ed.isEditing())
        m_postCheck(ed.buffer());
    const bool adding = ed.state() == db::RowEditor::State::Insert;
    const QString &message = adding ? m_messages.postAdding : m_messages.postChanging;
    // The table's own messages are about its row, not about what goes along.
    std::exception_ptr fromAlongside;
    // The wrapper records an exception from alongside so it can be rethrown as is, without the
    // table's message.
    const auto step = [&](qint64 key) {
        try {
            alongside(key);
        } catch (...) {
            fromAlongside = std::current_exception();
            throw;
        }
    };
    // Both records are taken before the write so the posted handler sees them as they stood when
    // Post began.
    const Record asRead = m_onPosted && !adding ? ed.buffer().original() : Record();
    const Record written = m_onPosted ? ed.buffer().record() : Record();
    qint64 key = 0;
    try {
        key = alongside ? ed.post(step) : ed.post();
    } catch (...) {
        if (fromAlongside)
            std::rethrow_exception(fromAlongside);
        rethrowPostError(message);
    }
    if (m_onPosted)
        m_onPosted(asRead, written);
    return key;
}

// Valid only inside a catch block: the bare throw rethrows the exception being handled, and an
// exception that is not a KorvelError passes through untouched.
void SetupTable::rethrowPostError(const QString &message)
{
    try {
        throw;
    } catch (const ChangedByOtherError &e) {
        if (message.isEmpty())
            throw;
        throw ChangedByOtherError(e.kind(), message);
    } catch (const KorvelError &) {
        if (message.isEmpty())
            throw;
        // The table's words blame another user or a row already on file:
        // kept for those, while a refused write, the server away or a full
        // disk is told as what it is.
        throwWriteFailure(message);
    }
}

void SetupTable::Cancel()
{
    if (m_editor)
        m_editor->cancel();
}

db::RowEditor::State SetupTable::state() const
{
    // With no editor yet, the table reports Browse.
    return m_editor ? m_editor->state() : db::RowEditor::State::Browse;
}

bool SetupTable::isEditing() const
{
    return m_editor && m_editor->isEditing();
}

db::EditBuffer &SetupTable::buffer()
{
    return editor().buffer();
}

Record SetupTable::current() const
{
    // With no editor yet, an empty Record is returned; the calculated fields are filled on a copy
    // and never in the buffer.
    if (!m_editor)
        return Record();
    Record r = m_editor->buffer().record();
    if (m_calc)
        m_calc(r);
    return r;
}
