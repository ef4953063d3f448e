#include "SampleCompany.h"
#include "Clicks.h"
#include "CurrencySteps.h"
#include "ExpectedDialog.h"
#include "RegionTyping.h"
#include "ScreenCheck.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "billing/ArContext.h"
#include "billing/forms/PrintArDetailAgingForm.h"
#include "billing/forms/ViewArSummaryAgingForm.h"
#include "billing/forms/ViewClientArActyForm.h"
#include "billing/forms/ViewClientArForm.h"
#include "billing/forms/ViewClientPaymentsForm.h"
#include "platform/db/Database.h"
#include "platform/db/RecordTableModel.h"
#include "platform/print/CaptureSink.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/forms/EditCurrencyForm.h"
#include "setup/forms/SetupCurrenciesForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using ui::ScriptedMessages;

// The receivables windows left open while the company's currencies change
// through their own screens: each shows, at once, what the same window
// opened now shows, and all of them show again what they first showed
// once the change is undone.
class TestArCurrencies : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void openWindowsFollowTheCurrencies();
    void aDeletedCurrencyIsToldWhileTheListIsOpen();
    void aPrintDialogLeftOpenPrintsForTheSwitchNow();
};

namespace {

struct Fixture
{
    TestEnv env;
    TKVAcctDM kv;
    Fixture() { installFirstCompany(kv, true); }
    db::Database &db() { return kv.KVAcctDatabase.db(); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }
};

// The client the windows are opened for and the dates a person set in them.
const int kHarbor = 1;
const QString kHarborName = QStringLiteral("Harbor Lumber & Supply");
const QDate kCutoff(2009, 2, 1);
const QDate kActyFrom(2008, 1, 1), kActyThru(2009, 12, 31);
const QDate kPaidFrom(2008, 12, 1), kPaidThru(2008, 12, 31);

template <class T> T *opened(const std::function<void()> &open)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    open();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && !before.contains(w))
            return t;
    return nullptr;
}

bool typeDate(QWidget *window, ui::DateEdit *edit, QDate date)
{
    if (!clicks::activate(window) || !clicks::typeInto(edit, typedDate(date, !edit->editMask().isEmpty())))
        return false;
    clicks::tab();
    return edit->date() == date;
}

// The row of a grid whose column shows `text`, else -1.
int rowShowing(const QAbstractItemModel *m, int column, const QString &text)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, column).data(db::RecordTableModel::PlainTextRole).toString() == text
            || m->index(r, column).data().toString() == text)
            return r;
    return -1;
}

// The A/R chain a person opens (the summary at a cutoff, a client's A/R
// from its row, that client's activity over two years) and the Client
// Payments of December, on the line of one check.
struct Windows
{
    QPointer<TViewArSummaryAgingForm> summary;
    QPointer<TViewClientArForm> clientAr;
    QPointer<TViewClientArActyForm> activity;
    QPointer<TViewClientPaymentsForm> payments;

    bool open(TKVAcctDM &kv)
    {
        summary = new TViewArSummaryAgingForm(ArContext::fromKVAcct(kv));
        summary->resize(900, 500);
        summary->show();
        if (!typeDate(summary, summary->AgingDateEdit, kCutoff))
            return false;
        const int row = rowShowing(summary->AgingGrid->model(), 0, kHarborName);
        if (row < 0 || !clicks::clickCell(summary->AgingGrid, row, 0))
            return false;
        clientAr = opened<TViewClientArForm>([&] { clicks::clickAnchor(summary->AdvPanel1, "view"); });
        if (!clientAr)
            return false;
        activity = opened<TViewClientArActyForm>([&] { clicks::clickAnchor(clientAr->AdvPanel1, "activity"); });
        if (!activity || !typeDate(activity, activity->FromDateEdit, kActyFrom)
            || !typeDate(activity, activity->ThruDateEdit, kActyThru))
            return false;
        payments = new TViewClientPaymentsForm(kv.KVAcctDatabase, BillingContext::fromKVAcct(kv, nullptr));
        payments->show();
        if (!typeDate(payments, payments->FromDateEdit, kPaidFrom) || !typeDate(payments, payments->ThruDateEdit, kPaidThru))
            return false;
        const int check = rowShowing(payments->DataGrid->model(), 2, QStringLiteral("10467"));
        return check >= 0 && clicks::clickCell(payments->DataGrid, check, 2);
    }
    void close()
    {
        for (QWidget *w : std::initializer_list<QWidget *>{activity, clientAr, summary, payments})
            delete w;
    }
    QList<QWidget *> all() const { return {summary, clientAr, activity, payments}; }
};

// Everything a window shows that a change of currencies may change: its
// labels (the header's links among them) and whether they show, its fields,
// its choices, each grid's column titles and cells, and its selected row.
QStringList shown(QWidget *w)
{
    QStringList out;
    if (!w)
        return {"no window"};
    for (QLabel *l : w->findChildren<QLabel *>())
        out << (l->isVisibleTo(w) ? "label: " + l->text() : QStringLiteral("hidden label"));
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        out << "field " + e->objectName() + ": " + e->text();
    for (QComboBox *c : w->findChildren<QComboBox *>())
        out << "choice " + c->objectName() + ": " + c->currentText();
    for (QTableView *t : w->findChildren<QTableView *>()) {
        const QAbstractItemModel *m = t->model();
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!t->isColumnHidden(c))
                titles << m->headerData(c, Qt::Horizontal).toString();
        out << "columns: " + titles.join(" | ");
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!t->isColumnHidden(c))
                    cells << m->index(r, c).data().toString();
            out << QStringLiteral("row %1%2: ").arg(r).arg(t->currentIndex().row() == r ? " (selected)" : "")
                       + cells.join(" | ");
        }
    }
    return out;
}

QList<QStringList> shownByAll(const Windows &w)
{
    QList<QStringList> out;
    for (QWidget *window : w.all())
        out << shown(window);
    return out;
}

// What the same windows show when opened now, the same way.
QList<QStringList> shownFresh(TKVAcctDM &kv)
{
    Windows fresh;
    if (!fresh.open(kv)) {
        fresh.close();
        return {{"the fresh windows could not be opened"}};
    }
    const QList<QStringList> out = shownByAll(fresh);
    fresh.close();
    return out;
}

// The cells of a grid's column by its title, row by row.
QStringList column(QTableView *grid, const QString &title)
{
    const QAbstractItemModel *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == title) {
            QStringList out;
            for (int r = 0; r < m->rowCount(); ++r)
            {
                const QModelIndex at = m->index(r, c);
                const QVariant plain = at.data(db::RecordTableModel::PlainTextRole);
                out << (plain.isValid() ? plain : at.data()).toString();
            }
            return out;
        }
    return {"no column " + title};
}

QStringList titles(QTableView *grid)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// The currency's row edited through its own dialog: its name, code and
// rate, each typed over when given.
bool editCurrency(TKVAcctDM &kv, int id, const QString &newDescr, const QString &symbol, const QString &rate)
{
    return currencysteps::editCurrency(kv, id, [&](TEditCurrencyForm &form) {
        if (!newDescr.isEmpty())
            clicks::typeInto(form.DescrEdit, newDescr);
        if (!symbol.isEmpty())
            clicks::typeInto(form.SymbolEdit, symbol);
        if (!rate.isEmpty())
            clicks::typeInto(form.ExchangeRateEdit, regional(rate));
    });
}

} // namespace

void TestArCurrencies::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        delete w;
}

void TestArCurrencies::openWindowsFollowTheCurrencies()
{
    Fixture f;
    ScriptedMessages messages;
    Windows open;
    QVERIFY(open.open(f.kv));
    // Opened as the plain members, with one currency.
    QCOMPARE(open.clientAr->metaObject()->className(), "TViewClientArForm");
    QCOMPARE(open.activity->metaObject()->className(), "TViewClientArActyForm");
    const QList<QStringList> first = shownByAll(open);
    QCOMPARE(first, shownFresh(f.kv));
    QVERIFY(!titles(open.clientAr->OpenItemsGrid).contains("Currency"));
    screencheck::savePicture(open.summary, "summary-before");
    screencheck::savePicture(open.clientAr, "clientar-before");

    // Multiple currencies switched on: the multi-currency members' columns
    // and the local currency named, in every window already open.
    QVERIFY(currencysteps::switchMultiCurrency(f.kv));
    QTRY_COMPARE(titles(open.summary->AgingGrid).value(1), QString("Total Due**"));
    QCOMPARE(shownByAll(open), shownFresh(f.kv));
    const QString local = f.scalar("SELECT Descr FROM Currency WHERE BaseCurrencyFlag = 1").toString();
    QVERIFY(open.summary->CurrencyLbl->isVisibleTo(open.summary));
    QCOMPARE(open.summary->CurrencyLbl->text(), "** Denotes Amounts in Local Currency (" + local + ")");
    QCOMPARE(titles(open.clientAr->OpenItemsGrid),
             QStringList({"Document No.", "Date", "Type", "Amt", "Balance", "Currency", "Local Amt.", "Local Bal."}));
    QVERIFY(titles(open.activity->ActivityGrid).contains("Currency"));

    // A currency added, an invoice of 400.00 in it still open and a payment
    // of 400.00 in it, then the client given that currency: 400.00 at
    // 0.7843 is 313.72 in the local currency (313.71999... as a double).
    const int cad = currencysteps::addCurrency(f.kv, "Canadian Dollars", "CAD", "0.7843");
    QVERIFY(cad > 1);
    f.db().exec("INSERT INTO ArOpen (CltID, TransDate, TypeTrans, DocNo, Amt, Balance, CurrencyId, ExchangeRate) "
                "VALUES (?, '2008-12-23', 1, '005011', 4000000, 4000000, ?, 0.7843)",
                {kHarbor, cad});
    f.db().exec("INSERT INTO ArActy (CltID, BankID, TransDate, TypeTrans, ArPaymentID, DocNo, ApplyToNo, Amt, CashAmt, "
                "DiscAmt, AdjAmt, CurrencyId, ExchangeRate) VALUES (?, 1, '2008-12-24', 2, 90, '20001', '005011', "
                "-4000000, 4000000, 0, 0, ?, 0.7843)",
                {kHarbor, cad});
    QVERIFY(currencysteps::giveClientCurrency(f.kv, kHarbor, kHarborName, "Canadian Dollars"));
    QTRY_VERIFY(column(open.clientAr->OpenItemsGrid, "Currency").contains("CAD"));
    QCOMPARE(shownByAll(open), shownFresh(f.kv));
    QCOMPARE(column(open.clientAr->OpenItemsGrid, "Local Bal.").last(), regional("313.72"));
    QCOMPARE(open.clientAr->TotalDueEdit->text(), regional("1,133.37"));
    QVERIFY2(column(open.summary->AgingGrid, "Total Due**").last().endsWith(regional("2,393.37")),
             qPrintable(column(open.summary->AgingGrid, "Total Due**").join('|')));
    QVERIFY(column(open.payments->DataGrid, "Invoice Amount").contains(regional("313.72")));
    // Where the person was stays: the client's row, the check's line.
    QCOMPARE(open.summary->AgingGrid->model()
                 ->index(open.summary->AgingGrid->currentIndex().row(), 0)
                 .data(db::RecordTableModel::PlainTextRole)
                 .toString(),
             kHarborName);
    QCOMPARE(open.payments->DataGrid->item(open.payments->DataGrid->currentRow(), 2)->text(), QString("10467"));
    QCOMPARE(open.activity->FromDateEdit->date(), kActyFrom);
    QCOMPARE(open.summary->CutoffDate(), kCutoff);
    screencheck::savePicture(open.summary, "summary-after");
    screencheck::savePicture(open.clientAr, "clientar-after");
    screencheck::savePicture(open.activity, "activity-after");

    // The currency's code and rate changed: its new code where it shows;
    // the items keep the rate they were posted at.
    QVERIFY(editCurrency(f.kv, cad, {}, "CDN", "0.8123"));
    QTRY_VERIFY(column(open.clientAr->OpenItemsGrid, "Currency").contains("CDN"));
    QCOMPARE(shownByAll(open), shownFresh(f.kv));
    QCOMPARE(column(open.clientAr->OpenItemsGrid, "Local Bal.").last(), regional("313.72"));
    // The local currency renamed, and back: the summary names it.
    const int base = f.scalar("SELECT ID FROM Currency WHERE BaseCurrencyFlag = 1").toInt();
    // Typed with markup in it, it shows as typed, not as formatting.
    QVERIFY(editCurrency(f.kv, base, "Dollars <b>of</b> the Union", {}, {}));
    QTRY_COMPARE(open.summary->CurrencyLbl->text(),
                 QString("** Denotes Amounts in Local Currency (Dollars <b>of</b> the Union)"));
    QCOMPARE(open.summary->CurrencyLbl->textFormat(), Qt::PlainText);
    QCOMPARE(shownByAll(open), shownFresh(f.kv));
    QVERIFY(editCurrency(f.kv, base, local, {}, {}));
    QTRY_COMPARE(open.summary->CurrencyLbl->text(), "** Denotes Amounts in Local Currency (" + local + ")");

    // The way back: the item and the payment gone, the client in the local
    // currency again, the currency deleted while its list is open and
    // multiple currencies switched off: every window as it first was.
    f.db().exec("DELETE FROM ArOpen WHERE CurrencyId = ?", {cad});
    f.db().exec("DELETE FROM ArActy WHERE CurrencyId = ?", {cad});
    QVERIFY(currencysteps::giveClientCurrency(f.kv, kHarbor, kHarborName, local));
    QTRY_VERIFY(!column(open.clientAr->OpenItemsGrid, "Currency").contains("CDN"));
    {
        TSetupCurrenciesForm list(f.kv);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const int row = rowShowing(list.CurrencyGrid->model(), 0, "Canadian Dollars");
        QVERIFY(row >= 0);
        QVERIFY(clicks::clickCell(list.CurrencyGrid, row, 0));
        QSignalSpy told(&f.kv, &TKVAcctDM::CurrenciesChanged);
        messages.queue(QMessageBox::Yes);
        QVERIFY(clicks::clickAnchor(list.HeaderPanel, "delete"));
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Currency WHERE ID = ?", {cad}).toInt(), 0);
        QTRY_COMPARE(told.count(), 1);
        QVERIFY(list.isVisible());
        QCOMPARE(shownByAll(open), shownFresh(f.kv));
        list.CloseBtn->click();
    }
    QVERIFY(currencysteps::switchMultiCurrency(f.kv));
    QVERIFY(!f.kv.MultiCurrencyFlag);
    QTRY_COMPARE(titles(open.summary->AgingGrid).value(1), QString("Total Due"));
    QCOMPARE(shownByAll(open), first);
    QVERIFY(!open.summary->CurrencyLbl->isVisibleTo(open.summary));
    // The one message: the delete's question.
    QCOMPARE(messages.count(), 1);
}

// The currency list's delete is said at once, not when the list closes;
// a currency still used is refused and says nothing. The currency deleted
// was added by another program and taken by this one as a list closed:
// its delete brings the currencies back to what the last look at the
// settings saw, and still counts.
void TestArCurrencies::aDeletedCurrencyIsToldWhileTheListIsOpen()
{
    Fixture f;
    f.db().exec("INSERT INTO Currency (Descr, Symbol, ExchangeRate, BaseCurrencyFlag) VALUES ('Kroner', 'DKK', 0.1343, 0)");
    f.kv.LoadCurrencyMem();
    QTest::qWait(0);
    ScriptedMessages messages;
    TSetupCurrenciesForm list(f.kv);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy told(&f.kv, &TKVAcctDM::CurrenciesChanged);

    // The local currency, every client's: refused.
    const int local = rowShowing(list.CurrencyGrid->model(), 0,
                                 f.scalar("SELECT Descr FROM Currency WHERE BaseCurrencyFlag = 1").toString());
    QVERIFY(clicks::clickCell(list.CurrencyGrid, local, 0));
    messages.queue(QMessageBox::Yes);
    try {
        clicks::clickAnchor(list.HeaderPanel, "delete");
    } catch (const std::exception &) {
    }
    QTest::qWait(20);
    QCOMPARE(told.count(), 0);

    const int kroner = rowShowing(list.CurrencyGrid->model(), 0, "Kroner");
    QVERIFY(clicks::clickCell(list.CurrencyGrid, kroner, 0));
    messages.queue(QMessageBox::Yes);
    QVERIFY(clicks::clickAnchor(list.HeaderPanel, "delete"));
    QTRY_COMPARE(told.count(), 1);
    QVERIFY(list.isVisible());
    for (const TCurrencyRow &r : f.kv.CurrencyMem.rows())
        QVERIFY(r.Descr != "Kroner");
    // Closing the list says nothing more.
    list.CloseBtn->click();
    QTest::qWait(20);
    QCOMPARE(told.count(), 1);
}

// The detail aging's dialog, opened from a client's A/R before the switch,
// previews the report for the switch as it is when View is clicked, and
// back again.
void TestArCurrencies::aPrintDialogLeftOpenPrintsForTheSwitchNow()
{
    Fixture f;
    ScriptedMessages messages;
    auto *dialog = new TPrintArDetailAgingForm(ArContext::fromKVAcct(f.kv));
    dialog->ShowFor(kHarbor, kCutoff);
    const auto totalsLabel = [&] {
        TCaptureSink sink;
        clicks::click(dialog->ViewBtn);
        if (sink.reports.size() != 1)
            return QStringLiteral("%1 reports").arg(sink.reports.size());
        for (const QString &t : sink.last().texts(1))
            if (t.startsWith("Client Totals"))
                return t;
        return QStringLiteral("no totals");
    };
    QCOMPARE(totalsLabel(), QString("Client Totals:"));
    QVERIFY(currencysteps::switchMultiCurrency(f.kv));
    QCOMPARE(totalsLabel(), QString("Client Totals (Local Currency):"));
    QVERIFY(currencysteps::switchMultiCurrency(f.kv));
    QCOMPARE(totalsLabel(), QString("Client Totals:"));
    QCOMPARE(messages.count(), 0);
}

QTEST_MAIN(TestArCurrencies)
#include "tst_arcurrencies.moc"
