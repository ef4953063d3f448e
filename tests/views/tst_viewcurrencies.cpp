#include "Clicks.h"
#include "CurrencySteps.h"
#include "ExpectedDialog.h"
#include "ProgramScreens.h"
#include "RegionTyping.h"
#include "TestEngine.h"
#include "app/KVAcctDM.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/db/Database.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/forms/EditCurrencyForm.h"
#include "views/forms/EmployeeDayRecapViewForm.h"
#include "views/forms/NewViewEmployeeRecapForm.h"
#include "views/forms/ViewBillingsForm.h"
#include "views/forms/ViewClientRecapForm.h"
#include "views/forms/ViewReads.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// Open views follow a change of the company's currencies at once, as if
// opened after it: the Billings views, the client and employee recaps and
// the employee's daily recap, each left open while the currencies change
// through their own screens.
class TestViewCurrencies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_program.reset(); }
    void openViewsFollowTheCurrencies();
    void aNoticeDuringAReadIsFollowedAfterIt();

private:
    std::unique_ptr<SampleProgram> m_program;
};

namespace {

// What a view shows a person: its links, its column titles (the heading
// rows of the recaps), every cell, the note under the grid, and the row
// selected (by its names; the daily recap's by its place, its rows being
// every day of every employee).
struct Shown
{
    QStringList links;
    QStringList titles;
    QStringList cells;
    QString note;
    QString selected;
    // What a view opened now shows as well (a new one has no row selected).
    bool sameContent(const Shown &o) const
    {
        return links == o.links && titles == o.titles && cells == o.cells && note == o.note;
    }
    QString text() const
    {
        return QStringLiteral("links %1\ntitles %2\nnote %3\nselected %4\n%5")
            .arg(links.join(' '), titles.join(" | "), note, selected, cells.join('\n'));
    }
};

Shown shownBy(const TViewBillingsForm &w)
{
    Shown s;
    s.links = clicks::anchors(w.AdvPanel1);
    const QAbstractItemModel *m = w.DataGrid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        s.titles << m->headerData(c, Qt::Horizontal).toString();
    for (int r = 1; r < w.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c)
            row << w.CellText(r, c);
        s.cells << row.join('|');
    }
    if (w.SelectedRow() > 0) {
        QStringList names;
        for (int c = 0; c + 1 < m->columnCount(); ++c)
            names << w.CellText(w.SelectedRow(), c);
        s.selected = names.join('|');
    }
    return s;
}

Shown shownBy(const TRecapView &w)
{
    Shown s;
    s.links = clicks::anchors(w.AdvPanel1);
    for (int r = 0; r < w.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < 7; ++c)
            row << w.CellText(r, c);
        (r < 2 ? s.titles : s.cells) << row.join('|');
    }
    s.note = w.CurrencyLbl->isHidden() ? QString() : w.CurrencyLbl->text();
    if (w.DataGrid->currentIndex().isValid())
        s.selected = w.CellText(w.DataGrid->currentIndex().row(), 0);
    return s;
}

Shown shownBy(const TEmployeeDayRecapViewForm &w)
{
    Shown s;
    s.links = clicks::anchors(w.AdvPanel1);
    const QTableWidget &g = *w.DataGrid;
    for (int r = 0; r < g.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g.columnCount(); ++c)
            row << (g.item(r, c) ? g.item(r, c)->text() : QString());
        (r == 0 ? s.titles : s.cells) << row.join('|');
    }
    if (g.currentIndex().isValid())
        s.selected = QString::number(g.currentRow());
    return s;
}

// A view opened from its menu item, its dates typed and left as a person
// types them.
template<class T>
std::unique_ptr<T> openView(const char *screen, QDate from, QDate thru)
{
    std::unique_ptr<T> w(qobject_cast<T *>(ScreenRegistry::instance().create(QString::fromLatin1(screen))));
    if (!w)
        return w;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()) || !clicks::activate(w.get()))
        return nullptr;
    for (const auto &[edit, date] : {std::pair{w->FromDateEdit, from}, std::pair{w->ThruDateEdit, thru}}) {
        if (!clicks::typeInto(edit, typedDate(date, !edit->editMask().isEmpty())))
            return nullptr;
        clicks::tab();
        if (edit->date() != date)
            return nullptr;
    }
    return w;
}

// What the view shows when opened now.
template<class T>
Shown shownAnew(const char *screen, QDate from, QDate thru)
{
    const std::unique_ptr<T> w = openView<T>(screen, from, thru);
    Shown s;
    if (w)
        s = shownBy(*w);
    else
        s.links << QStringLiteral("%1 did not open").arg(QString::fromLatin1(screen));
    return s;
}

using currencysteps::changeRate;

} // namespace

void TestViewCurrencies::initTestCase()
{
    KORVEL_SKIP_WITHOUT_TEST_SERVER();
    m_program = std::make_unique<SampleProgram>(false);
}

void TestViewCurrencies::openViewsFollowTheCurrencies()
{
    TKVAcctDM &kv = *m_program->kv;
    // Asked for at each use: Edit Company's OK (the switch below) opens the
    // company again, on a new connection.
    const auto db = [&kv]() -> db::Database & { return kv.KVAcctDatabase.db(); };
    ui::ScriptedMessages messages;
    QVERIFY(!kv.MultiCurrencyFlag);
    int notices = 0;
    const QDate aug(2008, 8, 1), dec(2008, 12, 1), end(2008, 12, 31);

    // The views as a person leaves them: their dates, a row selected.
    auto byClient = openView<TViewBillingsForm>("TViewClientBillingsForm", aug, end);
    auto byEmployee = openView<TViewBillingsForm>("TViewEmployeeClientBillingsForm", aug, end);
    auto clients = openView<TRecapView>("TViewClientRecapForm", aug, end);
    auto employees = openView<TRecapView>("TNewViewEmployeeRecapForm", aug, end);
    auto days = openView<TEmployeeDayRecapViewForm>("TEmployeeDayRecapViewForm", dec, end);
    QVERIFY(byClient && byEmployee && clients && employees && days);
    QVERIFY(clicks::clickCell(byClient->DataGrid, 1, 0));
    QVERIFY(clicks::clickCell(byEmployee->DataGrid, 2, 1));
    QVERIFY(clicks::clickCell(clients->DataGrid, 3, 0));
    QVERIFY(clicks::clickCell(employees->DataGrid, 2, 0));
    QVERIFY(clicks::clickCell(days->DataGrid, 5, 1));
    // Counted after the views' own connections: each has followed when it is.
    QObject counter;
    connect(&kv, &TKVAcctDM::CurrenciesChanged, &counter, [&] { ++notices; });

    const auto all = [&] {
        return QList<Shown>{shownBy(*byClient), shownBy(*byEmployee), shownBy(*clients), shownBy(*employees),
                            shownBy(*days)};
    };
    // As the same views opened now show the company, and the rows selected
    // as they were.
    const auto likeNew = [&](const QList<Shown> &before) {
        const QList<Shown> now = all();
        const QList<Shown> fresh{shownAnew<TViewBillingsForm>("TViewClientBillingsForm", aug, end),
                                 shownAnew<TViewBillingsForm>("TViewEmployeeClientBillingsForm", aug, end),
                                 shownAnew<TRecapView>("TViewClientRecapForm", aug, end),
                                 shownAnew<TRecapView>("TNewViewEmployeeRecapForm", aug, end),
                                 shownAnew<TEmployeeDayRecapViewForm>("TEmployeeDayRecapViewForm", dec, end)};
        for (int i = 0; i < now.size(); ++i) {
            if (!now[i].sameContent(fresh[i]))
                return QStringLiteral("view %1 shows\n%2\nwhere one opened now shows\n%3")
                    .arg(i)
                    .arg(now[i].text(), fresh[i].text());
            if (now[i].selected != before[i].selected)
                return QStringLiteral("view %1 has row %2 selected, not %3").arg(i).arg(now[i].selected,
                                                                                       before[i].selected);
        }
        return QString();
    };
    const QList<Shown> first = all();
    for (const Shown &s : first)
        QVERIFY(!s.selected.isEmpty());
    QCOMPARE(first[1].selected, QString("|Harbor Lumber & Supply"));
    QCOMPARE(first[2].note, QString());
    QVERIFY(first[2].titles.at(1).startsWith("|Today|Month|Period|Today|"));

    // Several currencies: the recaps mark their billings as local.
    int seen = notices;
    QVERIFY(currencysteps::switchMultiCurrency(kv));
    QTRY_VERIFY(notices > seen);
    QCOMPARE(likeNew(first), QString());
    const QList<Shown> multi = all();
    QVERIFY(multi[2].note.startsWith("** Denotes Local Currency ("));
    QCOMPARE(multi[3].titles.at(1), QString("|Today|Month|Period|Today**|Month**|Period**"));

    // Canadian dollars at a rate that rounds, and a client billed in them:
    // an invoice of 400.00 and work of 123.45 billed and 200.00 unbilled.
    seen = notices;
    const int cad = currencysteps::addCurrency(kv, "Canadian Dollars", "CAD", "0.7843");
    QVERIFY(cad > 1);
    QTRY_VERIFY(notices > seen);
    const QVariantList work{
        db().insert("TimeLog", [&] {
            Record r;
            for (const auto &[f, v] : QList<std::pair<QString, QVariant>>{
                     {"EmpId", 1}, {"CltId", 3}, {"JobId", 0}, {"TaskId", 1}, {"LogDate", QDate(2008, 12, 10)},
                     {"NoHours", 1.5}, {"NoHoursBilled", 1.5}, {"AmtBilled", 1234500}, {"BillingAmt", 1234500},
                     {"Billed", true}, {"BillingCurrencyId", cad}, {"BillingExchangeRate", 0.7843}})
                r.setValue(f, v);
            return r;
        }()),
        db().insert("TimeLog", [&] {
            Record r;
            for (const auto &[f, v] : QList<std::pair<QString, QVariant>>{
                     {"EmpId", 2}, {"CltId", 3}, {"JobId", 0}, {"TaskId", 1}, {"LogDate", QDate(2008, 12, 11)},
                     {"NoHours", 2.0}, {"NoHoursBilled", 2.0}, {"AmtBilled", 2000000}, {"BillingAmt", 2000000},
                     {"Billed", false}, {"BillingCurrencyId", cad}, {"BillingExchangeRate", 0.7843}})
                r.setValue(f, v);
            return r;
        }())};
    db().exec("INSERT INTO Invoices (InvNo, InvDate, CltId, JobId, TypeInvoice, TimeLogAmt, ExpensesAmt, InvAmt, TaxAmt, "
            "DepositAmt, Balance, Voided, CurrencyId, ExchangeRate) VALUES (5011, '2008-12-30', 3, 0, 1, 4000000, 0, "
            "4000000, 0, 0, 4000000, 0, ?, 0.7843)",
            {cad});
    seen = notices;
    QVERIFY(currencysteps::giveClientCurrency(kv, 3, "Granite Ridge Stone Co.", "Canadian Dollars"));
    QTRY_VERIFY(notices > seen);
    QCOMPARE(likeNew(first), QString());
    // Its invoice counts as 313.72 in the local currency, its billed work as
    // 96.82 (123.45 at 0.7843).
    QVERIFY2(shownBy(*byClient).cells.contains("Granite Ridge Stone Co.|" + regional("313.72")),
             qPrintable(shownBy(*byClient).text()));
    QVERIFY2(shownBy(*byEmployee).cells.contains("|Granite Ridge Stone Co.|" + regional("96.82")),
             qPrintable(shownBy(*byEmployee).text()));
    const QList<Shown> withCad = all();
    // A row came in above the one selected: the selection stays on its names.
    QCOMPARE(withCad[1].selected, QString("|Harbor Lumber & Supply"));
    for (int i = 0; i < withCad.size(); ++i)
        QVERIFY2(withCad[i].cells != multi[i].cells, qPrintable(QString::number(i)));

    // The rate changed: the unbilled work counts at the new one in the
    // recaps; billed work keeps the rate it was billed at.
    seen = notices;
    QVERIFY(changeRate(kv, cad, "0.8125"));
    QTRY_VERIFY(notices > seen);
    QCOMPARE(likeNew(first), QString());
    QCOMPARE(shownBy(*byEmployee).cells, withCad[1].cells);
    QVERIFY(shownBy(*clients).cells != withCad[2].cells);

    // One currency again, the client's work gone: every view shows what it
    // showed first, the same row selected.
    db().exec("DELETE FROM Invoices WHERE InvNo = 5011");
    for (const QVariant &id : work)
        db().exec("DELETE FROM TimeLog WHERE ID = ?", {id});
    seen = notices;
    QVERIFY(currencysteps::switchMultiCurrency(kv));
    QVERIFY(!kv.MultiCurrencyFlag);
    QTRY_VERIFY(notices > seen);
    const QList<Shown> last = all();
    for (int i = 0; i < last.size(); ++i) {
        QVERIFY2(last[i].sameContent(first[i]), qPrintable(last[i].text() + "\n--- first:\n" + first[i].text()));
        QCOMPARE(last[i].selected, first[i].selected);
    }
    QCOMPARE(likeNew(first), QString());
    QCOMPARE(messages.count(), 0);
}

// A notice that comes while a view reads (its breaths let the event loop
// run) is followed once the read has ended, never in its middle.
void TestViewCurrencies::aNoticeDuringAReadIsFollowedAfterIt()
{
    TKVAcctDM &kv = *m_program->kv;
    QTableView grid;
    int reads = 0;
    bool inRead = false, nested = false;
    TViewReads viewReads(kv, [&] {
        nested = nested || inRead;
        ++reads;
    }, nullptr);
    viewReads.followCurrencies(&grid, {0});
    {
        TViewReads::Reading reading(viewReads);
        inRead = true;
        emit kv.CurrenciesChanged();
        QCOMPARE(reads, 0);
        inRead = false;
    }
    QTRY_COMPARE(reads, 1);
    QTest::qWait(20);
    QCOMPARE(reads, 1);
    QVERIFY(!nested);
    // Outside a read: at once.
    emit kv.CurrenciesChanged();
    QCOMPARE(reads, 2);
}

QTEST_MAIN(TestViewCurrencies)
#include "tst_viewcurrencies.moc"
