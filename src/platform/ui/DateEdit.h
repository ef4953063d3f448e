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
// left or Enter is pressed; text that is no date is refused with a message
// and the field shows its date again. Up and Down step the date by a day.
//
// The date is the one the field shows: `date()` is never a date other than
// the one on screen once the field has been left.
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

    // How the date is shown when the field is not being edited.
    void setDisplayFormat(const QString &format);
    QString displayFormat() const { return m_displayFormat; }

    // Takes what was typed, as leaving the field does; false (and the date
    // shown again) when it is no date.
    bool commit();

    // The days a key steps the date by: 1 for "+", -1 for "-", 0 for any
    // other key, and 0 for either while a date is being typed freely (where
    // a "-" may be its separator). Screens that step a date their own way
    // ask this.
    int stepOf(const QKeyEvent *event) const;

    // Room for any date in the shown form and as typed: a date is read at
    // a glance, so the field never shows part of one.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void dateChanged(QDate date);

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool editing() const { return m_editing; }
    void showDate();
    void enterEditing();
    void leaveEditing();
    void typed();

    QDate m_date;
    QString m_editMask;
    QString m_displayFormat;
    bool m_editing = false;
    bool m_showing = false;
};

} // namespace ui
