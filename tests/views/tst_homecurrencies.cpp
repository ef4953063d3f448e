#include "SampleCompany.h"
#include "Clicks.h"
#include "CurrencySteps.h"
#include "ExpectedDialog.h"
#include "RegionTyping.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/forms/EditCurrencyForm.h"
#include "shell/MenuForm.h"
#include "time/forms/EnterExpensesForm.h"
#include "time/forms/EnterTimeLogsForm.h"
#include "views/forms/ClientHomeViewForm.h"
#include "views/forms/ClientHomeViewWithCurrencyForm.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/forms/ScreenRegistry.h"

namespace {

QDate day(int d)
{
    return QDate(2031, 3, d);
}

Record rec(std::initializer_list<std::pair<const char *, QVariant>> fields)
{
    Record r;
    for (const auto &[name, value] : fields)
        r.setValue(QString::fromLatin1(name), value);
    return r;
}

// The sample company with work of March 2031 of employee 900 and vendor
// 900 for Harbor Lumber (client 1) in the local currency, and a single
// currency until the test switches it. The Town of Easton (client 6) has no
// work of its own in the sample: the test gives it Canadian dollars and
// work in them.
struct Fixture
{
    static constexpr int Easton = 6;
    TestEnv env;
    TKVAcctDM kv;
    int harborLog = 0; // an unbilled time log in the local currency
    int cadLog = 0;    // an unbilled time log in Canadian dollars, once there

    Fixture()
    {
        installFirstCompany(kv, true);
        kv.ExpensesSettings.FromDate = kv.VenExpensesSettings.FromDate = day(1);
        kv.ExpensesSettings.ThruDate = kv.VenExpensesSettings.ThruDate = day(31);
        kv.TimeLogSettings.FromDate = day(1);
        kv.TimeLogSettings.ThruDate = day(31);
        kv.TimeLogSettings.SortBy = 1; // client, date
        db().insert("Employee", rec({{"ID", 900}, {"EmpName", "Zed Able"}, {"Initials", "ZA"}, {"Active", true}}));
        db().insert("Vendors", rec({{"ID", 900}, {"VenName", "Paper Mill"}, {"Active", true}}));
        harborLog = timeLog(5, 1, kv.BaseCurrencyId, 1.0, 333300, false, "Yard count");
        for (const auto &[table, party] : {std::pair{"Expenses", "EmpId"}, std::pair{"VenExps", "VenId"}})
            expense(table, party, 8, 1, kv.BaseCurrencyId, 1.0, 120000, false, "Pallets");
    }
    db::Database &db() { return kv.KVAcctDatabase.db(); }
    QString clientName(int id) { return db().scalar("SELECT CltName FROM Clients WHERE ID = ?", {id}).toString(); }

    // Amounts in ten-thousandths.
    int timeLog(int d, int cltId, int currency, double rate, qint64 amount, bool billed, const QString &descr)
    {
        return int(db().insert("TimeLog", rec({{"EmpId", 900}, {"CltId", cltId}, {"JobId", 0}, {"TaskId", 0},
                                               {"LogDate", day(d).toString(Qt::ISODate)}, {"Descr", descr},
                                               {"NoHoursBilled", 1.5}, {"RateBilled", amount / 15000.0},
                                               {"AmtBilled", amount}, {"NonHourly", false}, {"Billed", billed},
                                               {"BillingCurrencyId", currency}, {"BillingExchangeRate", rate},
                                {"PaymentCurrencyId", currency}})));
    }
    void expense(const char *table, const char *party, int d, int cltId, int currency, double rate, qint64 amount,
                 bool billed, const QString &descr)
    {
        db().insert(table, rec({{party, 900}, {"CltId", cltId}, {"JobId", 0}, {"ExpDate", day(d).toString(Qt::ISODate)},
                                {"Descr", descr}, {"BillingAmt", amount}, {"AmtBilled", amount}, {"Billed", billed},
                                {"BillingCurrencyId", currency}, {"BillingExchangeRate", rate},
                                {"PaymentCurrencyId", currency}}));
    }

    // The Town of Easton's work in its currency at 0.7843, written by
    // another program: 123.45 unbilled and 250.00 billed time, an unbilled
    // and a billed expense and purchase, an open item of 5,000.00.
    void writeEastonWork(int cad)
    {
        cadLog = timeLog(3, Easton, cad, 0.7843, 1234500, false, "Road survey");
        timeLog(4, Easton, cad, 0.7843, 2500000, true, "Road plan");
        for (const auto &[table, party] : {std::pair{"Expenses", "EmpId"}, std::pair{"VenExps", "VenId"}}) {
            expense(table, party, 6, Easton, cad, 0.7843, 401500, false, "Core samples");
            expense(table, party, 7, Easton, cad, 0.7843, 99900, true, "Hauling");
        }
        db().exec("INSERT INTO ArOpen (CltId, TransDate, TypeTrans, DocNo, Amt, Balance, CurrencyId, ExchangeRate) "
                  "VALUES (?, '2031-03-09', 1, 9301, 50000000, 50000000, ?, 0.7843)",
                  {Easton, cad});
    }
    void removeEastonWork()
    {
        for (const char *table : {"TimeLog", "Expenses", "VenExps", "ArOpen"})
            db().exec(QStringLiteral("DELETE FROM %1 WHERE CltId = ?").arg(QLatin1String(table)), {Easton});
        cadLog = 0;
    }
};

using currencysteps::editCurrency;

// What a view shows a person, line by line: its links, its column titles
// and each row's cells (the columns shown), and for the home view its
// shape.
QStringList shown(QLabel *links, const QTableView &grid, int rows, const std::function<QString(int, int)> &cell,
                  int firstRow)
{
    QStringList out{QStringLiteral("links: ") + clicks::anchors(links).join(QLatin1Char(' '))};
    QStringList titles;
    const QAbstractItemModel &m = *grid.model();
    for (int c = 0; c < m.columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            titles << m.headerData(c, Qt::Horizontal).toString();
    out << QStringLiteral("titles: ") + titles.join(QLatin1Char('|'));
    for (int r = firstRow; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            if (!grid.isColumnHidden(c))
                cells << cell(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList shown(const TItemListView &v)
{
    return shown(v.AdvPanel1, *v.DataGrid, v.RowCount(), [&v](int r, int c) { return v.CellText(r, c); }, 1);
}

QStringList shown(const TClientHomeView &v)
{
    QStringList out = shown(v.AdvPanel1, *v.DataGrid, v.RowCount(), [&v](int r, int c) { return v.CellText(r, c); }, 0);
    out.prepend(QStringLiteral("shape: %1 rows of %2 px")
                    .arg(v.ShowsCurrencies() ? "multi-currency" : "single currency")
                    .arg(v.DataGrid->verticalHeader()->defaultSectionSize()));
    return out;
}

// Stops the test at the first step whose views did not follow.
#define FOLLOWED(step)                                                                                                 \
    do {                                                                                                               \
        follows(step);                                                                                                 \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

// The home view on the March days, as the person set it.
void showMarch(TClientHomeView &v)
{
    v.FromDateEdit->setDate(day(1));
    v.ThruDateEdit->setDate(day(31));
    QVERIFY(clicks::clickAnchor(v.AdvPanel1, "refresh"));
}

int rowOfLog(const TItemListView &v, int id)
{
    for (int r = 1; r < v.RowCount(); ++r)
        if (v.RowKind(r) == 1 && v.RowId(r) == id)
            return r;
    return -1;
}

int rowOfClient(const TClientHomeView &v, const QString &name)
{
    for (int r = 1; r < v.RowCount(); ++r)
        if (v.CellText(r, 0) == name)
            return r;
    return -1;
}

} // namespace

// The views open while the company's currencies change follow each change
// at once: each shows what one opened after it shows, on the dates and the
// row the person had, and reads its rows again only where the figures read
// would come out otherwise.
class TestHomeCurrencies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void openViewsFollowTheCurrencies();
    void menuBringsTheHomeViewThatFollowed();
    void aChangeDuringAReadIsFollowedAfterIt();
};

void TestHomeCurrencies::initTestCase()
{
    korvel::initCoreResources();
    registerProgramScreens();
}

void TestHomeCurrencies::openViewsFollowTheCurrencies()
{
    Fixture f;
    QVERIFY(!f.kv.MultiCurrencyFlag);
    const QString easton = f.clientName(Fixture::Easton);
    ui::ScriptedMessages messages;

    TClientHomeViewForm home(f.kv);
    home.setAttribute(Qt::WA_DeleteOnClose, false);
    home.resize(700, 500);
    home.show();
    showMarch(home);
    TEnterTimeLogsWithCurrencyForm logs(f.kv);
    logs.setAttribute(Qt::WA_DeleteOnClose, false);
    logs.resize(1000, 600);
    logs.show();
    TEnterExpensesForm expenses(f.kv);
    expenses.setAttribute(Qt::WA_DeleteOnClose, false);
    expenses.show();
    TEnterVendorExpensesForm purchases(f.kv);
    purchases.setAttribute(Qt::WA_DeleteOnClose, false);
    purchases.show();
    QVERIFY(QTest::qWaitForWindowExposed(&purchases));

    // The person's place: the Town of Easton in the home view, a log in the
    // Time Logs view. Refreshing a view selects its first or last row.
    int logId = f.harborLog;
    const auto putPlaces = [&] {
        home.DataGrid->selectRow(rowOfClient(home, easton));
        logs.SelectRow(rowOfLog(logs, logId));
    };
    const auto refreshAll = [&] {
        for (QLabel *links : {home.AdvPanel1, logs.AdvPanel1, expenses.AdvPanel1, purchases.AdvPanel1})
            QVERIFY(clicks::clickAnchor(links, "refresh"));
        putPlaces();
    };
    putPlaces();
    QVERIFY(rowOfClient(home, easton) > 0 && rowOfLog(logs, logId) > 0);

    const QStringList first[] = {shown(home), shown(logs), shown(expenses), shown(purchases)};
    // Its 431.25 of the sample and 33.33 of the fixture, in whole units.
    QCOMPARE(home.CellText(rowOfClient(home, "Harbor Lumber & Supply"), 1), regional("465"));

    // As the views a person opens now show the company.
    const auto freshHome = [&] {
        std::unique_ptr<TClientHomeView> v;
        if (f.kv.MultiCurrencyFlag)
            v = std::make_unique<TClientHomeViewWithCurrencyForm>(f.kv);
        else
            v = std::make_unique<TClientHomeViewForm>(f.kv);
        v->setAttribute(Qt::WA_DeleteOnClose, false);
        v->resize(home.size());
        v->show();
        showMarch(*v);
        return shown(*v);
    };
    const auto fresh = [&](auto *kind) {
        using View = std::remove_pointer_t<decltype(kind)>;
        View v(f.kv);
        v.setAttribute(Qt::WA_DeleteOnClose, false);
        v.show();
        return shown(v);
    };
    const auto follows = [&](const char *step) {
        // The notice comes on the next turn of the event loop.
        QTest::qWait(20);
        QCOMPARE(shown(home), freshHome());
        QCOMPARE(shown(logs), fresh(static_cast<TEnterTimeLogsWithCurrencyForm *>(nullptr)));
        QCOMPARE(shown(expenses), fresh(static_cast<TEnterExpensesForm *>(nullptr)));
        QCOMPARE(shown(purchases), fresh(static_cast<TEnterVendorExpensesForm *>(nullptr)));
        // Where the person was, on the dates they had.
        QVERIFY2(home.DataGrid->currentIndex().row() == rowOfClient(home, easton), step);
        QVERIFY2(logs.RowId(logs.SelectedRow()) == logId, step);
        for (const TItemListView *v : {static_cast<const TItemListView *>(&logs), static_cast<const TItemListView *>(&expenses)})
            QVERIFY2(v->FromDateEdit->date() == day(1) && v->ThruDateEdit->date() == day(31), step);
        QVERIFY2(home.FromDate() == day(1) && home.ThruDate() == day(31), step);
        QVERIFY2(messages.count() == 0, step);
    };
    int reads = logs.ReadCount();

    QVERIFY(currencysteps::switchMultiCurrency(f.kv));
    QTRY_VERIFY(home.ShowsCurrencies());
    FOLLOWED("multiple currencies on");
    // The logs' figures are made as they are read: read again, once.
    QCOMPARE(logs.ReadCount(), reads + 1);
    reads = logs.ReadCount();

    // A currency added, and a client given it, convert nothing anew: the
    // rows are not read again.
    const QStringList beforeDollars = shown(logs);
    const int cad = currencysteps::addCurrency(f.kv, "Canadian Dollars", "CAD", "0.7843");
    QVERIFY(cad > 0);
    FOLLOWED("a currency added");
    QVERIFY(currencysteps::giveClientCurrency(f.kv, Fixture::Easton, easton, "Canadian Dollars"));
    FOLLOWED("a client given it");
    QCOMPARE(shown(logs), beforeDollars);
    QCOMPARE(logs.ReadCount(), reads);

    // Its work, written meanwhile by another program, is shown at Refresh:
    // 123.45 CAD at today's 0.7843 is 96.82, the open item at its own rate
    // 3,921.50.
    f.writeEastonWork(cad);
    logId = f.cadLog;
    refreshAll();
    FOLLOWED("the work refreshed");
    const QString base = f.kv.BaseCurrencySymbol;
    QCOMPARE(home.CellText(rowOfClient(home, easton), 1), FormatAmount(base, Money::fromRaw(968200)));
    QCOMPARE(home.CellText(rowOfClient(home, easton), 3), FormatAmount(base, Money::fromRaw(39215000)));
    QCOMPARE(logs.CellText(rowOfLog(logs, f.cadLog), logs.AmountCol()), FormatAmount(base, Money::fromRaw(968200)));
    reads = logs.ReadCount();
    const int expenseReads = expenses.ReadCount(), purchaseReads = purchases.ReadCount();

    // The local currency's template: every amount written anew, nothing read.
    const QString localTemplate = f.kv.BaseCurrencySymbol;
    const auto typeTemplate = [](const QString &text) {
        return [text](TEditCurrencyForm &c) {
            clicks::typeInto(c.CurrencySymbolEdit, text);
            if (text.isEmpty())
                QTest::keyClick(c.CurrencySymbolEdit, Qt::Key_Delete);
        };
    };
    QVERIFY(editCurrency(f.kv, f.kv.BaseCurrencyId, typeTemplate("% Loc")));
    QTRY_COMPARE(f.kv.BaseCurrencySymbol, QString("% Loc"));
    FOLLOWED("the local template");
    QCOMPARE(logs.CellText(rowOfLog(logs, f.cadLog), logs.AmountCol()), regional("96.82") + " Loc");
    QCOMPARE(logs.ReadCount(), reads);

    // Canadian dollars now at 0.8127: the unbilled time 100.33, the billed
    // time and the open item at the rates stored with them. The logs are
    // read again, the expenses converted again from what they hold.
    QVERIFY(editCurrency(f.kv, cad, [](TEditCurrencyForm &c) { clicks::typeInto(c.ExchangeRateEdit, regional("0.8127")); }));
    FOLLOWED("a rate changed");
    QCOMPARE(logs.CellText(rowOfLog(logs, f.cadLog), logs.AmountCol()), regional("100.33") + " Loc");
    QCOMPARE(home.CellText(rowOfClient(home, easton), 1), regional("100.33") + " Loc");
    QCOMPARE(home.CellText(rowOfClient(home, easton), 3), regional("3,921.50") + " Loc");
    QCOMPARE(logs.ReadCount(), reads + 1);
    QCOMPARE(expenses.ReadCount(), expenseReads);
    QCOMPARE(purchases.ReadCount(), purchaseReads);

    QVERIFY(editCurrency(f.kv, f.kv.BaseCurrencyId, typeTemplate(localTemplate)));
    QTRY_COMPARE(f.kv.BaseCurrencySymbol, localTemplate);
    FOLLOWED("the template as it was");
    QCOMPARE(logs.ReadCount(), reads + 1);

    // The work gone again, a single currency again: each shows exactly what
    // it showed first.
    f.removeEastonWork();
    logId = f.harborLog;
    refreshAll();
    QVERIFY(currencysteps::switchMultiCurrency(f.kv));
    QTRY_VERIFY(!home.ShowsCurrencies());
    FOLLOWED("multiple currencies off");
    QCOMPARE(shown(home), first[0]);
    QCOMPARE(shown(logs), first[1]);
    QCOMPARE(shown(expenses), first[2]);
    QCOMPARE(shown(purchases), first[3]);
}

// The home view docked before multiple currencies were switched on has
// followed them: the menu's Client Home View brings that one to the front
// instead of docking a second one beside it, and again once they are off.
void TestHomeCurrencies::menuBringsTheHomeViewThatFollowed()
{
    Fixture f;
    ui::ScriptedMessages messages;
    f.kv.GettingStarted = false;
    f.kv.DefaultView = 3;
    f.kv.MainFormSettings.Top = -1000;
    TMenuForm menu(f.kv);
    menu.FormActivate();
    menu.show();
    QVERIFY(clicks::activate(&menu));
    const auto homeViews = [] {
        int n = 0;
        for (QWidget *form : ui::openForms())
            n += ui::formClassName(form).startsWith(QLatin1String("TClientHomeView"));
        return n;
    };
    menu.menuCommand("Client Home View")->trigger();
    QPointer<QWidget> home = FindFormByClassName("TClientHomeViewForm");
    QVERIFY(home);
    QCOMPARE(homeViews(), 1);

    for (bool multi : {true, false}) {
        QVERIFY(currencysteps::switchMultiCurrency(f.kv));
        QTRY_COMPARE(static_cast<TClientHomeView *>(home.data())->ShowsCurrencies(), multi);
        QVERIFY(clicks::activate(&menu));
        menu.menuCommand("Client Home View")->trigger();
        QCOMPARE(homeViews(), 1);
        QVERIFY(home);
        QVERIFY(home->isVisible());
        QCOMPARE(QApplication::focusWidget(), home->findChild<QWidget *>("FromDateEdit"));
    }
    QCOMPARE(messages.count(), 0);
    home->close();
}

// Another program switches multiple currencies on while the Time Logs view
// reads its rows (the read turns the event loop as it goes): the rows read
// are converted as the read began, every one of them, and the view reads
// again once it is done.
void TestHomeCurrencies::aChangeDuringAReadIsFollowedAfterIt()
{
    Fixture f;
    ui::ScriptedMessages messages;
    const int base = f.kv.BaseCurrencyId;
    f.db().exec("UPDATE Currency SET CurrencySymbol = '% Loc' WHERE ID = ?", {base});
    f.kv.NoteCurrenciesChanged();
    QTest::qWait(20);
    f.db().exec("INSERT INTO TimeLog (EmpId, CltId, JobId, TaskId, LogDate, Descr, NoHoursBilled, RateBilled, "
                "AmtBilled, NonHourly, Billed, BillingCurrencyId, BillingExchangeRate, PaymentCurrencyId) "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                "SELECT 900, 1, 0, 0, '2031-03-05', 'Count', 1.5, 80, 1200000 + (i % 37) * 10000, 0, 0, ?, 1.0, ? "
                "FROM n",
                {base, base});
    TEnterTimeLogsWithCurrencyForm logs(f.kv);
    logs.setAttribute(Qt::WA_DeleteOnClose, false);
    logs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&logs));
    const int reads = logs.ReadCount();
    const int last = logs.RowCount() - 4; // the last log, before its group's total and the final totals
    QCOMPARE(logs.RowKind(last), 1);
    QVERIFY(!logs.CellText(1, logs.AmountCol()).endsWith("Loc"));

    // At the read's first turn of the event loop (the Refresh link's read,
    // run here at once: a click would turn the loop before it).
    QTimer::singleShot(0, this, [&] {
        QVERIFY(logs.ReadCount() == reads + 1);
        f.db().exec("UPDATE Defaults SET MultiCurrencyFlag = 1");
        f.kv.NoteCurrenciesChanged();
    });
    logs.RefreshTimeLogs();
    QTRY_COMPARE(logs.ReadCount(), reads + 2);
    QVERIFY(f.kv.MultiCurrencyFlag);
    for (int row : {1, last, logs.RowCount() - 1})
        QVERIFY2(logs.CellText(row, logs.AmountCol()).endsWith(" Loc"), qPrintable(logs.CellText(row, logs.AmountCol())));
    QTest::qWait(50);
    QCOMPARE(logs.ReadCount(), reads + 2);
    QCOMPARE(messages.count(), 0);
}

QTEST_MAIN(TestHomeCurrencies)
#include "tst_homecurrencies.moc"
