#include "platform/ui/DateEdit.h"

#include "platform/core/DateEntry.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/FocusLeaving.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/WindowOpening.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace ui {

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent), m_displayFormat(dateentry::displayFormat())
{
    connect(this, &QLineEdit::textEdited, this, &DateEdit::typed);
}

void DateEdit::setDate(QDate date)
{
    if (date == m_date) {
        if (!m_editing)
            showDate();
        return;
    }
    m_date = date;
    // Another date given while the field was left showing a refused entry
    // replaces that entry.
    if (m_editing && !hasFocus())
        leaveEditing();
    else
        showDate();
    emit dateChanged(m_date);
}

void DateEdit::setEditMask(const QString &editMask)
{
    m_editMask = editMask;
    updateGeometry();
    if (m_editing) {
        ui::setInputMask(this, dateentry::inputMask(m_editMask));
        showDate();
    }
}

void DateEdit::setEmptyAllowed(bool allowed)
{
    m_emptyAllowed = allowed;
}

void DateEdit::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    updateGeometry();
    if (!m_editing)
        showDate();
}

QSize DateEdit::minimumSizeHint() const
{
    // The widest of the months' names in the shown form (the day and year
    // digits are as wide in every date), and the typed form.
    const QFontMetrics fm = fontMetrics();
    int text = fm.horizontalAdvance(dateentry::editText(QDate(2088, 12, 28), m_editMask));
    for (int month = 1; month <= 12; ++month)
        text = qMax(text, fm.horizontalAdvance(dateentry::toText(QDate(2088, month, 28), m_displayFormat)));
    const QMargins tm = textMargins();
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    // Qt keeps 2 px clear on each side of a line edit's text, and a cursor.
    const QSize contents(text + tm.left() + tm.right() + 4 + 1,
                         QLineEdit::minimumSizeHint().height());
    const QSize frame = style()->sizeFromContents(QStyle::CT_LineEdit, &opt, contents, this);
    return QSize(frame.width(), QLineEdit::minimumSizeHint().height());
}

QSize DateEdit::sizeHint() const
{
    const QSize base = QLineEdit::sizeHint();
    return QSize(qMax(base.width(), minimumSizeHint().width()), base.height());
}

void DateEdit::showDate()
{
    if (m_editing)
        setText(dateentry::editText(m_date, m_editMask));
    else
        setText(dateentry::toText(m_date, m_displayFormat));
    setModified(false);
}

void DateEdit::enterEditing()
{
    if (m_editing || isReadOnly())
        return;
    m_editing = true;
    ui::setInputMask(this, dateentry::inputMask(m_editMask));
    showDate();
}

void DateEdit::leaveEditing()
{
    if (!m_editing)
        return;
    m_editing = false;
    ui::setInputMask(this, QString());
    showDate();
}

void DateEdit::typed()
{
    m_refusalSaid = false;
    // A date typed to its end counts at once, as a spin box's would; one
    // still being typed ("11/02/20") waits for the field to be left.
    const QDate d = dateentry::parse(text(), m_editMask, true);
    if (d.isValid() && d != m_date) {
        m_date = d;
        emit dateChanged(m_date);
    }
}

bool DateEdit::take()
{
    if (!m_editing || !isModified())
        return true;
    const QString typedText = text();
    if (dateentry::isBlank(typedText)) {
        // An emptied field keeps its date where a date is never blank, and
        // is emptied where it may be.
        if (m_emptyAllowed && m_date.isValid()) {
            m_date = QDate();
            emit dateChanged(m_date);
        }
        showDate();
        return true;
    }
    const QDate d = dateentry::parse(typedText, m_editMask);
    if (!d.isValid())
        return false;
    if (d != m_date) {
        m_date = d;
        emit dateChanged(m_date);
    }
    showDate();
    return true;
}

bool DateEdit::holdsRefusal() const
{
    return m_editing && isModified() && !dateentry::isBlank(text())
           && !dateentry::parse(text(), m_editMask).isValid();
}

void DateEdit::refuse()
{
    m_refusalSaid = true;
    refuseEntry(this, dateentry::invalidDateMessage(text(), m_editMask));
}

bool DateEdit::commit()
{
    if (take())
        return true;
    refuse();
    return false;
}

bool DateEdit::event(QEvent *event)
{
    // Settled before the focus moves, so that whoever watches the field
    // leave it reads the date typed. A refusal is said once the focus has
    // moved (focusOutEvent), where it can be taken back.
    if (event->type() == QEvent::FocusAboutToChange) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (focusLeavesTheField(reason))
            take();
    }
    return QLineEdit::event(event);
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    const bool entering = !m_editing;
    if (entering)
        m_dateAtEntry = m_date;
    enterEditing();
    QLineEdit::focusInEvent(event);
    // Entered other than by a click (Tab, the window opening on it) the
    // whole date is selected, so typing replaces it; a masked line edit
    // would only put the caret first. Coming back to the window keeps
    // the caret where it was.
    if (entering && event->reason() != Qt::MouseFocusReason)
        selectAll();
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    // Another window coming up (a message, a popup, the menu bar) does not
    // leave the field.
    const Qt::FocusReason reason = event->reason();
    if (!focusLeavesTheField(reason)) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (take()) {
        leaveEditing();
        QLineEdit::focusOutEvent(event);
        // Left by the program (a refusal elsewhere taking the focus back to
        // its field) with the date as it was, nothing was entered: a view
        // reloading on it would take the focus from that field again.
        if (reason != Qt::OtherFocusReason || m_date != m_dateAtEntry)
            emit dateEntered();
        return;
    }
    // Refused: the text stays as typed. A click on a button leaves the
    // saying to the button's command.
    QLineEdit::focusOutEvent(event);
    const bool toButton = qobject_cast<QAbstractButton *>(QApplication::focusWidget()) != nullptr;
    if (toButton && reason == Qt::MouseFocusReason)
        return;
    // The program taking the focus on (a view reloading as another field is
    // left) once the refusal was said takes it back without saying it twice.
    if (m_refusalSaid && reason == Qt::OtherFocusReason)
        focusForTyping(this);
    else
        refuse();
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter settles the date as leaving does; a refused one stops here
        // (it presses no button).
        if (!commit()) {
            event->accept();
            return;
        }
        emit dateEntered();
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int days = key == Qt::Key_Up ? 1 : key == Qt::Key_Down ? -1 : stepOf(event);
    if (days != 0 && !isReadOnly()) {
        if (!commit()) {
            event->accept();
            return;
        }
        if (m_date.isValid())
            setDate(m_date.addDays(days));
        selectAll();
        event->accept();
        return;
    }
    if (typeSeparator(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

int DateEdit::stepOf(const QKeyEvent *event) const
{
    const int days = event->text() == QLatin1String("+") ? 1 : event->text() == QLatin1String("-") ? -1 : 0;
    if (days == 0 || !typing())
        return days;
    // Once the typing has begun a "-" separates the numbers ("12-1-2026"),
    // and a step would throw away what was typed: only a date typed whole
    // is stepped, by "+", which is no separator.
    if (days > 0 && dateentry::parse(text(), m_editMask, true).isValid())
        return days;
    return 0;
}

bool DateEdit::typing() const
{
    // The whole text selected (entered by Tab, or just stepped) is a date
    // shown, to be stepped or typed over.
    const bool wholeSelected = selectionStart() == 0 && selectionLength() == displayText().size();
    return m_editing && isModified() && !wholeSelected;
}

bool DateEdit::typeSeparator(const QKeyEvent *event)
{
    // Under a mask only the region's separator moves on to the next number;
    // the others people write dates with do the same, so that "12-1-2026"
    // or "1.12.2026" goes in as it is meant in every region.
    static const QString separators = QStringLiteral("-./");
    const QString key = event->text();
    if (m_editMask.isEmpty() || isReadOnly() || key.size() != 1 || !separators.contains(key))
        return false;
    insert(QString(dateentry::separator()));
    return true;
}

} // namespace ui
