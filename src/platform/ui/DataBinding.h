#pragma once

#include "platform/db/Record.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>

class QAbstractItemModel;
class QLineEdit;
class QWidget;

namespace ui {

// What data-aware controls show and edit: the fields of a current record,
// and for grids the rows of a model. A data module offers one per data set.
class DataSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QVariant value(const QString &field) const = 0;
    // Stores what a control holds. A value the field cannot take is refused
    // by throwing (a KorvelError carries the text the user sees): the bound
    // control then reports it and keeps the user's entry and the focus.
    virtual void setValue(const QString &field, const QVariant &value) = 0;
    // The text a bound edit or label shows; the stored value as text unless
    // the source formats it.
    virtual QString displayText(const QString &field) const { return value(field).toString(); }
    // The rows a bound grid shows; none for a source of one record.
    virtual QAbstractItemModel *model() const { return nullptr; }
    // The most characters the field's column holds (0: any length). A bound
    // line edit stops there as the user types, so what it shows is what is
    // stored.
    virtual int textWidth(const QString &field) const
    {
        Q_UNUSED(field);
        return 0;
    }

signals:
    // One field changed; an empty name means the whole record (another row).
    void changed(const QString &field);
};

// A source over one record held in memory.
class RecordSource : public DataSource
{
    Q_OBJECT
public:
    explicit RecordSource(QObject *parent = nullptr) : DataSource(parent) {}
    explicit RecordSource(const Record &record, QObject *parent = nullptr) : DataSource(parent), m_record(record) {}

    const Record &record() const { return m_record; }
    void setRecord(const Record &record);
    QVariant value(const QString &field) const override { return m_record.value(field); }
    void setValue(const QString &field, const QVariant &value) override;

private:
    Record m_record;
};

// A control's binding marks: its tag number (which data source of its
// screen it belongs to) and the field it shows. A control is data-aware when
// it names a field (line edits, labels, memos, combo boxes, check boxes,
// date edits) or is a table view; a QTableWidget keeps its own cells and is
// never bound.
void setTag(QWidget *control, int tag);
int tag(const QWidget *control);
void setDataField(QWidget *control, const QString &field);
QString dataField(const QWidget *control);

// Binds one control to a source (none unbinds) regardless of its tag.
void bindControl(QWidget *control, DataSource *source);
// The source a control is bound to, or none.
DataSource *boundSource(const QWidget *control);

// What a command such as OK does before it reads the record: stores what
// every bound line edit and date field of `form` holds that its field was
// not given yet (the focused one and any other), as leaving it would, and
// tells whether each now shows what its field holds. False when one still
// shows text its field did not take: that refusal is reported (refuseEntry)
// and the field gets the focus. A refusal found as the focus moved to the
// command's button was not reported then, so one click gives one message.
bool commitTyping(QWidget *form);
// A bound line edit that shows text its field refused.
bool entryRefused(const QWidget *control);

// Shows a stored text in an edit whose typing stops at its column's
// `width` (none when 0): a text stored longer by other means shows whole,
// and is not cut by showing it, so that saving the record keeps it.
void showStoredText(QLineEdit *edit, const QString &text, int width);

// How an entry a field cannot take is refused, bound control or not: the
// message in the application's error box, then the focus back on the
// control with its text selected, so the user mends it where it was typed.
void refuseEntry(QWidget *control, const QString &message);
void refuseEntry(QWidget *control, const std::exception &error);

// Runs a command's save. When the data module refuses the record over one of
// its fields (EntryRefusedError: a name left blank), the refusal is said and
// the focus goes to the control of `form` bound to that field, with what was
// typed kept, and the result is false. Other errors go on to the caller.
bool saveOrRefuse(QWidget *form, const std::function<void()> &save);

} // namespace ui

// Gives `source` to every data-aware child of `container` whose tag is `tag`,
// entering tab widgets, their pages and group boxes; controls inside any
// other container (plain panels and frames included) are not visited.
void SetDataSourceByTag(QWidget *container, ui::DataSource *source, int tag);
