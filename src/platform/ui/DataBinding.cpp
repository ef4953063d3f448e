#include "platform/ui/DataBinding.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/FocusLeaving.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TextCellDelegate.h"
#include "platform/ui/WindowOpening.h"

#include "platform/core/Errors.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QFocusEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <algorithm>
#include <optional>
#include <utility>

namespace ui {

void RecordSource::setRecord(const Record &record)
{
    m_record = record;
    emit changed(QString());
}

void RecordSource::setValue(const QString &field, const QVariant &value)
{
    m_record.setValue(field, value);
    emit changed(field);
}

namespace {

const char kTag[] = "tag";
const char kDataField[] = "dataField";
const char kLinkName[] = "korvelDataLink";

bool isDataAware(QWidget *w)
{
    if (qobject_cast<QTableWidget *>(w))
        return false;
    if (qobject_cast<QTableView *>(w))
        return true;
    if (dataField(w).isEmpty())
        return false;
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QLabel *>(w) || qobject_cast<QPlainTextEdit *>(w)
           || qobject_cast<QTextEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w)
           || qobject_cast<QDateTimeEdit *>(w);
}

QDate dateOf(const QVariant &v)
{
    const QDate stored = db::dateFromText(v.toString());
    return stored.isValid() ? stored : v.toDate();
}

// Keeps one control and its source in step, both ways.
class ControlLink : public QObject
{
public:
    ControlLink(QWidget *control, DataSource *source) : QObject(control), m_control(control), m_source(source)
    {
        setObjectName(QLatin1String(kLinkName));
        m_field = dataField(control);
        if (auto *view = qobject_cast<QTableView *>(control)) {
            view->setModel(source->model());
            // Cells typed in place stop at their column's width, as the
            // bound line edits do; a grid with a delegate of its own keeps it.
            if (view->itemDelegate() && view->itemDelegate()->metaObject() == &QStyledItemDelegate::staticMetaObject)
                view->setItemDelegate(new TextCellDelegate(view));
            return;
        }
        connect(source, &DataSource::changed, this, [this](const QString &f) {
            if (f.isEmpty() || f.compare(m_field, Qt::CaseInsensitive) == 0)
                refresh();
        });
        connectEdits();
        refresh();
    }

    DataSource *source() const { return m_source; }

    // A line edit showing text its field refused.
    bool holdsRefusal() const
    {
        auto *e = qobject_cast<QLineEdit *>(m_control);
        return e && m_refused && e->text() != m_shown;
    }

    // What a command (OK, Save) stores of the line edit: its text as the
    // user left it, taken before any field is stored, since a store may
    // show the record again in every control; none when nothing was typed
    // or it is the refusal already known (left for the command to report).
    std::optional<QString> typedForCommand() const
    {
        auto *e = qobject_cast<QLineEdit *>(m_control);
        if (!e || e->isReadOnly() || e->text() == m_shown || (holdsRefusal() && e->text() == m_refusedText))
            return std::nullopt;
        return e->text();
    }

    // Stores text taken by typedForCommand; false when the field refused
    // it, which is then shown again for the command to report.
    bool commitForCommand(const QString &typed)
    {
        auto *e = qobject_cast<QLineEdit *>(m_control);
        if (!e)
            return true;
        commitLine(e, false, typed);
        return !m_refused;
    }

    // Shows the refused text again once the other entries are stored, whose
    // stores may have shown the record over it.
    void showRefusal()
    {
        auto *e = qobject_cast<QLineEdit *>(m_control);
        if (!e)
            return;
        if (e->text() != m_refusedText)
            e->setText(m_refusedText);
        m_refused = true;
    }

    void reportRefusal()
    {
        refuseEntry(m_control, m_refusedMessage);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // How the focus leaves decides whether a refusal is said at once (see
        // commitLine); editingFinished, which Qt sends next, does not tell.
        if (watched == m_control) {
            if (event->type() == QEvent::FocusOut) {
                m_leaving = true;
                m_leavingReason = static_cast<QFocusEvent *>(event)->reason();
            } else if (event->type() == QEvent::FocusIn) {
                m_leaving = false;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void store(const QVariant &v)
    {
        if (m_updating || !m_source)
            return;
        m_updating = true;
        try {
            m_source->setValue(m_field, v);
        } catch (const std::exception &e) {
            // A pick or a tick the field refused: say why and show the
            // value the field kept.
            m_updating = false;
            ui::Messages::showUnhandled(e);
            refresh();
            return;
        }
        m_updating = false;
    }

    // Only text that differs from what the field was given is the user's,
    // so a field tabbed through stores nothing (Qt may send editingFinished
    // on every focus-out, edited or not). A read-only control only shows its
    // field. Text the field refuses stays on the screen, so the user sees
    // what was wrong and nothing else is saved in its place; text it takes
    // is shown again as the field holds it. A refusal is said at once, with
    // the focus kept, when the user moves on to another field; when the
    // focus goes to a button or Enter presses one, the button's command
    // says it (an OK or Save calls commitTyping), so that one click gives one
    // message and Cancel none. A focus lost to another window says nothing.
    void commitLine(QLineEdit *e, bool report) { commitLine(e, report, e->text()); }
    void commitLine(QLineEdit *e, bool report, const QString &typed)
    {
        if (m_updating || !m_source || e->isReadOnly())
            return;
        if (typed == m_shown) {
            m_refused = false;
            return;
        }
        m_updating = true;
        try {
            m_source->setValue(m_field, typed);
        } catch (const std::exception &error) {
            m_updating = false;
            m_refused = true;
            m_refusedText = typed;
            const auto *k = dynamic_cast<const KorvelError *>(&error);
            m_refusedMessage = k ? k->message() : QString::fromLocal8Bit(error.what());
            if (report)
                refuseEntry(e, m_refusedMessage);
            return;
        }
        m_updating = false;
        m_refused = false;
        refresh();
    }

    void finishEditing(QLineEdit *e)
    {
        const bool leaving = std::exchange(m_leaving, false);
        const Qt::FocusReason reason = m_leavingReason;
        const bool toButton = qobject_cast<QAbstractButton *>(QApplication::focusWidget()) != nullptr;
        commitLine(e, leaving && focusLeavesTheField(reason) && !(toButton && reason == Qt::MouseFocusReason));
    }

    void connectEdits()
    {
        QWidget *w = m_control;
        if (auto *d = qobject_cast<DateEdit *>(w))
            connect(d, &DateEdit::dateChanged, this, [this](QDate date) { store(date); });
        else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->installEventFilter(this);
            connect(e, &QLineEdit::editingFinished, this, [this, e] { finishEditing(e); });
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            connect(m, &QPlainTextEdit::textChanged, this, [this, m] {
                if (!m->isReadOnly())
                    store(m->toPlainText());
            });
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            connect(t, &QTextEdit::textChanged, this, [this, t] {
                if (!t->isReadOnly())
                    store(t->toPlainText());
            });
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            connect(c, &QCheckBox::toggled, this, [this](bool on) { store(on); });
        else if (auto *c = qobject_cast<QComboBox *>(w))
            connect(c, &QComboBox::currentIndexChanged, this, [this, c](int i) {
                if (i < 0)
                    return;
                const QVariant key = c->itemData(i);
                store(key.isValid() ? key : QVariant(c->itemText(i)));
            });
        else if (auto *d = qobject_cast<QDateTimeEdit *>(w))
            connect(d, &QDateTimeEdit::dateChanged, this, [this](QDate date) { store(date); });
    }

    void refresh()
    {
        if (m_updating || !m_source)
            return;
        m_updating = true;
        QWidget *w = m_control;
        const QVariant v = m_source->value(m_field);
        if (auto *d = qobject_cast<DateEdit *>(w))
            d->setDate(dateOf(v));
        else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            showStoredText(e, m_source->displayText(m_field), m_source->textWidth(m_field));
            // What the edit shows: an input mask adds its own separators.
            m_shown = e->text();
            m_refused = false;
        } else if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(m_source->displayText(m_field));
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setPlainText(v.toString());
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            t->setPlainText(v.toString());
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setChecked(v.toInt() != 0 || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        else if (auto *c = qobject_cast<QComboBox *>(w)) {
            int i = c->findData(v);
            if (i < 0)
                i = c->findText(v.toString());
            c->setCurrentIndex(i);
        } else if (auto *d = qobject_cast<QDateTimeEdit *>(w))
            d->setDate(dateOf(v));
        m_updating = false;
    }

    QWidget *m_control;
    QPointer<DataSource> m_source;
    QString m_field;
    QString m_shown; // what a line edit was last given
    bool m_updating = false;
    bool m_refused = false; // the line edit's entry was refused
    QString m_refusedText;
    QString m_refusedMessage;
    bool m_leaving = false; // a focus-out came, its editingFinished may follow
    Qt::FocusReason m_leavingReason = Qt::OtherFocusReason;
};

ControlLink *linkOf(const QWidget *control)
{
    return control->findChild<ControlLink *>(QLatin1String(kLinkName), Qt::FindDirectChildrenOnly);
}

void bindByTag(QWidget *container, DataSource *source, int wantedTag)
{
    const QList<QWidget *> children = container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                bindByTag(tabs->widget(i), source, wantedTag);
        } else if (qobject_cast<QGroupBox *>(w)) {
            bindByTag(w, source, wantedTag);
        } else if (isDataAware(w) && tag(w) == wantedTag) {
            bindControl(w, source);
        }
    }
}

} // namespace

void setTag(QWidget *control, int tag)
{
    control->setProperty(kTag, tag);
}

int tag(const QWidget *control)
{
    return control->property(kTag).toInt();
}

void setDataField(QWidget *control, const QString &field)
{
    control->setProperty(kDataField, field);
}

QString dataField(const QWidget *control)
{
    return control->property(kDataField).toString();
}

void bindControl(QWidget *control, DataSource *source)
{
    delete linkOf(control);
    if (!source)
        if (auto *view = qobject_cast<QTableView *>(control))
            view->setModel(nullptr);
    if (source)
        new ControlLink(control, source);
}

DataSource *boundSource(const QWidget *control)
{
    ControlLink *link = linkOf(control);
    return link ? link->source() : nullptr;
}

void showStoredText(QLineEdit *edit, const QString &text, int width)
{
    if (width > 0)
        edit->setMaxLength(std::max(width, int(text.size())));
    edit->setText(text);
}

void refuseEntry(QWidget *control, const QString &message)
{
    Messages::error(message, QApplication::applicationName());
    focusForTyping(control);
}

void refuseEntry(QWidget *control, const std::exception &error)
{
    Messages::showUnhandled(error);
    focusForTyping(control);
}

bool saveOrRefuse(QWidget *form, const std::function<void()> &save)
{
    try {
        save();
    } catch (const EntryRefusedError &refusal) {
        // The control that shows the field, wherever it stands on the form.
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (boundSource(w) && dataField(w).compare(refusal.field(), Qt::CaseInsensitive) == 0) {
                refuseEntry(w, refusal.message());
                return false;
            }
        }
        Messages::error(refusal.message(), QApplication::applicationName());
        return false;
    }
    return true;
}

bool entryRefused(const QWidget *control)
{
    const ControlLink *link = control ? linkOf(control) : nullptr;
    return link && link->holdsRefusal();
}

bool commitTyping(QWidget *form)
{
    // Every entry is stored as leaving its field would store it, the
    // focused one and any other whose text is not what its field gave it.
    // The texts are all taken first: storing one runs the record's rules
    // and shows the record again in every control, which would put back
    // what another field held before the user typed over it.
    const QList<QLineEdit *> edits = form->findChildren<QLineEdit *>();
    QList<std::pair<ControlLink *, QString>> typed;
    for (QLineEdit *edit : edits) {
        if (qobject_cast<DateEdit *>(edit))
            continue; // a date edit keeps what is typed while its date stays
        if (ControlLink *link = linkOf(edit))
            if (const std::optional<QString> text = link->typedForCommand())
                typed.append({link, *text});
    }
    for (QLineEdit *edit : edits)
        if (auto *date = qobject_cast<DateEdit *>(edit); date && !date->holdsRefusal())
            date->commit();
    QList<ControlLink *> refused;
    for (const auto &[link, text] : typed)
        if (!link->commitForCommand(text))
            refused.append(link);
    for (ControlLink *link : refused)
        link->showRefusal();
    // One message for the command, on the first field that holds a refusal.
    for (QLineEdit *edit : edits) {
        if (auto *date = qobject_cast<DateEdit *>(edit); date && date->holdsRefusal()) {
            date->commit();
            return false;
        }
        ControlLink *link = linkOf(edit);
        if (link && link->holdsRefusal()) {
            link->reportRefusal();
            return false;
        }
    }
    return true;
}

} // namespace ui

void SetDataSourceByTag(QWidget *container, ui::DataSource *source, int tag)
{
    ui::bindByTag(container, source, tag);
}
