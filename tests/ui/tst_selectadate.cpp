/*
 * Checks the date-picking dialog's starting state and how ui::selectADate hands a choice back to
 * its caller. The lambda given to ScopedModalRunner receives the dialog when it is run modally. It
 * selects a fixed day, then emits a calendar click, presses OK or presses Cancel, and returns the
 * dialog's result. The caller's date is then compared with the chosen day or with its untouched
 * default.
 */
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SelectADateForm.h"

#include <QtTest>
#include <QCalendarWidget>
#include <QPushButton>

class TestSelectADate : public QObject
{
    Q_OBJECT
private slots:
    void opensOnToday();
    void pick_data();
    void pick();
};

void TestSelectADate::opensOnToday()
{
    TSelectADateForm form;
    QCOMPARE(form.windowTitle(), QString("Select a Date"));
    QCOMPARE(form.size(), QSize(222, 231));
    QCOMPARE(form.Calendar->selectedDate(), QDate::currentDate());
    QCOMPARE(form.Calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    QCOMPARE(form.OkBtn->text(), QString("&OK"));
    QCOMPARE(form.CancelBtn->text(), QString("&Cancel"));
    // SelectedDate starts invalid even though the calendar already shows today.
    QVERIFY(!form.SelectedDate.isValid());
    QVERIFY(form.findChild<QCalendarWidget *>("Calendar"));
}

void TestSelectADate::pick_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("picked");
    QTest::newRow("one click on a day") << "click" << true;
    QTest::newRow("day chosen, then OK") << "ok" << true;
    QTest::newRow("day chosen, then Cancel") << "cancel" << false;
}

void TestSelectADate::pick()
{
    QFETCH(QString, action);
    QFETCH(bool, picked);
    // The day differs from both today and the caller's default, so each outcome can be told apart.
    const QDate day(2008, 3, 1);
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *form = qobject_cast<TSelectADateForm *>(d);
        form->show();
        form->Calendar->setSelectedDate(day);
        if (action == "click")
            emit form->Calendar->clicked(day);
        else if (action == "ok")
            QTest::mouseClick(form->OkBtn, Qt::LeftButton);
        else
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        // Returning the dialog's own result passes on whatever accept or reject the click or
        // button caused.
        return form->result();
    });

    QDate callerDate(2007, 12, 31);
    // callerDate is overwritten only when an engaged optional comes back; on Cancel it keeps
    // 2007-12-31.
    if (std::optional<QDate> d = ui::selectADate(nullptr))
        callerDate = *d;
    QCOMPARE(runner.count(), 1);
    QCOMPARE(callerDate, picked ? day : QDate(2007, 12, 31));
}

QTEST_MAIN(TestSelectADate)
#include "tst_selectadate.moc"
