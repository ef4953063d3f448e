#include "Clicks.h"
#include "ProgramScreens.h"
#include "RegionTyping.h"
#include "app/forms/ScreenRegistry.h"
#include "billing/forms/ViewClientArActyForm.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "app/DataFiles.h"
#include "billing/ArTransDM.h"
#include "billing/BillingContext.h"
#include "billing/InvoiceDM.h"
#include "platform/core/Money.h"
#include "platform/db/FolderDatabase.h"
#include "shell/MenuForm.h"
#include "platform/ui/FormUtils.h"

#include <QtTest>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QTableView>
#include <memory>

// The views that read on a date entered: a date clicked into and left, or
// typed as it was, reads nothing again (the rows, the selection and where
// the person is stay) while nothing they read was written since; a date
// changed reads, and so does one left as it was after a write to what the
// view reads, by this program or another: the view then shows what a view
// opened now shows.
class TestUnchangedDates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_program = std::make_unique<SampleProgram>(true); }
    void cleanupTestCase() { m_program.reset(); }
    void aDateLeftAsItWasReadsNothing_data();
    void aDateLeftAsItWasReadsNothing();
    void aDateLeftAsItWasAfterAWriteShowsIt_data();
    void aDateLeftAsItWasAfterAWriteShowsIt();
    void theDockedInvoicesViewShowsAPaymentWhenBroughtBack_data();
    void theDockedInvoicesViewShowsAPaymentWhenBroughtBack();

private:
    std::unique_ptr<SampleProgram> m_program;
};

namespace {

// Counts every change of the rows a grid shows.
struct ReadsSeen
{
    explicit ReadsSeen(QAbstractItemModel *model)
    {
        const auto seen = [this] { ++count; };
        QObject::connect(model, &QAbstractItemModel::modelReset, &guard, seen);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &guard, seen);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &guard, seen);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &guard, seen);
        QObject::connect(model, &QAbstractItemModel::dataChanged, &guard, seen);
    }
    QObject guard;
    int count = 0;
};

// Every cell of the grid as it reads, row by row.
QStringList gridTexts(const QTableView *grid)
{
    const QAbstractItemModel *m = grid->model();
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The view's grid: the tallest one shown.
QTableView *gridOf(QWidget *view)
{
    QTableView *grid = nullptr;
    for (QTableView *t : view->findChildren<QTableView *>())
        if (t->isVisible() && t->model() && (!grid || t->height() > grid->height()))
            grid = t;
    return grid;
}

// A client's largest open item.
struct Owing
{
    int cltId = 0;
    int openId = 0;
    int currencyId = 0;
};

Owing owingClient(db::Database &db)
{
    const std::optional<Record> r =
        db.queryOne("SELECT ID, CltID, CurrencyId FROM ArOpen WHERE Balance > 1000000 ORDER BY Balance DESC, ID");
    return r ? Owing{int(r->integer("CltID")), int(r->integer("ID")), int(r->integer("CurrencyId"))} : Owing{};
}

// A payment of part of the item, posted as the payment entry posts it,
// through `company` (this program's connection or another program's).
void postPayment(db::FolderDatabase &company, const Owing &owing)
{
    TArTransDM dm(company, BillingContext::fromCompany(company.db()));
    dm.NewPayment(QDate::currentDate());
    dm.CashHdrMem.setValue("BankID", company.db().scalar("SELECT MIN(ID) FROM BankAcct").toInt());
    dm.CashHdrMem.setValue("CltID", owing.cltId);
    dm.CashHdrMem.setValue("CheckNo", "7001");
    const Money paid = Money::fromRaw(123450);
    dm.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(paid));
    dm.LoadOpenItems(owing.cltId, owing.currencyId > 0 ? owing.currencyId : 1);
    const int row = dm.rowOfId(owing.openId);
    QVERIFY(row >= 0);
    dm.SetDetailAmount(row, "CashAmt", paid);
    QVERIFY(dm.PostPayment() > 0);
}

// A 2 h log of the client's, unbilled, saved today through `db`.
void saveLog(db::Database &db, const Owing &owing)
{
    const int empId = db.scalar("SELECT MIN(ID) FROM Employee").toInt();
    Record r;
    r.setValue("EmpId", empId);
    r.setValue("CltId", owing.cltId);
    r.setValue("JobId", 0);
    r.setValue("TaskId", 0);
    r.setValue("LogDate", QDate::currentDate().toString(Qt::ISODate));
    r.setValue("Descr", "Saved meanwhile");
    r.setValue("NoHoursBilled", 2.0);
    r.setValue("RateBilled", 120.0);
    r.setValue("AmtBilled", 2400000);
    r.setValue("NoHours", 2.0);
    r.setValue("BillingRate", 120.0);
    r.setValue("BillingAmt", 2400000);
    r.setValue("NonHourly", false);
    r.setValue("Billed", false);
    r.setValue("BillingCurrencyId", owing.currencyId > 0 ? owing.currencyId : 1);
    r.setValue("BillingExchangeRate", 1.0);
    db.insert("TimeLog", r);
}

// An invoice of today for all of the client's unbilled work, posted as
// Create Invoice posts it, through `company` (this program's connection or
// another program's).
void postInvoice(db::FolderDatabase &company, int cltId)
{
    TInvoiceDM dm(company, BillingContext::fromCompany(company.db()));
    dm.NewInvoiceHeader();
    dm.InvHdrMem.setValue("CltId", cltId);
    dm.InvHdrMem.setValue("JobId", 0);
    dm.InvHdrMem.setValue("InvDate", QDate::currentDate());
    dm.LoadUnbilledTimeLogs(cltId, 0, QDate(), false);
    dm.LoadUnbilledExpenses(cltId, 0, QDate());
    QVERIFY(dm.InvTimeLogMem.count() > 0);
    QVERIFY(dm.PostInvoice(3) > 0);
}

} // namespace

void TestUnchangedDates::aDateLeftAsItWasReadsNothing_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("how"); // 0: clicked into and left; 1: typed as it was; 2: changed
    for (const auto &[screen, field] : QList<QPair<QString, QString>>{
             {"TInvoiceClientsForm", "FromDateEdit"},
             {"TInvoiceClientsForm", "ThruDateEdit"},
             {"TViewClientBillingsForm", "FromDateEdit"},
             {"TViewArSummaryAgingForm", "AgingDateEdit"},
             {"TViewClientArActyForm", "ThruDateEdit"},
             {"TInvoiceWorksheetForm", "CutoffDateEdit"}}) {
        QTest::addRow("%s %s clicked and left", qPrintable(screen), qPrintable(field)) << screen << field << 0;
        QTest::addRow("%s %s typed as it was", qPrintable(screen), qPrintable(field)) << screen << field << 1;
        QTest::addRow("%s %s changed", qPrintable(screen), qPrintable(field)) << screen << field << 2;
    }
}

void TestUnchangedDates::aDateLeftAsItWasReadsNothing()
{
    QFETCH(QString, screen);
    QFETCH(QString, field);
    QFETCH(int, how);
    ui::ScriptedMessages messages;
    const auto others = programscreens::opened(*m_program->kv, m_program->debug.get());
    QObject *made = others.contains(screen) ? others.value(screen)() : ScreenRegistry::instance().create(screen);
    std::unique_ptr<QWidget> view(qobject_cast<QWidget *>(made));
    QVERIFY(view);
    view->resize(1000, 700);
    // A client's activity opens for a client, as Client A/R opens it.
    if (auto *acty = qobject_cast<TViewClientArActyForm *>(view.get())) {
        auto *clients = view->findChild<QComboBox *>(QStringLiteral("CltIDCombo"));
        QVERIFY(clients && clients->count() > 1);
        acty->ShowFor(clients->itemData(1).toInt());
    }
    view->show();
    QVERIFY(clicks::activate(view.get()));
    QTest::qWait(20);
    auto *edit = view->findChild<ui::DateEdit *>(field);
    QVERIFY2(edit, qPrintable(field));
    QTableView *grid = nullptr;
    for (QTableView *t : view->findChildren<QTableView *>())
        if (t->isVisible() && t->model() && (!grid || t->height() > grid->height()))
            grid = t;
    QVERIFY(grid);
    const QDate before = edit->date();
    ReadsSeen reads(grid->model());
    if (how == 0) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QVERIFY(edit->hasFocus());
    } else {
        const QDate typed = how == 1 ? before : before.addDays(-40);
        QVERIFY(clicks::typeInto(edit, typedDate(typed, !edit->editMask().isEmpty())));
    }
    clicks::tab();
    QTest::qWait(20);
    if (how == 2) {
        QCOMPARE(edit->date(), before.addDays(-40));
        QVERIFY2(reads.count > 0, "a changed date must read the rows again");
    } else {
        QCOMPARE(edit->date(), before);
        QCOMPARE(reads.count, 0);
    }
    QCOMPARE(messages.count(), 0);
}

void TestUnchangedDates::aDateLeftAsItWasAfterAWriteShowsIt_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("shows"); // false: the view reads nothing written
    struct Row
    {
        const char *screen, *field, *write;
        bool shows;
    };
    for (const Row &row : {Row{"TViewArSummaryAgingForm", "AgingDateEdit", "payment", true},
                           Row{"TViewArSummaryAgingForm", "AgingDateEdit", "rename", true},
                           Row{"TViewArSummaryAgingForm", "AgingDateEdit", "saved log", false},
                           Row{"TViewClientArActyForm", "ThruDateEdit", "payment", true},
                           Row{"TInvoiceClientsForm", "FromDateEdit", "payment", true},
                           Row{"TInvoiceClientsForm", "ThruDateEdit", "rename", true},
                           Row{"TViewClientPaymentsForm", "ThruDateEdit", "payment", true},
                           Row{"TViewClientRecapForm", "ThruDateEdit", "saved log", true},
                           Row{"TViewClientRecapForm", "FromDateEdit", "rename", true},
                           Row{"TViewClientBillingsForm", "FromDateEdit", "rename", true},
                           Row{"TInvoiceWorksheetForm", "CutoffDateEdit", "saved log", true},
                           Row{"TInvoiceWorksheetForm", "CutoffDateEdit", "rename", true},
                           Row{"TClientHomeViewForm", "ThruDateEdit", "saved log", true},
                           Row{"TClientHomeViewForm", "FromDateEdit", "payment", true},
                           Row{"TEnterTimeLogsWithCurrencyForm", "ThruDateEdit", "saved log", true},
                           Row{"TEnterTimeLogsWithCurrencyForm", "FromDateEdit", "rename", true},
                           Row{"TEnterTimeLogsWithCurrencyForm", "ThruDateEdit", "payment", false},
                           // A log saved above billed, as a posting bills it.
                           Row{"TInvoiceWorksheetForm", "CutoffDateEdit", "log billed", true},
                           Row{"TEnterTimeLogsWithCurrencyForm", "FromDateEdit", "log billed", true},
                           // An invoice posted for the client's work (a log of
                           // it saved before the view opens).
                           Row{"TInvoiceWorksheetForm", "CutoffDateEdit", "posting", true},
                           Row{"TEnterTimeLogsWithCurrencyForm", "ThruDateEdit", "posting", true},
                           Row{"TViewArSummaryAgingForm", "AgingDateEdit", "posting", true},
                           Row{"TClientHomeViewForm", "FromDateEdit", "posting", true},
                           Row{"TInvoiceClientsForm", "ThruDateEdit", "posting", true}})
        for (const char *by : {"this program", "another program"})
            QTest::addRow("%s %s, %s by %s", row.screen, row.field, row.write, by)
                << QString(row.screen) << QString(row.field) << QString(row.write) + " by " + by << row.shows;
}

void TestUnchangedDates::aDateLeftAsItWasAfterAWriteShowsIt()
{
    QFETCH(QString, screen);
    QFETCH(QString, field);
    QFETCH(QString, write);
    QFETCH(bool, shows);
    ui::ScriptedMessages messages;
    TKVAcctDM &kv = *m_program->kv;
    db::Database &own = kv.KVAcctDatabase.db();
    const Owing owing = owingClient(own);
    QVERIFY(owing.cltId > 0);
    // Work to invoice, there before the view opens.
    if (write.startsWith("posting"))
        saveLog(own, owing);
    const auto others = programscreens::opened(kv, m_program->debug.get());
    const auto open = [&]() -> std::unique_ptr<QWidget> {
        QObject *made = others.contains(screen) ? others.value(screen)() : ScreenRegistry::instance().create(screen);
        std::unique_ptr<QWidget> view(qobject_cast<QWidget *>(made));
        if (!view)
            return view;
        view->resize(1000, 700);
        if (auto *acty = qobject_cast<TViewClientArActyForm *>(view.get()))
            acty->ShowFor(owing.cltId);
        view->show();
        QTest::qWait(20);
        // Every date the company has, as the person typed them.
        if (!clicks::activate(view.get()))
            return {};
        for (const auto &[name, date] : {std::pair<const char *, QDate>{"FromDateEdit", QDate(2000, 1, 1)},
                                         std::pair<const char *, QDate>{"ThruDateEdit", QDate(2099, 12, 31)}})
            if (auto *edit = view->findChild<ui::DateEdit *>(name)) {
                if (!clicks::typeInto(edit, typedDate(date, !edit->editMask().isEmpty())))
                    return {};
                clicks::tab();
                QTest::qWait(20);
            }
        return view;
    };
    std::unique_ptr<QWidget> view = open();
    QVERIFY(view);
    QVERIFY(clicks::activate(view.get()));
    QTableView *grid = gridOf(view.get());
    QVERIFY(grid);
    // The person is in the date already: leaving the field the typing left
    // (the client list of the Invoices view reads as it is left) reads
    // before the write, not after it.
    auto *edit = view->findChild<ui::DateEdit *>(field);
    QVERIFY2(edit, qPrintable(field));
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QVERIFY(edit->hasFocus());
    QTest::qWait(20);
    const QStringList before = gridTexts(grid);

    // The write, through this program's connection or another program's.
    db::FolderDatabase other(datafiles::companyDataFileName());
    const bool byOther = write.endsWith("another program");
    if (byOther)
        other.openFolder(kv.KVAcctDatabase.folder());
    db::FolderDatabase &writer = byOther ? other : kv.KVAcctDatabase;
    if (write.startsWith("payment")) {
        postPayment(writer, owing);
    } else if (write.startsWith("rename")) {
        static int renames = 0;
        writer.db().exec("UPDATE Clients SET CltName = ? WHERE ID = ?",
                         {QStringLiteral("Renamed Client %1").arg(++renames), owing.cltId});
    } else if (write.startsWith("log billed")) {
        QCOMPARE(writer.db().exec("UPDATE TimeLog SET Billed = 1, InvId = (SELECT MAX(ID) FROM Invoices) WHERE ID = (SELECT MIN(ID) FROM TimeLog "
                                  "WHERE Descr = 'Saved meanwhile' AND Billed = 0)"),
                 1);
    } else if (write.startsWith("posting")) {
        postInvoice(writer, owing.cltId);
    } else {
        saveLog(writer.db(), owing);
    }
    if (byOther)
        other.close();

    ReadsSeen reads(grid->model());
    const QDate date = edit->date();
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QVERIFY(edit->hasFocus());
    clicks::tab();
    QTest::qWait(20);
    QCOMPARE(edit->date(), date);
    // A write to tables the view does not read, by this program or another,
    // on either engine, reads nothing.
    if (!shows) {
        QCOMPARE(reads.count, 0);
        QCOMPARE(gridTexts(grid), before);
    } else {
        std::unique_ptr<QWidget> fresh = open();
        QVERIFY(fresh);
        const QStringList now = gridTexts(gridOf(fresh.get()));
        QVERIFY2(now != before, "the write must show in a view opened now");
        QCOMPARE(gridTexts(grid), now);
    }
    QCOMPARE(messages.count(), 0);
}

void TestUnchangedDates::theDockedInvoicesViewShowsAPaymentWhenBroughtBack_data()
{
    QTest::addColumn<bool>("activated"); // false: brought to the front over another docked view
    QTest::newRow("main window activated") << true;
    QTest::newRow("brought to the front") << false;
}

// The Invoices view docked while a payment is posted in Client Payments
// (a window of its own): back in the main window, or the view brought to
// the front again, it shows the new balance; nothing changed, it reads
// nothing.
void TestUnchangedDates::theDockedInvoicesViewShowsAPaymentWhenBroughtBack()
{
    QFETCH(bool, activated);
    ui::ScriptedMessages messages;
    TMenuForm &menu = *m_program->menu;
    TKVAcctDM &kv = *m_program->kv;
    menu.show();
    QVERIFY(clicks::activate(&menu));
    menu.OpenScreen("TInvoiceClientsForm", TMenuForm::OpenWay::Docked, "Invoices");
    QPointer<QWidget> invoices = FindFormByClassName("TInvoiceClientsForm");
    QVERIFY(invoices && invoices->isVisible());
    QTableView *grid = gridOf(invoices);
    QVERIFY(grid);
    const QStringList before = gridTexts(grid);

    // Brought back with nothing written: nothing is read.
    {
        ReadsSeen reads(grid->model());
        QVERIFY(clicks::activate(&menu));
        QTest::qWait(20);
        QCOMPARE(reads.count, 0);
    }

    QPointer<QWidget> covering;
    if (!activated) {
        menu.OpenScreen("TViewArSummaryAgingForm", TMenuForm::OpenWay::Docked, "A/R");
        covering = FindFormByClassName("TViewArSummaryAgingForm");
        QVERIFY(covering && !invoices->isVisible());
    }
    menu.menuCommand("Enter Client Payments")->trigger();
    QPointer<QWidget> payments = FindFormByClassName("TViewClientPaymentsForm");
    QVERIFY(payments);
    QVERIFY(clicks::activate(payments));
    postPayment(kv.KVAcctDatabase, owingClient(kv.KVAcctDatabase.db()));

    if (activated)
        QVERIFY(clicks::activate(&menu));
    else
        menu.OpenScreen("TInvoiceClientsForm", TMenuForm::OpenWay::Docked, "Invoices");
    QTest::qWait(20);
    QVERIFY(invoices->isVisible());
    const QStringList shown = gridTexts(grid);
    QVERIFY2(shown != before, "the balance paid must show");
    std::unique_ptr<QWidget> fresh(qobject_cast<QWidget *>(ScreenRegistry::instance().create("TInvoiceClientsForm")));
    QVERIFY(fresh);
    fresh->resize(invoices->size());
    fresh->show();
    QTest::qWait(20);
    QCOMPARE(shown, gridTexts(gridOf(fresh.get())));
    for (QWidget *w : {invoices.data(), payments.data(), covering.data()})
        if (w)
            w->close();
    QCOMPARE(messages.count(), 0);
}

QTEST_MAIN(TestUnchangedDates)
#include "tst_unchangeddates.moc"
