/*
 * Builds the fixed-size "Select a Date" dialog: a calendar opened on today, with OK and Cancel
 * below it. A click on a day or OK stores the date in SelectedDate and accepts, while Cancel
 * rejects and leaves it null. selectADate runs the dialog through execModal and turns that into an
 * optional.
 */
#include "platform/ui/SelectADateForm.h"

#include "platform/ui/ModalRunner.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

// The day names over the columns: the locale's short ones where each fits
// its seventh of the calendar's width, else its narrow ones, never cut.
QCalendarWidget::HorizontalHeaderFormat dayNamesThatFit(const QCalendarWidget *calendar, int width)
{
    QFont bold = calendar->font();
    bold.setBold(true); // a header may be drawn bold
    const QFontMetrics fm(bold);
    // A cell keeps a few pixels of margin on each side.
    const int room = width / 7 - 10;
    for (int day = 1; day <= 7; ++day)
        if (fm.horizontalAdvance(calendar->locale().dayName(day, QLocale::ShortFormat)) > room)
            return QCalendarWidget::SingleLetterDayNames;
    return QCalendarWidget::ShortDayNames;
}

} // namespace

TSelectADateForm::TSelectADateForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SelectADateForm"));
    setWindowTitle(QStringLiteral("Select a Date"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // width() is read from this fixed size just below, so the header choice does not wait for a
    // layout pass.
    setFixedSize(222, 231);

    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar->setGridVisible(false);
    Calendar->setSelectionMode(QCalendarWidget::SingleSelection);
    Calendar->setLocale(QLocale::system());
    // The 8 px are the layout's 4 px margins on either side.
    Calendar->setHorizontalHeaderFormat(dayNamesThatFit(Calendar, width() - 8));
    // No mark for today: the selection alone shows the date.
    Calendar->setDateTextFormat(QDate::currentDate(), QTextCharFormat());
    Calendar->setSelectedDate(QDate::currentDate());

    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // Default, so Enter picks the day currently selected.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Calendar);
    layout->addLayout(buttons);

    // A click both selects the day and closes the dialog; OkBtnClick then stores the calendar's
    // selected date over the clicked one.
    connect(Calendar, &QCalendarWidget::clicked, this, &TSelectADateForm::CalendarClick);
    connect(OkBtn, &QPushButton::clicked, this, &TSelectADateForm::OkBtnClick);
    // Cancel only rejects; SelectedDate stays as it was.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Centred on the primary screen's free area, whatever owner is; with no screen it keeps its
    // default place.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSelectADateForm::CalendarClick(QDate date)
{
    SelectedDate = date;
    OkBtnClick();
}

void TSelectADateForm::OkBtnClick()
{
    SelectedDate = Calendar->selectedDate();
    accept();
}

namespace ui {

std::optional<QDate> selectADate(QWidget *owner)
{
    TSelectADateForm dlg(owner);
    // An accepted dialog with no valid date also gives nothing.
    if (execModal(&dlg) != QDialog::Accepted || !dlg.SelectedDate.isValid())
        return std::nullopt;
    return dlg.SelectedDate;
}

void makeDateButton(QAbstractButton *button)
{
    button->setText(QStringLiteral("..."));
    // NoFocus keeps the button off the Tab chain while a click still works it.
    button->setFocusPolicy(Qt::NoFocus);
}

} // namespace ui
