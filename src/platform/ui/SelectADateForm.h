#pragma once

#include <QDate>
#include <QDialog>
#include <optional>

class QAbstractButton;
class QCalendarWidget;
class QPushButton;

// The "Select a Date" picker behind the "..." buttons next to date fields.
// It opens on today; one click on a day picks it and closes with OK.
class TSelectADateForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSelectADateForm(QWidget *owner = nullptr);

    // Set by a click on a day or by OK; null until then.
    QDate SelectedDate;

    QCalendarWidget *Calendar;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

private:
    void CalendarClick(QDate date);
    void OkBtnClick();
};

namespace ui {
// Runs the picker for `owner`; the picked date after OK, nothing after
// Cancel (the caller's date stays as it was).
std::optional<QDate> selectADate(QWidget *owner);
// Makes `button` the "..." beside a date field. It takes no Tab stop: Tab
// goes from the date straight to the next field, so what is typed after it
// lands there, and the picker is a click away.
void makeDateButton(QAbstractButton *button);
} // namespace ui
