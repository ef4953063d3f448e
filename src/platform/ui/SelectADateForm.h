#pragma once

#include <QDate>
#include <QDialog>
#include <optional>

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
} // namespace ui
