#pragma once

#include "platform/db/RowEditor.h"
#include "setup/FieldInfo.h"

#include <functional>
#include <memory>
#include <optional>

namespace db {
class Database;
class FolderDatabase;
} // namespace db

// One table of the reference data module as the screens see it: its rows in
// the order (and, when switched on, the filter) the screens list them, the
// fields with their labels and formats, and one row at a time in edit or
// insert under the database layer's record lock and change detection.
//
// Tables that carry their own messages report another user's doing with
// them (the row held in another editor, changed or deleted meanwhile); any
// other failed edit or post (a write the database refused, the server away,
// a full disk) gets the first line of theirs and then what happened. The
// tables without messages pass the layer's message on.
class SetupTable
{
public:
    struct Messages
    {
        QString editError;    // the row could not be put into edit
        QString postAdding;   // a new row could not be posted
        QString postChanging; // a changed row could not be posted
    };
    // A handler that runs when a field is assigned during edit or insert.
    using FieldHandler = std::function<void(db::EditBuffer &buffer)>;

    // The fields take their types and widths from the table's definition.
    SetupTable(db::FolderDatabase &database, QString componentName, const db::TableDef &def, const FieldList &fields,
               QString orderBy);
    ~SetupTable();
    SetupTable(const SetupTable &) = delete;
    SetupTable &operator=(const SetupTable &) = delete;

    const QString &componentName() const { return m_component; }
    const QString &tableName() const { return m_table; }
    const db::TableDef &tableDef() const { return *m_def; }
    const FieldList &fields() const { return m_fields; }
    const FieldInfo *field(const QString &name) const;
    FieldInfo *field(const QString &name);
    // The most characters a text field's column holds; 0 for any length.
    int textWidth(const QString &name) const;
    const QString &orderBy() const { return m_orderBy; }

    void setMessages(const Messages &messages) { m_messages = messages; }
    const Messages &messages() const { return m_messages; }

    // A filter is a condition on the table's own columns that the screens
    // switch on and off; `text` is how it reads, `sql` how it runs.
    void setFilter(const QString &text, const QString &sql, bool filtered);
    const QString &filterText() const { return m_filterText; }
    bool isFiltered() const { return m_filtered; }
    void setFiltered(bool on) { m_filtered = on; }

    // The rows, filtered when filtering is on, in the table's order, with
    // the calculated fields filled in.
    RecordSet rows() const;
    // The rows whose `field` equals `value` (the detail rows of a master),
    // whatever the filter, in the table's order.
    RecordSet rowsWhere(const QString &field, const QVariant &value) const;
    // One row by key, whatever the filter; nothing when it is not there.
    std::optional<Record> row(qint64 id) const;

    // Puts the row with key `id` into edit (locking it), or starts a new one.
    void Edit(qint64 id);
    // Puts the row into edit only while it still holds what a screen loaded
    // earlier (`asLoaded`, on the columns it carries): false, with nothing in
    // edit, when the row is gone; ChangedByOtherError(Changed), with nothing
    // in edit, when another user changed it since.
    bool EditAsLoaded(qint64 id, const Record &asLoaded);
    void Append();
    // Writes the row being edited or added and returns its key.
    qint64 Post();
    // The same, with `alongside` run on the key in the same transaction
    // (the rows that belong to this one); its errors reach the caller as
    // they are. When either fails nothing is stored and the row stays in
    // edit or insert with what was entered.
    qint64 Post(const std::function<void(qint64 key)> &alongside);
    void Cancel();
    db::RowEditor::State state() const;
    bool isEditing() const;
    // The row being edited; assignments run the field handlers.
    db::EditBuffer &buffer();
    // The row being edited with its calculated fields.
    Record current() const;

    void onFieldChange(const QString &field, FieldHandler handler);
    // What the row must hold to be stored at all (a name that is not
    // blank): the check throws EntryRefusedError, and Post then writes
    // nothing and keeps the row in edit or insert with what was entered.
    void setPostCheck(std::function<void(const db::EditBuffer &)> check) { m_postCheck = std::move(check); }
    void setNewRecordHandler(std::function<void(db::EditBuffer &)> handler) { m_onNewRecord = std::move(handler); }
    void setCalcFields(std::function<void(Record &)> calc) { m_calc = std::move(calc); }
    // Told of each row Post wrote: as it was read (empty for a new row) and
    // as it was written.
    void setPostedHandler(std::function<void(const Record &asRead, const Record &written)> handler)
    {
        m_onPosted = std::move(handler);
    }

    db::Database &database() const;

private:
    db::RowEditor &editor();
    QString selectList() const;
    RecordSet select(const QString &where, const QVariantList &params) const;
    // Rethrows the error being handled, with `message` for the layer's own.
    [[noreturn]] static void rethrowPostError(const QString &message);

    db::FolderDatabase &m_database;
    QString m_component;
    QString m_table;
    const db::TableDef *m_def;
    FieldList m_fields;
    QString m_orderBy;
    Messages m_messages;
    QString m_filterText;
    QString m_filterSql;
    bool m_filtered = false;
    std::unique_ptr<db::RowEditor> m_editor;
    db::Database *m_editorDb = nullptr;
    QVector<QPair<QString, FieldHandler>> m_handlers;
    std::function<void(db::EditBuffer &)> m_onNewRecord;
    std::function<void(Record &)> m_calc;
    std::function<void(const db::EditBuffer &)> m_postCheck;
    std::function<void(const Record &, const Record &)> m_onPosted;
};
