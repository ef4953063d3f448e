/*
 * Drives the two client home view forms (whole units, and base currency amounts when the company
 * is multi-currency) on the sample company. It checks which form the main menu docks, how cells
 * are laid out and formatted, and when the view rebuilds. Cases show and activate a form, set or
 * type dates, and then read the cell grid. Rebuilding happens when a date edit loses focus or the
 * refresh link is clicked. Several cases write rows through a second connection to the same file.
 * Those rows are removed before the comparisons, so a failing comparison leaves the sample data
 * unchanged for later cases.
 */
#include "SampleCompany.h"
#include "TestEngine.h"
#include "Clicks.h"
#include "RegionTyping.h"
#include "TestEnv.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "shell/MenuForm.h"
#include "platform/core/RegionalSettings.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "views/ViewsDM.h"
#include "views/forms/ClientHomeViewForm.h"
#include "views/forms/ClientHomeViewWithCurrencyForm.h"

#include <QApplication>
#include <QtTest>

#include "app/forms/ScreenRegistry.h"

// The client home view in both forms on the sample company.
class TestHomeViewForms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void menuDocksTheMatchingViewOnFromDate_data();
    void menuDocksTheMatchingViewOnFromDate();
    void viewShowsClientsAndBoldTotal_data();
    void viewShowsClientsAndBoldTotal();
    void leavingADateRebuilds();
    void newRangeShowsWhatOthersWrote();
    void rangeMovedForwardShowsEachDateLeft();
    void refreshShowsWhatOthersWrote_data();
    void refreshShowsWhatOthersWrote();

private:
    // Focus moves between the date edits, which rebuild the view, only count once the window is
    // really active, so cases wait for that before going on.
    static void activate(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    // Another user writes 100 of billed and 100 of unbilled time for client
    // 1 on 10-Dec-2008.
    void othersWriteDecemberTime()
    {
        // A second connection to the same file stands in for another user. The view reads these
        // rows only when it reloads. Cases remove the two rows afterwards by this date and the
        // amount of 100.00.
        auto other = testengine::openDatabase(m_kv->KVAcctDatabase.db().fileName());
        for (const char *billed : {"1", "0"})
            other->exec(QStringLiteral("INSERT INTO TimeLog (EmpId, CltId, JobId, LogDate, AmtBilled, Billed, "
                                       "BillingCurrencyId, BillingExchangeRate) VALUES (1, 1, 0, '2008-12-10', "
                                       "1000000, %1, 1, 1.0)")
                            .arg(QLatin1String(billed)));
    }
    // The company's multi-currency switch as a case needs it, and back
    // after it.
    struct MultiCurrency
    {
        TKVAcctDM &kv;
        bool was;
        // Keeps the flag as it was on construction and puts it back on destruction, so each case
        // leaves the company in single or multi-currency mode as it found it.
        MultiCurrency(TKVAcctDM &acct, bool on) : kv(acct), was(acct.MultiCurrencyFlag) { kv.MultiCurrencyFlag = on; }
        ~MultiCurrency() { kv.MultiCurrencyFlag = was; }
    };
    // The total row's three amounts as shown.
    static QStringList totals(const TClientHomeView &view)
    {
        // The total is the last row of the grid, and columns 1 to 3 hold unbilled time, billed
        // time and A/R.
        const int last = view.RowCount() - 1;
        return QStringList{view.CellText(last, 1), view.CellText(last, 2), view.CellText(last, 3)};
    }
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TKVAcctDM> m_kv;
};

void TestHomeViewForms::initTestCase()
{
    korvel::initCoreResources();
    registerProgramScreens();
    m_env = std::make_unique<TestEnv>();
    m_kv = std::make_unique<TKVAcctDM>();
    installFirstCompany(*m_kv, true);
}

void TestHomeViewForms::menuDocksTheMatchingViewOnFromDate_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("className");
    QTest::newRow("single currency") << false << "TClientHomeViewForm";
    QTest::newRow("multi-currency") << true << "TClientHomeViewWithCurrencyForm";
}

void TestHomeViewForms::menuDocksTheMatchingViewOnFromDate()
{
    QFETCH(bool, multi);
    QFETCH(QString, className);
    // Captures any message box the form shows; none is expected when it opens.
    ui::ScriptedMessages messages;
    m_kv->GettingStarted = false;
    m_kv->DefaultView = 3;
    m_kv->MainFormSettings.Top = -1000;
    m_kv->MultiCurrencyFlag = multi;
    TMenuForm menu(*m_kv);
    menu.FormActivate();
    menu.show();
    activate(&menu);
    // The form class is chosen when the command runs. The flag is reset right after, and the other
    // cases expect it to be false.
    menu.menuCommand("Client Home View")->trigger();
    m_kv->MultiCurrencyFlag = false;
    QWidget *view = FindFormByClassName(className);
    QVERIFY(view);
    QVERIFY(view->property("korvelDockedForm").toBool());
    QCOMPARE(view->windowTitle(), QString("Client Home View"));
    QCOMPARE(ui::helpContext(view), 49000);
    // The form must open with focus in the From date.
    QCOMPARE(QApplication::focusWidget(), view->findChild<QWidget *>("FromDateEdit"));
    QCOMPARE(messages.count(), 0);
    view->close();
}

void TestHomeViewForms::viewShowsClientsAndBoldTotal_data()
{
    QTest::addColumn<bool>("multi");
    // Client 1 (Harbor Lumber & Supply): unbilled 431.25, billed 2,683.75,
    // A/R 819.65; client 6 has no figures at all.
    QTest::addColumn<QStringList>("harbor");
    QTest::addColumn<QStringList>("empty");
    // In whole units, 431.25 rounds to 431, 2,683.75 to 2,684 and 819.65 to 820. A client with no
    // figures shows blank cells in whole units but a formatted zero in the currency form.
    QTest::newRow("whole units") << false << regional(QStringList{"431", "2,684", "820"}) << QStringList{"", "", ""};
    const QString base = m_kv->BaseCurrencySymbol;
    QTest::newRow("base currency template")
        << true
        << QStringList{FormatAmount(base, Money::fromRaw(4312500)), FormatAmount(base, Money::fromRaw(26837500)),
                       FormatAmount(base, Money::fromRaw(8196500))}
        << QStringList(3, FormatAmount(base, Money()));
}

void TestHomeViewForms::viewShowsClientsAndBoldTotal()
{
    QFETCH(bool, multi);
    QFETCH(QStringList, harbor);
    QFETCH(QStringList, empty);
    // The form the main window opens for such a company, which shows it
    // in the shape its settings give.
    const MultiCurrency company(*m_kv, multi);
    std::unique_ptr<TClientHomeView> view;
    if (multi)
        view = std::make_unique<TClientHomeViewWithCurrencyForm>(*m_kv);
    else
        view = std::make_unique<TClientHomeViewForm>(*m_kv);
    QCOMPARE(view->ShowsCurrencies(), multi);
    // The test owns the form through unique_ptr, so closing must not delete it as well.
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    view->show();
    const QDate today = QDate::currentDate();
    // The range defaults to 1 January of the current year through today.
    QCOMPARE(view->FromDateEdit->date(), QDate(today.year(), 1, 1));
    QCOMPARE(view->ThruDateEdit->date(), today);
    QCOMPARE(view->CellText(0, 0), QString("Client"));
    QCOMPARE(view->CellText(0, 1), QString("Unbilled Time"));
    QCOMPARE(view->CellText(0, 2), QString("Billed Time"));
    QCOMPARE(view->CellText(0, 3), QString("A/R"));
    QCOMPARE(view->CellAlignment(0, 2), Qt::AlignHCenter);
    QVERIFY(view->CellIsBold(0, 0));

    view->FromDateEdit->setDate(QDate(2008, 8, 1));
    view->ThruDateEdit->setDate(QDate(2008, 12, 31));
    activate(view.get());
    // Row 0 is the header. Rows from 1 on are clients and then the total, so there are clients + 2
    // rows after the refresh.
    QVERIFY(clicks::clickAnchor(view->AdvPanel1, "refresh"));
    const int clients = m_kv->KVAcctDatabase.db().scalar("SELECT COUNT(*) FROM Clients").toInt();
    QCOMPARE(view->RowCount(), clients + 2);
    const auto rowOf = [&](const QString &name) {
        // Searches from row 1 by client name so the header is skipped; -1 means not found.
        for (int r = 1; r < view->RowCount(); ++r)
            if (view->CellText(r, 0) == name)
                return r;
        return -1;
    };
    const int h = rowOf("Harbor Lumber & Supply");
    QVERIFY(h > 0);
    for (int c = 1; c <= 3; ++c) {
        QCOMPARE(view->CellText(h, c), harbor[c - 1]);
        // Amounts are right-aligned and plain, while the client name is left-aligned.
        QCOMPARE(view->CellAlignment(h, c), Qt::AlignRight);
        QVERIFY(!view->CellIsBold(h, c));
    }
    QCOMPARE(view->CellAlignment(h, 0), Qt::AlignLeft);
    const int e = rowOf("Town of Easton Public Works");
    QVERIFY(e > 0);
    for (int c = 1; c <= 3; ++c)
        QCOMPARE(view->CellText(e, c), empty[c - 1]);

    const int last = view->RowCount() - 1;
    QCOMPARE(view->CellText(last, 0), QString("TOTAL ALL CLIENTS   "));
    // Every cell of the total row, including its label, is bold and right-aligned.
    for (int c = 0; c <= 3; ++c) {
        QVERIFY(view->CellIsBold(last, c));
        QCOMPARE(view->CellAlignment(last, c), Qt::AlignRight);
    }
    // The sample A/R total is 2,079.65. Whole units show it as 2,080, and the currency form
    // formats the exact amount.
    QCOMPARE(view->CellText(last, 3), multi ? FormatAmount(m_kv->BaseCurrencySymbol, Money::fromRaw(20796500))
                                            : regional("2,080"));
}

// Leaving a date edit rebuilds for the new range: only "Billed Time" moves.
void TestHomeViewForms::leavingADateRebuilds()
{
    auto view = std::make_unique<TClientHomeViewForm>(*m_kv);
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    activate(view.get());
    // Each date is set while the other edit has focus or just before focus moves, so the rebuild
    // on leaving an edit sees both dates.
    view->FromDateEdit->setFocus();
    view->FromDateEdit->setDate(QDate(2008, 8, 1));
    view->ThruDateEdit->setDate(QDate(2008, 12, 31));
    view->ThruDateEdit->setFocus();
    QCOMPARE(view->FromDate(), QDate(2008, 8, 1));
    // August through December: 2,600 unbilled, 4,444 billed and 2,080 A/R.
    QCOMPARE(totals(*view), regional(QStringList{"2,600", "4,444", "2,080"}));

    view->ThruDateEdit->setDate(QDate(2008, 7, 31));
    view->FromDateEdit->setFocus();
    QCOMPARE(view->ThruDate(), QDate(2008, 7, 31));
    // Moving Thru back to 31 July leaves no billed time in the range, while unbilled time and A/R
    // stay as before.
    QCOMPARE(totals(*view), regional(QStringList{"2,600", "0", "2,080"}));

    // "+" moves the date one day without a rebuild until the edit is left.
    QTest::keyClick(view->FromDateEdit, '+');
    QCOMPARE(view->FromDateEdit->date(), QDate(2008, 8, 2));
}

// Leaving a date reloads the whole view: what others wrote meanwhile shows,
// the unbilled time as well as the billed time of the new range.
void TestHomeViewForms::newRangeShowsWhatOthersWrote()
{
    auto view = std::make_unique<TClientHomeViewForm>(*m_kv);
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    activate(view.get());
    // Focus moves into each edit before its date is set and out again after, so every change
    // rebuilds on leaving.
    view->FromDateEdit->setFocus();
    view->FromDateEdit->setDate(QDate(2008, 8, 1));
    view->ThruDateEdit->setFocus();
    view->ThruDateEdit->setDate(QDate(2008, 11, 30));
    view->FromDateEdit->setFocus();
    const QStringList before = totals(*view);
    othersWriteDecemberTime();
    view->ThruDateEdit->setFocus();
    view->ThruDateEdit->setDate(QDate(2008, 12, 31));
    view->FromDateEdit->setFocus();
    const QStringList moved = totals(*view);
    // Removed before the comparisons, so a failing comparison cannot leave the rows for later
    // cases.
    m_kv->KVAcctDatabase.db().exec("DELETE FROM TimeLog WHERE LogDate = '2008-12-10' AND AmtBilled = 1000000");
    QCOMPARE(before, regional(QStringList{"2,600", "2,873", "2,080"}));
    // The other user's rows add 100 to each: unbilled goes from 2,600 to 2,700, and billed from
    // 2,873 for August to November up to 4,544 for the new range.
    QCOMPARE(moved, regional(QStringList{"2,700", "4,544", "2,080"}));
}

// Moving the range forward: every date left shows the range the dates now
// hold, also a From typed past the Thru (no billed time in it), never the
// figures of the range before; each load shows what others wrote meanwhile.
void TestHomeViewForms::rangeMovedForwardShowsEachDateLeft()
{
    ui::ScriptedMessages messages;
    auto view = std::make_unique<TClientHomeViewForm>(*m_kv);
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    activate(view.get());
    // Keystrokes differ when the date edit has an input mask, so typedDate builds them to suit.
    const bool masked = !view->FromDateEdit->editMask().isEmpty();
    QVERIFY(clicks::typeInto(view->FromDateEdit, typedDate(QDate(2008, 8, 1), masked)));
    clicks::tab();
    QVERIFY(clicks::typeInto(view->ThruDateEdit, typedDate(QDate(2008, 11, 30), masked)));
    clicks::tab();
    const QStringList august = totals(*view);
    // Shows the text of the last message, if any, so that an unexpected message box fails the case
    // with its wording.
    QCOMPARE(messages.count() ? messages.last().text : QString(), QString());
    QCOMPARE(august, regional(QStringList{"2,600", "2,873", "2,080"}));
    othersWriteDecemberTime();

    // Typing 1 December into From while Thru still holds 30 November gives an empty billed range.
    // The rebuild on tab must still pick up the other user's unbilled 100.
    QVERIFY(clicks::typeInto(view->FromDateEdit, typedDate(QDate(2008, 12, 1), masked)));
    clicks::tab();
    QCOMPARE(clicks::focused(), view->ThruDateEdit);
    QCOMPARE(view->FromDate(), QDate(2008, 12, 1));
    const QStringList fromPastThru = totals(*view);
    // Typed into the Thru edit, which has focus after the tab, as checked above.
    clicks::typeKeys(typedDate(QDate(2008, 12, 31), masked));
    clicks::tab();
    const QStringList december = totals(*view);
    m_kv->KVAcctDatabase.db().exec("DELETE FROM TimeLog WHERE LogDate = '2008-12-10' AND AmtBilled = 1000000");
    QCOMPARE(fromPastThru, regional(QStringList{"2,700", "0", "2,080"}));
    QCOMPARE(view->ThruDate(), QDate(2008, 12, 31));
    // Billed time for December alone: 4,544 - 2,873 = 1,671, which includes the other user's 100.
    QCOMPARE(december, regional(QStringList{"2,700", "1,671", "2,080"}));
}

void TestHomeViewForms::refreshShowsWhatOthersWrote_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QStringList>("cells");
    // Unbilled 100, no billed time and a settled item. Whole units leave the billed cell blank but
    // show 0 for A/R. The currency form formats zero in both.
    QTest::newRow("whole units") << false << QStringList{"100", "", "0"};
    const QString base = m_kv->BaseCurrencySymbol;
    QTest::newRow("base currency template")
        << true
        << QStringList{FormatAmount(base, Money::fromUnits(100)), FormatAmount(base, Money()),
                       FormatAmount(base, Money())};
}

// A client, its unbilled time and a settled open item written through
// another connection show after "Refresh"; the settled balance reads 0.
void TestHomeViewForms::refreshShowsWhatOthersWrote()
{
    QFETCH(bool, multi);
    QFETCH(QStringList, cells);
    // The form the main window opens for such a company, which shows it
    // in the shape its settings give.
    const MultiCurrency company(*m_kv, multi);
    std::unique_ptr<TClientHomeView> view;
    if (multi)
        view = std::make_unique<TClientHomeViewWithCurrencyForm>(*m_kv);
    else
        view = std::make_unique<TClientHomeViewForm>(*m_kv);
    QCOMPARE(view->ShowsCurrencies(), multi);
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    activate(view.get());
    const int rows = view->RowCount();
    {
        auto other = testengine::openDatabase(m_kv->KVAcctDatabase.db().fileName());
        other->exec("INSERT INTO Clients (ID, CltName, Active) VALUES (901, 'Zeta Settled Co', 1)");
        other->exec("INSERT INTO TimeLog (EmpId, CltId, JobId, LogDate, AmtBilled, Billed, BillingCurrencyId, "
                    "BillingExchangeRate) VALUES (1, 901, 0, '2031-03-05', 1000000, 0, 1, 1.0)");
        other->exec("INSERT INTO ArOpen (CltId, TransDate, TypeTrans, DocNo, Amt, Balance, CurrencyId, "
                    "ExchangeRate) VALUES (901, '2031-03-05', 1, '009998', 500000, 0, 1, 1.0)");
    }
    // The result is kept and checked only after the rows are deleted, so a failed click leaves
    // nothing behind.
    const bool clicked = clicks::clickAnchor(view->AdvPanel1, "refresh");
    db::Database &db = m_kv->KVAcctDatabase.db();
    db.exec("DELETE FROM TimeLog WHERE CltId = 901");
    db.exec("DELETE FROM ArOpen WHERE CltId = 901");
    db.exec("DELETE FROM Clients WHERE ID = 901");
    QVERIFY(clicked);
    QCOMPARE(view->RowCount(), rows + 1);
    // The new client sorts last by name, so it sits just before the total row.
    const int z = view->RowCount() - 2; // last by name, before the total
    QCOMPARE(view->CellText(z, 0), QString("Zeta Settled Co"));
    QCOMPARE((QStringList{view->CellText(z, 1), view->CellText(z, 2), view->CellText(z, 3)}), cells);
}

QTEST_MAIN(TestHomeViewForms)
#include "tst_homeviewforms.moc"
