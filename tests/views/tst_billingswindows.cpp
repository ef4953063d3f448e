/*
 * Tests the billings windows end to end against the sample company. It covers menu commands that
 * open windows, the grid rows loaded for a date range, subtotals and totals in the base currency,
 * the date keys and calendar button, grids that grow past their starting rows, panel hints and the
 * print link. initTestCase sets up resources, screens, the environment and the company once, and
 * every test shares kv. Windows a test builds itself have delete-on-close cleared so its
 * unique_ptr owns them. A reload happens only when a date edit loses focus, which leave simulates.
 */
#include "SampleCompany.h"
#include "Clicks.h"
#include "RegionTyping.h"
#include "TestEnv.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "shell/MenuForm.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/UiResources.h"
#include "platform/print/CaptureSink.h"
#include "views/forms/ViewClientBillingsForm.h"
#include "views/forms/ViewEmployeeClientBillingsForm.h"
#include "views/forms/ViewTaskCodeBillingsForm.h"

#include <QDialog>
#include <QFocusEvent>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

void leave(QWidget *edit)
{
    // The focus-out event is sent straight to the edit without moving real focus, which is enough
    // to run its leave handling.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
}

// Every written row as its cells joined by "|"; empty rows as "".
QStringList rows(const TViewBillingsForm &w)
{
    QStringList out;
    // Two-level layouts have a third column: group name, detail, amount.
    const int cols = w.Layout().twoLevel() ? 3 : 2;
    // Row 0 is the heading row, so counting starts at 1.
    for (int r = 1; r < w.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells << w.CellText(r, c);
        // Joining with no separator first detects rows where every cell is empty, so they come out
        // as "" rather than "||".
        out << (cells.join(QString()).isEmpty() ? QString() : cells.join(QLatin1Char('|')));
    }
    return out;
}

} // namespace

class TestBillingsWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TKVAcctDM> kv;

    QString base(const char *amount) const
    {
        // Parses decimal text such as "4443.75" into Money; the success flag is ignored.
        Money m;
        Money::fromDecimalText(QString::fromLatin1(amount), &m);
        // Applies the base currency template; with "% EUR", twoLevelGroupsWithSubtotals expects
        // the regional number followed by " EUR".
        return FormatAmount(kv->BaseCurrencySymbol, m);
    }
    // A shown window over August to December 2008.
    template<class T>
    std::unique_ptr<T> openOverSample()
    {
        auto w = std::make_unique<T>(*kv);
        // Cleared so closing the window does not delete what the unique_ptr owns.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->FromDateEdit->setDate(QDate(2008, 8, 1));
        w->ThruDateEdit->setDate(QDate(2008, 12, 31));
        // Leaving the Thru edit loads the whole August to December range.
        leave(w->ThruDateEdit);
        return w;
    }

private slots:
    void initTestCase()
    {
        korvel::initCoreResources();
        korvel::initUiResources();
        registerProgramScreens();
        env = std::make_unique<TestEnv>();
        kv = std::make_unique<TKVAcctDM>();
        installFirstCompany(*kv, true);
    }
    void cleanupTestCase()
    {
        // Reset in reverse order of creation, kv before env.
        kv.reset();
        env.reset();
    }

    // Each menu click makes a new top-level window of its class.
    void menuOpensANewWindowEachTime()
    {
        // Collects any message boxes; the test expects none.
        ui::ScriptedMessages messages;
        kv->GettingStarted = false;
        kv->DefaultView = 3;
        kv->MainFormSettings.Top = -1000;
        TMenuForm menu(*kv);
        menu.FormActivate();
        menu.show();
        menu.menuCommand("By E&mployee / Client")->trigger();
        // The second trigger must open another window rather than raise the first.
        menu.menuCommand("By E&mployee / Client")->trigger();
        QList<TViewEmployeeClientBillingsForm *> open;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<TViewEmployeeClientBillingsForm *>(w); b && b->isVisible())
                open << b;
        QCOMPARE(open.size(), 2);
        for (TViewEmployeeClientBillingsForm *w : open) {
            QVERIFY(w->isWindow());
            QCOMPARE(w->windowTitle(), QString("Billings by Employee / Client"));
            // A new window's range runs from the first of the current month to today.
            QCOMPARE(w->FromDateEdit->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
            QCOMPARE(w->ThruDateEdit->date(), QDate::currentDate());
            QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
            w->close();
        }
        QCOMPARE(messages.count(), 0);
    }

    void clientWindowShowsTheSampleBillings()
    {
        auto w = std::make_unique<TViewClientBillingsForm>(*kv);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        // The current month has no billings: 100 empty rows, no total.
        QCOMPARE(w->RowCount(), 100);
        // Every row is blank.
        QVERIFY(rows(*w).join(QString()).isEmpty());

        w->FromDateEdit->setDate(QDate(2008, 8, 1));
        w->ThruDateEdit->setDate(QDate(2008, 12, 31));
        QCOMPARE(w->RowCount(), 100); // nothing reloads before the edit is left
        leave(w->ThruDateEdit);
        // Three clients, 1,260.00 + 2,683.75 + 500.00 = 4,443.75; client rows show bare numbers,
        // and only the total carries the base symbol.
        QCOMPARE(rows(*w), QStringList({"Bluewater Printing|" + regional("1,260.00"),
                                        "Harbor Lumber & Supply|" + regional("2,683.75"),
                                        "Midland Parts Distributors|" + regional("500.00"),
                                        "TOTAL BILLINGS:|" + base("4443.75")}));
        // Row 4 is the total row after three client rows, shown right-aligned and bold.
        QCOMPARE(w->CellMarkup(4, 0), QString("<p align=\"right\"><b>TOTAL BILLINGS:</b></p>"));
        // The markup escapes the ampersand while CellText shows it plainly.
        QCOMPARE(w->CellMarkup(2, 0), QString("Harbor Lumber &amp; Supply"));

        // The "bottom" and "top" links select the last and first written rows; the End key matches
        // "bottom".
        QVERIFY(clicks::clickAnchor(w->AdvPanel1, "bottom"));
        QCOMPARE(w->SelectedRow(), 4);
        QVERIFY(clicks::clickAnchor(w->AdvPanel1, "top"));
        QCOMPARE(w->SelectedRow(), 1);
        QTest::keyClick(w->DataGrid, Qt::Key_End);
        QCOMPARE(w->SelectedRow(), 4);

        // Down to one group: the row count follows (heading row included).
        w->FromDateEdit->setDate(QDate(2008, 12, 1));
        w->ThruDateEdit->setDate(QDate(2008, 12, 1));
        leave(w->FromDateEdit);
        // Three rows: the heading, one client and the total.
        QCOMPARE(w->RowCount(), 3);
        QCOMPARE(rows(*w), QStringList({"Midland Parts Distributors|" + regional("500.00"),
                                        "TOTAL BILLINGS:|" + base("500.00")}));
    }

    // Rows show bare numbers; subtotals and the total carry the base
    // currency's template.
    void twoLevelGroupsWithSubtotals()
    {
        const QString saved = kv->BaseCurrencySymbol;
        kv->BaseCurrencySymbol = "% EUR";
        auto w = openOverSample<TViewEmployeeClientBillingsForm>();
        QCOMPARE(base("980.00"), regional("980.00") + " EUR");
        // Each employee gets a name row, client rows with an empty first cell, a subtotal and a
        // blank separator; Dana's 280.00 + 2,683.75 + 500.00 = 3,463.75.
        QCOMPARE(rows(*w), QStringList({"Dana Whitcomb||", "|Bluewater Printing|" + regional("280.00"),
                                        "|Harbor Lumber & Supply|" + regional("2,683.75"),
                                        "|Midland Parts Distributors|" + regional("500.00"),
                                        "|TOTAL EMPLOYEE BILLINGS:|" + base("3463.75"), "", "Marco Reyes||",
                                        "|Bluewater Printing|" + regional("980.00"),
                                        "|TOTAL EMPLOYEE BILLINGS:|" + base("980.00"), "",
                                        "|TOTAL BILLINGS:|" + base("4443.75")}));
        QCOMPARE(w->CellMarkup(1, 0), QString("<b>Dana Whitcomb</b>"));
        kv->BaseCurrencySymbol = saved;
    }

    // "+" moves the date at once; the load waits for the edit to be left.
    void plusMinusKeysAndTheCalendar()
    {
        auto w = openOverSample<TViewTaskCodeBillingsForm>();
        w->FromDateEdit->setDate(QDate(2008, 12, 9));
        leave(w->FromDateEdit);
        QCOMPARE(rows(*w),
                 QStringList({"Documentation|" + regional("326.25"), "TOTAL BILLINGS:|" + base("326.25")}));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w->FromDateEdit, '+');
        QCOMPARE(w->FromDateEdit->date(), QDate(2008, 12, 12));
        // Still three rows, because the edit has not been left.
        QCOMPARE(w->RowCount(), 3);
        leave(w->FromDateEdit);
        // Nothing is billed from December 12 on, so the grid falls back to 100 empty rows.
        QCOMPARE(w->RowCount(), 100);
        QVERIFY(rows(*w).join(QString()).isEmpty());
        QTest::keyClick(w->FromDateEdit, '-');
        QCOMPARE(w->FromDateEdit->date(), QDate(2008, 12, 11));

        // A cancelled calendar keeps the date and still reloads.
        kv->KVAcctDatabase.db().exec("UPDATE TimeLog SET LogDate = '2008-12-20' WHERE ID = 27");
        // Every modal dialog is rejected straight away.
        ui::ScopedModalRunner cancel([](QDialog *d) {
            d->reject();
            return int(QDialog::Rejected);
        });
        w->FromDateBtn->click();
        QCOMPARE(w->FromDateEdit->date(), QDate(2008, 12, 11));
        // The cancelled calendar still reloads, now from December 11, replacing the empty grid
        // left by the December 12 load.
        QCOMPARE(rows(*w),
                 QStringList({"Documentation|" + regional("206.25"), "TOTAL BILLINGS:|" + base("206.25")}));
        kv->KVAcctDatabase.db().exec("UPDATE TimeLog SET LogDate = '2008-12-11' WHERE ID = 27");
    }

    void moreRowsThanTheGridStartsWith()
    {
        db::Database &db = kv->KVAcctDatabase.db();
        // 120 task codes with ids from 5000 and names T000 to T119, each billed 1.00 on
        // 2031-03-01.
        for (int i = 0; i < 120; ++i) {
            db.exec("INSERT INTO TaskCode (ID, Descr) VALUES (?, ?)", {5000 + i, QString("T%1").arg(i, 3, 10, QChar('0'))});
            db.exec("INSERT INTO TimeLog (EmpId, CltId, TaskId, LogDate, AmtBilled, Billed, BillingExchangeRate) "
                    "VALUES (1, 1, ?, '2031-03-01', 10000, 1, 1.0)",
                    {5000 + i});
        }
        auto w = std::make_unique<TViewTaskCodeBillingsForm>(*kv);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->FromDateEdit->setDate(QDate(2031, 3, 1));
        w->ThruDateEdit->setDate(QDate(2031, 3, 1));
        leave(w->ThruDateEdit);
        // 122 rows are the heading, 120 tasks and the total, more than the 100 the grid starts
        // with.
        QCOMPARE(w->RowCount(), 122);
        // Row r holds task T(r-1), so row 120 is T119.
        QCOMPARE(w->CellText(120, 0), QString("T119"));
        QCOMPARE(w->CellText(121, 1), base("120.00"));
        // Removes the added rows so later tests see only the sample data.
        db.exec("DELETE FROM TimeLog WHERE TaskId >= 5000");
        db.exec("DELETE FROM TaskCode WHERE ID >= 5000");
    }

    void hintsOnlyWithTheGridFocused()
    {
        auto w = openOverSample<TViewClientBillingsForm>();
        const bool saved = kv->Hints;
        kv->Hints = true;
        // With Hints on but the grid unfocused, the links give no hint.
        QCOMPARE(w->AdvPanel1AnchorHint("top"), QString());
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        // The focus-in event is delivered straight to the grid.
        QCoreApplication::sendEvent(w->DataGrid, &in);
        QCOMPARE(w->AdvPanel1AnchorHint("top"), QString("Or, press the \"Home\" key"));
        QCOMPARE(w->AdvPanel1AnchorHint("bottom"), QString("Or, press the \"End\" Key"));
        QCOMPARE(w->AdvPanel1AnchorHint("help"), QString("Or, press the \"F1\" key"));
        // The print link has no hint even with the grid focused.
        QCOMPARE(w->AdvPanel1AnchorHint("print"), QString());
        kv->Hints = false;
        // Turning Hints off empties the hints even while the grid has focus.
        QCOMPARE(w->AdvPanel1AnchorHint("top"), QString());
        kv->Hints = saved;
    }

    // The printout of a two-level window: headings, the range, each group's
    // name beside its first line, subtotals and the grand total.
    void printLink()
    {
        auto w = openOverSample<TViewEmployeeClientBillingsForm>();
        // The sink must exist before the click so it captures the report.
        TCaptureSink sink;
        QVERIFY(clicks::clickAnchor(w->AdvPanel1, "print"));
        QCOMPARE(sink.reports.size(), 1);
        const TCaptureSink::Report &report = sink.last();
        QCOMPARE(report.title, QString("BILLINGS BY EMPLOYEE / CLIENT")); // named from its title
        QCOMPARE(report.pageCount, 1);
        const QStringList texts = report.texts(1);
        // The range and four headings come first; each employee's name appears once, beside their
        // first client line.
        QCOMPARE(texts.mid(0, 21),
                 regionalText(QStringList{"From: 01-Aug-2008 Thru: 31-Dec-2008", "Employee", "Client", "Time",
                                          "Billed", "Dana Whitcomb", "Bluewater Printing", "280.00",
                                          "Harbor Lumber & Supply", "2,683.75", "Midland Parts Distributors", "500.00",
                                          "TOTAL EMPLOYEE BILLINGS:", "3,463.75", "Marco Reyes", "Bluewater Printing",
                                          "980.00", "TOTAL EMPLOYEE BILLINGS:", "980.00", "TOTAL BILLINGS:",
                                          "4,443.75"}));
        // The page headings: the company in capitals, the title, the page.
        QCOMPARE(texts.mid(21, 2), QStringList({kv->CoName.toUpper(), "BILLINGS BY EMPLOYEE / CLIENT"}));
        // The page number is the last text on the page.
        QCOMPARE(texts.last(), QString("Page 1 of 1"));
        // Printing reloads nothing.
        QCOMPARE(w->RowCount(), 12);
    }
};

QTEST_MAIN(TestBillingsWindows)
#include "tst_billingswindows.moc"
