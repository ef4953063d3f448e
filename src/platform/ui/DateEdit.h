#pragma once

#include <QDate>
#include <QLineEdit>

namespace ui {

// The program's date field. Left alone it shows its date as every date is
// shown ("02-Nov-2026"); while it has the focus it holds the date as it is
// typed (see platform/core/DateEntry.h): under the data module's edit mask
// only the digits are typed into the separators standing in the field,
// without one the regional short date is typed freely. The date changes as
// soon as the text is a complete date, and is settled when the field is
// left or Enter is pressed (dateEntered). Text that is no date is refused as
// a refused number is: the message, then the focus back in the field with
// the text as typed, selected, so the user mends it where it was typed. When
// the focus went to a button, the button's command says it (commitTyping),
// so one click gives one message. Up and Down step the date by a day, as do
// "+" and "-" on a date not being typed; while one is typed, "-", "." and
// "/" separate its numbers.
//
// The date is the one the field shows: `date()` is never a date other than
// the one on screen once the field has been left, unless the field shows a
// refusal (holdsRefusal), which a command stops on.
class DateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    QDate date() const { return m_date; }
    // Shows `date`; dateChanged when it differs from the date held.
    void setDate(QDate date);

    // The edit mask of the field's data module (DateEditMask's notation),
    // empty when dates are typed freely.
    void setEditMask(const QString &editMask);
    QString editMask() const { return m_editMask; }

    // Whether the field may be left without a date: emptied, it then holds
    // none; otherwise an emptied field keeps the date it held.
    void setEmptyAllowed(bool allowed);
    bool emptyAllowed() const { return m_emptyAllowed; }

    // How the date is shown when the field is not being edited.
    void setDisplayFormat(const QString &format);
    QString displayFormat() const { return m_displayFormat; }

    // Takes what was typed, as leaving the field does; false when it is no
    // date, after the refusal was said (the text stays, the focus comes back).
    bool commit();
    // The field shows typed text that is no date; its date is the one held
    // before.
    bool holdsRefusal() const;

    // The days a key steps the date by: 1 for "+", -1 for "-", 0 for any
    // other key. Once the person has begun typing a date, "-" is a
    // separator (0), and "+" steps only a date typed whole. Screens that
    // step a date their own way ask this.
    int stepOf(const QKeyEvent *event) const;

    // Room for any date in the shown form and as typed: a date is read at
    // a glance, so the field never shows part of one.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void dateChanged(QDate date);
    // The user settled the date: left the field for another control, or
    // pressed Enter in it (a refused entry settles nothing). Screens that
    // act on a date once it is entered (a view reloading) act on this.
    void dateEntered();

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool editing() const { return m_editing; }
    // Digits are being typed: the text was changed by the person and is
    // not wholly selected.
    bool typing() const;
    // A "-", "." or "/" typed into a masked date: the region's separator
    // typed in its place. False for any other key.
    bool typeSeparator(const QKeyEvent *event);
    void showDate();
    void enterEditing();
    void leaveEditing();
    void typed();
    // Takes the typed text when it is a date (or blank); false, saying
    // nothing, when it is not.
    bool take();
    void refuse();

    QDate m_date;
    QDate m_dateAtEntry; // the date when the field was entered
    QString m_editMask;
    QString m_displayFormat;
    bool m_editing = false;
    bool m_showing = false;
    bool m_emptyAllowed = false;
    bool m_refusalSaid = false; // the text shown was refused in words
};

// A view going away hands the focus on as its QWidget part goes, after its
// own parts are gone: what its date edits then tell of being left (a read
// for the dates, a look at what it last read) must reach none of them.
// Called first thing in the destructor of a view that follows its dates.
inline void forgetDateEntries(QWidget *view)
{
    for (DateEdit *e : view->findChildren<DateEdit *>())
        QObject::disconnect(e, nullptr, view, nullptr);
}

} // namespace ui
