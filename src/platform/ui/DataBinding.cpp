#include "platform/ui/DataBinding.h"

#include "platform/ui/DateEdit.h"

#include <QAbstractItemModel>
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

private:
    void store(const QVariant &v)
    {
        if (m_updating || !m_source)
            return;
        m_updating = true;
        m_source->setValue(m_field, v);
        m_updating = false;
    }

    void connectEdits()
    {
        QWidget *w = m_control;
        // Qt sends editingFinished whenever a line edit loses the focus, edited
        // or not: only text that differs from what the field was given is the
        // user's, so a field tabbed through stores nothing. A read-only
        // control only shows its field.
        if (auto *d = qobject_cast<DateEdit *>(w))
            connect(d, &DateEdit::dateChanged, this, [this](QDate date) { store(date); });
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            connect(e, &QLineEdit::editingFinished, this, [this, e] {
                if (e->isReadOnly() || e->text() == m_shown)
                    return;
                m_shown = e->text();
                store(m_shown);
            });
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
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
            m_shown = m_source->displayText(m_field);
            e->setText(m_shown);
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

} // namespace ui

void SetDataSourceByTag(QWidget *container, ui::DataSource *source, int tag)
{
    ui::bindByTag(container, source, tag);
}
