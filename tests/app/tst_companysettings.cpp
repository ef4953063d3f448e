#include "SampleCompany.h"
#include "Clicks.h"
#include "RegionalNumbers.h"
#include "TestEnv.h"
#include "platform/db/MemTable.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/ScreenRegistry.h"
#include "billing/ArTransDM.h"
#include "billing/InvoiceDM.h"
#include "billing/InvoiceScreenContext.h"
#include "billing/forms/InvoicePreviewForm.h"
#include "billing/forms/NewDetailJobsInvoiceWithCurrencyForm.h"
#include "billing/forms/OverrideInvoiceForms.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/core/Resources.h"
#include "platform/ui/Messages.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/UiResources.h"
#include "setup/SetupDM.h"
#include "setup/forms/EditClientsWithCurrencyForm.h"
#include "setup/forms/SetupClientsForm.h"
#include "setup/forms/SetupScreenContext.h"
#include "shell/MenuForm.h"
#include "shell/OutlookBar.h"
#include "time/ExpensesDM.h"
#include "time/TimeDM.h"
#include "time/forms/EditBillingTimeForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>
#include <algorithm>

// Two programs on one company (two start-up data modules, each with its own
// connections, as two machines have): what one changes in the company's
// settings is what the other's next entry and posting use.
namespace {

const QDate kInvDate(2009, 1, 31);
const int kClient = 2; // the sample client with unbilled work

// The other machine, which changes the settings the way its screens do.
struct Office
{
    TestEnv env;
    std::unique_ptr<TKVAcctDM> a;
    std::unique_ptr<TKVAcctDM> b;
    int euro = 0;

    Office()
    {
        a = std::make_unique<TKVAcctDM>();
        installFirstCompany(*a, true);
        b = std::make_unique<TKVAcctDM>();
    }

    // Edit Company on A: the multi-currency flag and the tax rate.
    void editCompany(bool multiCurrency, double taxRate)
    {
        Record row = *a->CompanyRecord(a->OpenCompanyId);
        row.setValue("TaxRate", taxRate);
        TCompanyDM(*a).SaveCompanyEdit(row, multiCurrency, a->DataFolderName);
    }
    // A adds the euro at `rate` and makes it the sample client's currency,
    // with tax.
    void addEuroForClient(double rate)
    {
        euro = addCurrency("Euro", "EUR", rate);
        setClientCurrency(euro);
    }
    // A adds a currency on its currency screen.
    int addCurrency(const char *descr, const char *code, double rate)
    {
        TSetupDM setup(SetupContext::from(*a));
        setup.CurrencyTbl.Append();
        setup.CurrencyTbl.buffer().setValue("Descr", descr);
        setup.CurrencyTbl.buffer().setValue("Symbol", code);
        setup.CurrencyTbl.buffer().setValue("InvDescr", descr);
        setup.CurrencyTbl.buffer().setValue("CurrencySymbol", QStringLiteral("% ") + code);
        setup.CurrencyTbl.buffer().setValue("ExchangeRate", rate);
        setup.CurrencyTbl.buffer().setValue("BaseCurrencyFlag", false);
        return int(setup.CurrencyTbl.Post());
    }
    // The sample client is billed in `currency` from now on, with tax: set
    // in the client editor of `by` (A, unless given).
    void setClientCurrency(int currency, TKVAcctDM *by = nullptr)
    {
        TSetupDM setup(SetupContext::from(by ? *by : *a));
        setup.ClientsTbl.Edit(kClient);
        setup.ClientsTbl.buffer().setValue("DefaultCurrencyId", currency);
        setup.ClientsTbl.buffer().setValue("Taxable", true);
        setup.ClientsTbl.Post();
    }
    void setEuroRate(double rate)
    {
        TSetupDM setup(SetupContext::from(*a));
        setup.CurrencyTbl.Edit(euro);
        setup.CurrencyTbl.buffer().setValue("ExchangeRate", rate);
        setup.CurrencyTbl.Post();
    }
    db::Database &db() { return b->KVAcctDatabase.db(); }
};

void startInvoice(TInvoiceDM &dm)
{
    dm.NewInvoiceHeader();
    dm.InvHdrMem.setValue("CltId", kClient);
    dm.InvHdrMem.setValue("JobId", 0);
    dm.InvHdrMem.setValue("InvDate", kInvDate);
    dm.LoadUnbilledTimeLogs(kClient, 0, QDate(), false);
    dm.LoadUnbilledExpenses(kClient, 0, QDate());
}

// Opens the menus along `path` from the window's menu bar and clicks the
// last item, with the mouse as a person does. False when an item is not
// shown (the menus opened on the way are closed again).
bool clickMenu(QMainWindow &window, const QStringList &path)
{
    QWidget *from = window.menuBar();
    for (int i = 0; i < path.size(); ++i) {
        QAction *item = nullptr;
        for (QAction *a : from->actions())
            if (a->text() == path.at(i) && a->isVisible())
                item = a;
        const QRect at = !item                    ? QRect()
                         : from == window.menuBar() ? window.menuBar()->actionGeometry(item)
                                                    : static_cast<QMenu *>(from)->actionGeometry(item);
        if (at.isEmpty()) {
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            return false;
        }
        QTest::mouseClick(from, Qt::LeftButton, {}, at.center());
        if (i + 1 < path.size()) {
            QMenu *next = item->menu();
            if (!next || !QTest::qWaitFor([next] { return next->isVisible(); }))
                return false;
            from = next;
        }
    }
    return true;
}

} // namespace

class TestCompanySettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void entriesUseTheOtherProgramsSettings_data();
    void entriesUseTheOtherProgramsSettings();
    void entrySavedAfterARateChangeStoresTheRateOfTheSave_data();
    void entrySavedAfterARateChangeStoresTheRateOfTheSave();
    void logSavedAfterATaxRateChangeStoresTheRateOfTheSave_data();
    void logSavedAfterATaxRateChangeStoresTheRateOfTheSave();
    void postingsUseTheOtherProgramsRates();
    void invoiceRefusedForAChangedRateGoesOnAtTheNewRate_data();
    void invoiceRefusedForAChangedRateGoesOnAtTheNewRate();
    void clientGivenAnotherCurrencyMeanwhile_data();
    void clientGivenAnotherCurrencyMeanwhile();
    void reloadAtNewRatesKeepsWhatWasTyped_data();
    void reloadAtNewRatesKeepsWhatWasTyped();
    void clientsViewFollowsEditCompany_data();
    void clientsViewFollowsEditCompany();
    void mainWindowOpensTheVariantOfTheFlagAsItIsNow_data();
    void mainWindowOpensTheVariantOfTheFlagAsItIsNow();
};

void TestCompanySettings::initTestCase()
{
    // The main window's toolbar pictures.
    korvel::initCoreResources();
    korvel::initUiResources();
}

void TestCompanySettings::entriesUseTheOtherProgramsSettings_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<double>("taxRate"); // the billing tax rate the entry starts with
    QTest::newRow("time log") << "time log" << 8.1;
    QTest::newRow("employee expense") << "employee expense" << 0.0;
    QTest::newRow("vendor purchase") << "vendor purchase" << 0.0;
}

void TestCompanySettings::entriesUseTheOtherProgramsSettings()
{
    QFETCH(QString, entry);
    QFETCH(double, taxRate);
    Office o;
    // B's screen is open before A changes anything.
    TTimeDM time(*o.b);
    TExpensesDM expenses(*o.b);
    time.openMasters();
    expenses.openEmployees(true);
    expenses.openVendors(true);
    expenses.openClients();
    const auto kind = entry == "vendor purchase" ? TExpensesDM::Kind::Vendor : TExpensesDM::Kind::Employee;

    // One entry for the client: what it starts with, and what is stored.
    const auto enter = [&](double expectedRate) {
        Record stored;
        if (entry == "time log") {
            time.newTimeLog();
            time.setValue("EmpID", 1);
            time.setValue("CltID", kClient);
            time.setValue("LogDate", kInvDate);
            QCOMPARE(time.value("BillingTaxRate").toDouble(), taxRate);
            stored = *o.db().queryOne("SELECT * FROM TimeLog WHERE ID = ?", {time.SaveTimeLog()});
        } else {
            expenses.newRecord(kind);
            expenses.setValue(kind, kind == TExpensesDM::Kind::Vendor ? "VenId" : "EmpId", 1);
            expenses.setValue(kind, "CltId", kClient);
            expenses.setValue(kind, "ExpDate", kInvDate);
            const int id = kind == TExpensesDM::Kind::Vendor ? expenses.SaveVendorExpense() : expenses.SaveExpense();
            stored = *o.db().queryOne(kind == TExpensesDM::Kind::Vendor ? "SELECT * FROM VenExps WHERE ID = ?"
                                                                         : "SELECT * FROM Expenses WHERE ID = ?",
                                      {id});
        }
        QCOMPARE(stored.integer("BillingCurrencyId"), qint64(o.euro));
        QCOMPARE(stored.real("BillingExchangeRate"), expectedRate);
    };

    o.addEuroForClient(0.94);
    o.editCompany(true, 8.1);
    enter(0.94);
    QVERIFY(o.b->MultiCurrencyFlag);
    QCOMPARE(o.b->TaxRate, 8.1);

    // A later rate is the next entry's, on the same screen.
    o.setEuroRate(0.95);
    enter(0.95);
}

void TestCompanySettings::entrySavedAfterARateChangeStoresTheRateOfTheSave_data()
{
    entriesUseTheOtherProgramsSettings_data();
}

// An entry opened before another program changes the client's exchange
// rate and saved after it is stored at the rate of the save, and its amount
// in the base currency is worked out at that rate.
void TestCompanySettings::entrySavedAfterARateChangeStoresTheRateOfTheSave()
{
    QFETCH(QString, entry);
    Office o;
    o.addEuroForClient(1.35);
    o.editCompany(true, 0.0);
    TTimeDM time(*o.b);
    TExpensesDM expenses(*o.b);
    time.openMasters();
    expenses.openEmployees(true);
    expenses.openVendors(true);
    expenses.openClients();
    const auto kind = entry == "vendor purchase" ? TExpensesDM::Kind::Vendor : TExpensesDM::Kind::Employee;
    const bool timeLog = entry == "time log";

    // Opened with the client chosen at 1.35.
    if (timeLog) {
        time.newTimeLog();
        time.setValue("EmpID", 1);
        time.setValue("CltID", kClient);
        time.setValue("LogDate", kInvDate);
        time.setValue("BillingRate", 120.0);
        time.setValue("NoHours", 2.5);
        QCOMPARE(time.value("BillingExchangeRate").toDouble(), 1.35);
    } else {
        expenses.newRecord(kind);
        expenses.setValue(kind, kind == TExpensesDM::Kind::Vendor ? "VenId" : "EmpId", 1);
        expenses.setValue(kind, "CltId", kClient);
        expenses.setValue(kind, "ExpDate", kInvDate);
        expenses.setValue(kind, "BillingRate", 77.77);
        expenses.setValue(kind, "NoUnits", 3.0);
        QCOMPARE(expenses.value(kind, "BillingExchangeRate").toDouble(), 1.35);
    }

    // Another program sets 1.40 before the save.
    o.setEuroRate(1.40);
    const QString table = timeLog ? "TimeLog" : kind == TExpensesDM::Kind::Vendor ? "VenExps" : "Expenses";
    const int id = timeLog                             ? time.SaveTimeLog()
                   : kind == TExpensesDM::Kind::Vendor ? expenses.SaveVendorExpense()
                                                       : expenses.SaveExpense();
    const Record stored = *o.db().queryOne("SELECT * FROM " + table + " WHERE ID = ?", {id});
    QCOMPARE(stored.integer("BillingCurrencyId"), qint64(o.euro));
    QCOMPARE(stored.real("BillingExchangeRate"), 1.40);
    const Money amt = timeLog ? ExtendAmount(120.0, 2.5) : ExtendAmount(3.0, 77.77);
    QCOMPARE(stored.money("AmtBilled"), amt);

    // The view shows it in the base currency at the rate of the save.
    Money shown;
    if (timeLog) {
        time.SelectTimeLogs(0, kClient, 0, QDate(), QDate(), false, true, true, QString());
        const db::MemTable &rows = time.TimeMem();
        for (const db::Row &r : rows)
            if (r.integer("ID") == id)
                shown = r.money("CvtAmtBilled");
    } else {
        if (kind == TExpensesDM::Kind::Vendor)
            expenses.SelectVendorExpenses(0, kClient, 0, QDate(), QDate(), false, true, true, QString());
        else
            expenses.SelectExpenses(0, kClient, 0, QDate(), QDate(), false, true, true, QString());
        for (const Record &r : kind == TExpensesDM::Kind::Vendor ? expenses.SelectVenExpsQry()
                                                                  : expenses.SelectExpensesQry())
            if (r.integer("ID") == id)
                shown = r.money("CvtAmtBilled");
    }
    QCOMPARE(shown, AmountAtRate(amt, 1.40));
}

void TestCompanySettings::logSavedAfterATaxRateChangeStoresTheRateOfTheSave_data()
{
    QTest::addColumn<double>("opened");   // the tax rate of the log as stored before; 0: a new log
    QTest::addColumn<QString>("typed");   // over the tax rate, before the change; empty: nothing
    QTest::addColumn<bool>("saveMore");   // saved with Save & More rather than OK
    QTest::addColumn<bool>("stillTaxable"); // the client, after the other program's change
    QTest::addColumn<double>("stored");
    QTest::newRow("new log") << 0.0 << "" << false << true << 8.0;
    QTest::newRow("new log, Save & More") << 0.0 << "" << true << true << 8.0;
    QTest::newRow("new log, rate typed over") << 0.0 << "5.5" << false << true << 5.5;
    QTest::newRow("new log, client made not taxable") << 0.0 << "" << false << false << 0.0;
    QTest::newRow("opened log at the company's rate") << 7.25 << "" << false << true << 8.0;
    QTest::newRow("opened log, rate typed over") << 7.25 << "6.5" << false << true << 6.5;
    // A rate other than the company's was typed over it once: it stays.
    QTest::newRow("opened log at a rate of its own") << 6.0 << "" << false << true << 6.0;
}

// A time log open in the editor while another program changes the
// company's tax rate from 7.25 to 8.00 is saved with the rate of the save,
// and its tax at that rate; a rate typed over stays as typed.
void TestCompanySettings::logSavedAfterATaxRateChangeStoresTheRateOfTheSave()
{
    QFETCH(double, opened);
    QFETCH(QString, typed);
    QFETCH(bool, saveMore);
    QFETCH(bool, stillTaxable);
    QFETCH(double, stored);
    Office o;
    o.editCompany(false, 7.25);
    const int client = 1; // 90.00 an hour, no project required
    o.a->KVAcctDatabase.db().exec("UPDATE Clients SET Taxable = 1 WHERE ID = ?", {client});
    qint64 id = 0;
    if (opened != 0.0) {
        Record r;
        r.setValue("EmpID", 1);
        r.setValue("CltID", client);
        r.setValue("LogDate", kInvDate);
        for (const char *f : {"NoHours", "NoHoursBilled", "EmpNoHours"})
            r.setValue(f, 2.5);
        for (const char *f : {"BillingRate", "RateBilled"})
            r.setValue(f, 90.0);
        for (const char *f : {"BillingAmt", "AmtBilled"})
            r.setValue(f, QVariant::fromValue(Money::fromUnits(225)));
        for (const char *f : {"BillingTaxRate", "TaxRateBilled"})
            r.setValue(f, opened);
        for (const char *f : {"BillingTaxAmt", "TaxAmtBilled"})
            r.setValue(f, QVariant::fromValue(RoundCurrency(ExtendAmount(opened / 100, 225.0))));
        r.setValue("Billed", false);
        r.setValue("Paid", false);
        id = o.db().insert("TimeLog", r);
    }

    const int logs = o.db().scalar("SELECT COUNT(*) FROM TimeLog").toInt();
    TEditBillingTimeForm form(*o.b);
    ui::ScriptedMessages box;
    QString nextShows;
    double nextHolds = -1;
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] {
            QVERIFY(clicks::activate(&form));
            if (opened == 0.0) {
                form.CltIDCombo->setCurrentIndex(form.CltIDCombo->findData(client));
                QVERIFY(clicks::typeInto(form.NoHoursEdit, regional("2.5")));
                clicks::tab();
            }
            QCOMPARE(form.BillingTaxRateEdit->text(), opened == 0.0 ? regional("7.25") : FormatRate(opened));
            if (!typed.isEmpty()) {
                QVERIFY(clicks::click(form.BillingOverrideCheckBox));
                QVERIFY(clicks::typeInto(form.BillingTaxRateEdit, regional(typed)));
                clicks::tab();
            }
            // The other program, while the log is open.
            o.editCompany(false, 8.0);
            if (!stillTaxable)
                o.a->KVAcctDatabase.db().exec("UPDATE Clients SET Taxable = 0 WHERE ID = ?", {client});
            QVERIFY(clicks::click(saveMore ? form.SaveMoreBtn : form.OkBtn));
            if (saveMore) {
                // The next log starts as the saved one is stored.
                nextShows = form.BillingTaxRateEdit->text();
                nextHolds = form.timeDM().value("BillingTaxRate").toDouble();
                box.queue(QMessageBox::Yes);
                QVERIFY(clicks::click(form.CancelBtn));
            }
        }();
        return form.result();
    });
    if (opened == 0.0)
        form.NewTimeLogForEmployee(1, kInvDate);
    else
        form.EditTimeLog(int(id), "Open log");
    QCOMPARE(runner.count(), 1);
    QCOMPARE(o.db().scalar("SELECT COUNT(*) FROM TimeLog").toInt(), opened == 0.0 ? logs + 1 : logs);
    const Record log = *o.db().queryOne("SELECT * FROM TimeLog WHERE ID = ?",
                                        {id ? id : o.db().scalar("SELECT MAX(ID) FROM TimeLog").toLongLong()});
    QCOMPARE(log.real("BillingTaxRate"), stored);
    QCOMPARE(log.real("TaxRateBilled"), stored);
    QCOMPARE(log.money("BillingAmt").toPlainText(2), QString("225.00"));
    const Money tax = RoundCurrency(ExtendAmount(stored / 100, 225.0));
    QCOMPARE(log.money("BillingTaxAmt"), tax);
    QCOMPARE(log.money("TaxAmtBilled"), tax);
    if (saveMore) {
        QCOMPARE(nextHolds, stored);
        QCOMPARE(nextShows, FormatRate(stored));
    }
}

void TestCompanySettings::postingsUseTheOtherProgramsRates()
{
    Office o;
    // The client's own currency is a client's row, read when the screens
    // open; the switch and the rates are the settings.
    o.addEuroForClient(0.94);
    TInvoiceDM invoices(*o.b);
    TArTransDM payments(*o.b);
    o.editCompany(true, 0.0);

    // The invoice screen offers the work in the client's currency at today's
    // rate, and the invoice is stored at it.
    startInvoice(invoices);
    QVERIFY(!invoices.InvTimeLogMem.isEmpty());
    const Record line = invoices.InvTimeLogMem.at(0).toRecord();
    const Record log = *o.db().queryOne("SELECT BillingRate FROM TimeLog WHERE ID = ?", {line.integer("ID")});
    QCOMPARE(line.real("RateBilled"), Money::fromDouble(log.real("BillingRate") / 0.94).toDouble());

    // A rate changed after the lines were loaded: nothing is posted at a
    // mixture of two rates.
    o.setEuroRate(0.95);
    const int before = o.db().scalar("SELECT count(*) FROM Invoices").toInt();
    try {
        invoices.PostInvoice(1);
        QFAIL("posted at rates changed meanwhile");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains("exchange rates were changed after this invoice's lines were loaded"),
                 qPrintable(e.message()));
    }
    QCOMPARE(o.db().scalar("SELECT count(*) FROM Invoices").toInt(), before);

    startInvoice(invoices);
    const int invId = invoices.PostInvoice(1);
    const Record inv = *o.db().queryOne("SELECT CurrencyId, ExchangeRate FROM Invoices WHERE ID = ?", {invId});
    QCOMPARE(inv.integer("CurrencyId"), qint64(o.euro));
    QCOMPARE(inv.real("ExchangeRate"), 0.95);

    // The payment is taken at the rate of its moment, even one changed
    // while it was entered.
    o.setEuroRate(0.96);
    payments.NewPayment(kInvDate.addDays(5));
    payments.CashHdrMem.setValue("BankID", 1);
    payments.CashHdrMem.setValue("CltID", kClient);
    payments.CashHdrMem.setValue("CheckNo", "3100");
    payments.LoadOpenItems(kClient, o.euro);
    QCOMPARE(payments.CashHdrMem.real("ExchangeRate"), 0.96);
    QVERIFY(payments.CashDtlMem.count() > 0);
    const Money cash = Money::fromDouble(100.0);
    payments.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(cash));
    payments.SetDetailAmount(0, "CashAmt", cash);
    o.setEuroRate(0.97);
    const int paymentId = payments.PostPayment();
    const Record pymt = *o.db().queryOne("SELECT CurrencyId, ExchangeRate FROM ArPymt WHERE ID = ?", {paymentId});
    QCOMPARE(pymt.integer("CurrencyId"), qint64(o.euro));
    QCOMPARE(pymt.real("ExchangeRate"), 0.97);
}

void TestCompanySettings::invoiceRefusedForAChangedRateGoesOnAtTheNewRate_data()
{
    QTest::addColumn<bool>("newCurrency"); // the client given the euro, else the euro's rate changed
    QTest::addColumn<double>("rate");      // the euro's rate when the invoice is posted
    QTest::addColumn<QString>("said");
    QTest::newRow("exchange rate") << false << 0.95
                                   << "The exchange rate of Euro (EUR) has been changed from 0.94 to 0.95.";
    QTest::newRow("client's currency")
        << true << 1.10 << "The currency of Whitfield & Kerr CPAs has been changed from U.S. Dollars (USD) to Euro (EUR).";
}

// An invoice refused because another program changed the client's rate, or
// gave the client another currency, after its lines were loaded is put
// right in place: OK says what changed, the lines are converted again into
// the client's currency at its rate with what was unticked and typed over
// kept, and the next OK posts them all in that currency at that rate.
void TestCompanySettings::invoiceRefusedForAChangedRateGoesOnAtTheNewRate()
{
    QFETCH(bool, newCurrency);
    QFETCH(double, rate);
    QFETCH(QString, said);
    Office o;
    if (newCurrency)
        o.euro = o.addCurrency("Euro", "EUR", rate);
    else
        o.addEuroForClient(0.94);
    o.editCompany(true, 0.0);
    ui::ScriptedMessages messages;
    int lastNumberAtRefusal = -1;
    // Each time line's id and what the screen shows of it (description|hours|rate|amount), before and after.
    QHash<int, QString> before, after;
    int overridden = 0, unticked = 0;
    bool untickedStays = false;
    int resultAfterRefusal = -1;
    QHash<int, Record> atNewRate;
    const auto shownLines = [](TInvoicePreviewForm &s, QHash<int, QString> &into, QHash<int, int> *rowOf = nullptr) {
        const db::MemTable &lines = s.dataModule().InvTimeLogMem;
        for (int row = 0; row < s.rowCount(); ++row) {
            if (s.rowKind(row) != TInvoicePreviewForm::TimeLine)
                continue;
            int id = 0;
            for (const db::Row &l : lines)
                if (l.text("Descr") == s.cellText(row, 2))
                    id = l.id("ID");
            into.insert(id, QStringList{s.cellText(row, 2), s.cellText(row, 4), s.cellText(row, 5),
                                        s.cellText(row, 6)}.join('|'));
            if (rowOf)
                rowOf->insert(id, row);
        }
    };
    ui::ScopedModalRunner runner([&](QDialog *d) {
        if (auto *line = qobject_cast<TOverrideInvoiceLineForm *>(d)) {
            line->show();
            [&] {
                QVERIFY(clicks::activate(line));
                QVERIFY(clicks::typeInto(line->QuantityBilledEdit, regional("2.5")));
                QVERIFY(clicks::typeInto(line->RateBilledEdit, "80"));
                QVERIFY(clicks::click(line->OkBtn));
            }();
            return line->result();
        }
        auto *s = qobject_cast<TInvoicePreviewForm *>(d);
        if (!s)
            return int(QDialog::Rejected);
        s->show();
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(s));
            QHash<int, int> rowOf;
            shownLines(*s, before, &rowOf);
            QVERIFY2(before.size() >= 3 && !before.contains(0), "the client needs three time lines told apart");
            QList<int> ids = before.keys();
            std::sort(ids.begin(), ids.end());
            overridden = ids.at(0);
            unticked = ids.at(1);
            QVERIFY(clicks::clickCell(s->DataGrid, rowOf.value(overridden), 1));
            QVERIFY(clicks::clickCell(s->DataGrid, rowOf.value(unticked), 0));
            QVERIFY(!s->rowIncluded(rowOf.value(unticked)));
            before.clear();
            shownLines(*s, before);

            if (newCurrency)
                o.setClientCurrency(o.euro);
            else
                o.setEuroRate(rate);
            const int lastNumber = o.db().scalar("SELECT NextInvNo FROM NextNums").toInt();
            QVERIFY(clicks::click(s->OkBtn));
            resultAfterRefusal = s->result();
            lastNumberAtRefusal = o.db().scalar("SELECT NextInvNo FROM NextNums").toInt() - lastNumber;
            rowOf.clear();
            shownLines(*s, after, &rowOf);
            untickedStays = !s->rowIncluded(rowOf.value(unticked));
            // What a fresh invoice converts the lines to now.
            TInvoiceDM fresh(*o.b);
            startInvoice(fresh);
            for (const db::Row &l : fresh.InvTimeLogMem)
                atNewRate.insert(l.id("ID"), l.toRecord());
            QVERIFY(clicks::click(s->OkBtn));
        }();
        return s->result();
    });
    TNewDetailJobsInvoiceWithCurrencyForm screen(InvoiceScreenContext::from(*o.b));
    screen.ShowForClient(kClient, false, kInvDate, QDate(), false);

    QCOMPARE(messages.count(), 1);
    const QString text = messages.shown().first().text;
    QVERIFY2(text.startsWith("An error occurred posting New Invoice.\nThe currencies or exchange rates were changed after "
                             "this invoice's lines were loaded. Nothing was posted.\r\n\r\nThe lines have been loaded "
                             "again:\r\n" + said + "\r\n"),
             qPrintable(text));
    QCOMPARE(resultAfterRefusal, 0);
    QCOMPARE(lastNumberAtRefusal, 0);

    QCOMPARE(after.keys().size(), before.keys().size());
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const Record &now = atNewRate.value(it.key());
        if (it.key() == unticked)
            continue; // shows no amount
        if (it.key() == overridden) {
            // What was typed stays: 2.5 h at 80.00.
            QCOMPARE(it.value(), before.value(it.key()));
            QVERIFY2(it.value().endsWith(regionalFigures("|2.50|80.00|200.00")), qPrintable(it.value()));
        } else {
            QVERIFY2(it.value() != before.value(it.key()), qPrintable(it.value()));
            QVERIFY2(it.value().endsWith('|' + FormatAmount(QString(), now.money("AmtBilled"))),
                     qPrintable(it.value() + " / " + FormatAmount(QString(), now.money("AmtBilled"))));
        }
    }
    QVERIFY(untickedStays);

    // Posted at the new rate.
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    const auto inv = o.db().queryOne("SELECT * FROM Invoices WHERE ID = ?", {screen.postedInvoiceId()});
    QVERIFY(inv);
    QCOMPARE(inv->integer("CurrencyId"), qint64(o.euro));
    QCOMPARE(inv->real("ExchangeRate"), rate);
    Money billed;
    for (int id : after.keys()) {
        const Record log = *o.db().queryOne("SELECT * FROM TimeLog WHERE ID = ?", {id});
        QCOMPARE(log.flag("Billed"), id != unticked);
        if (id == unticked)
            continue;
        if (id == overridden)
            QCOMPARE(log.money("AmtBilled"), Money::fromDouble(200.0));
        else
            QCOMPARE(log.money("AmtBilled"), atNewRate.value(id).money("AmtBilled"));
        QCOMPARE(log.integer("BillingCurrencyId"), qint64(o.euro));
        QCOMPARE(log.real("BillingExchangeRate"), rate);
        billed += log.money("AmtBilled");
    }
    QCOMPARE(inv->money("TimeLogAmt"), billed);
}

void TestCompanySettings::reloadAtNewRatesKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("typed");
    QTest::newRow("nothing") << QString() << QVariant();
    QTest::newRow("hours") << "NoHoursBilled" << QVariant(2.0);
    QTest::newRow("rate") << "RateBilled" << QVariant(80.0);
    QTest::newRow("amount") << "AmtBilled" << QVariant::fromValue(Money::fromDouble(123.45));
    QTest::newRow("tax rate") << "TaxRateBilled" << QVariant(10.0);
    QTest::newRow("tax") << "TaxAmtBilled" << QVariant::fromValue(Money::fromDouble(4.56));
    QTest::newRow("description") << "Descr" << QVariant("Typed over");
}

// A line converted again at new rates is what the same line loaded now with
// the same figure typed over it would be: the typed figure stays, and what
// follows from the rate (and from the typed figure) is worked out anew.
void TestCompanySettings::reloadAtNewRatesKeepsWhatWasTyped()
{
    QFETCH(QString, field);
    QFETCH(QVariant, typed);
    Office o;
    o.addEuroForClient(0.94);
    o.editCompany(true, 0.0);
    TInvoiceDM invoice(*o.b);
    startInvoice(invoice);
    QVERIFY(!invoice.InvTimeLogMem.isEmpty());
    const int id = invoice.InvTimeLogMem.at(0).id("ID");
    if (!field.isEmpty())
        invoice.SetTimeLogField(0, field, typed);

    o.setEuroRate(0.95);
    QVERIFY_THROWS_EXCEPTION(StaleRowsError, invoice.PostInvoice(1));
    const TInvoiceDM::StaleLines said = invoice.ReloadStaleLines();
    QCOMPARE(said.said.value(0), QString("The exchange rate of Euro (EUR) has been changed from 0.94 to 0.95."));

    TInvoiceDM now(*o.b);
    startInvoice(now);
    const int row = now.InvTimeLogMem.find({db::SortKey{"ID"}}, {id});
    if (!field.isEmpty())
        now.SetTimeLogField(row, field, typed);
    const int reloaded = invoice.InvTimeLogMem.find({db::SortKey{"ID"}}, {id});
    for (const char *f : {"NoHoursBilled", "RateBilled", "AmtBilled", "TaxRateBilled", "TaxAmtBilled", "Descr"})
        QCOMPARE(invoice.InvTimeLogMem.at(reloaded).value(f), now.InvTimeLogMem.at(row).value(f));
    const int invId = invoice.PostInvoice(1);
    QCOMPARE(o.db().scalar("SELECT ExchangeRate FROM Invoices WHERE ID = ?", {invId}).toDouble(), 0.95);
}

void TestCompanySettings::clientGivenAnotherCurrencyMeanwhile_data()
{
    QTest::addColumn<QString>("from"); // the client's currency as the lines are loaded
    QTest::addColumn<QString>("to");   // and as another program (or screen) sets it
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("said"); // empty: nothing to refuse
    const QString s = QStringLiteral("The currency of Whitfield & Kerr CPAs has been changed from %1 to %2.");
    const QString usd = "U.S. Dollars (USD)", eur = "Euro (EUR)", gbp = "Pound Sterling (GBP)";
    QTest::newRow("into a foreign one") << "USD" << "EUR" << "other program" << true << s.arg(usd, eur);
    QTest::newRow("back home") << "EUR" << "USD" << "other program" << true << s.arg(eur, usd);
    QTest::newRow("one foreign for another") << "EUR" << "GBP" << "other program" << true << s.arg(eur, gbp);
    QTest::newRow("this program's client editor") << "USD" << "EUR" << "this program" << true << s.arg(usd, eur);
    QTest::newRow("while OK posts") << "USD" << "EUR" << "while posting" << true << s.arg(usd, eur);
    QTest::newRow("multi-currency off") << "USD" << "EUR" << "other program" << false << s.arg(usd, eur);
    QTest::newRow("changed and changed back") << "USD" << "EUR" << "and back" << true << QString();
}

// A client given another currency between the loading of its lines and OK
// is caught as a changed rate is: nothing is posted, OK says what changed,
// the lines are loaded again in the client's currency with what was ticked
// and typed kept, and the next OK posts every line in that one currency at
// its one rate, the invoice its lines' sum.
void TestCompanySettings::clientGivenAnotherCurrencyMeanwhile()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, how);
    QFETCH(bool, multi);
    QFETCH(QString, said);
    Office o;
    const QHash<QString, int> ids{{"USD", 1}, {"EUR", o.addCurrency("Euro", "EUR", 1.10)},
                                  {"GBP", o.addCurrency("Pound Sterling", "GBP", 1.25)}};
    const QHash<QString, double> rates{{"USD", 1.0}, {"EUR", 1.10}, {"GBP", 1.25}};
    if (from != "USD")
        o.setClientCurrency(ids.value(from));
    o.editCompany(multi, 0.0);

    TInvoiceDM invoice(*o.b);
    startInvoice(invoice);
    QVERIFY(invoice.InvTimeLogMem.count() >= 3);
    // Hours typed over one line, another left off.
    const auto entries = [](TInvoiceDM &dm, int typed, int unticked) {
        const int t = dm.InvTimeLogMem.find({db::SortKey{"ID"}}, {typed});
        const int u = dm.InvTimeLogMem.find({db::SortKey{"ID"}}, {unticked});
        dm.SetTimeLogField(t, "NoHoursBilled", 2.0);
        dm.InvTimeLogMem.setValue(u, "Selected", false);
    };
    const int typed = invoice.InvTimeLogMem.at(0).id("ID");
    const int unticked = invoice.InvTimeLogMem.at(1).id("ID");
    entries(invoice, typed, unticked);

    bool changed = false;
    if (how == "other program" || how == "and back") {
        o.setClientCurrency(ids.value(to));
        if (how == "and back")
            o.setClientCurrency(ids.value(from));
    } else if (how == "this program") {
        o.setClientCurrency(ids.value(to), o.b.get());
    } else {
        // Past the check before the posting, before its transaction.
        invoice.context().debugLine = [&](const QString &line) {
            if (line == "Locate Currency" && !changed) {
                changed = true;
                o.setClientCurrency(ids.value(to));
            }
        };
    }

    const QString posted = said.isEmpty() ? from : to;
    if (!said.isEmpty()) {
        const int lastNumber = o.db().scalar("SELECT NextInvNo FROM NextNums").toInt();
        const int invoices = o.db().scalar("SELECT count(*) FROM Invoices").toInt();
        QVERIFY_THROWS_EXCEPTION(StaleRowsError, invoice.PostInvoice(1));
        QCOMPARE(o.db().scalar("SELECT NextInvNo FROM NextNums").toInt(), lastNumber);
        QCOMPARE(o.db().scalar("SELECT count(*) FROM Invoices").toInt(), invoices);
        QCOMPARE(invoice.ReloadStaleLines().said.value(0), said);

        // Each line as a screen opened now shows it with the same entries.
        TInvoiceDM now(*o.b);
        startInvoice(now);
        entries(now, typed, unticked);
        QCOMPARE(invoice.InvTimeLogMem.count(), now.InvTimeLogMem.count());
        for (const db::Row &line : now.InvTimeLogMem) {
            const int at = invoice.InvTimeLogMem.find({db::SortKey{"ID"}}, {line.id("ID")});
            QVERIFY(at >= 0);
            for (const char *f : {"NoHoursBilled", "RateBilled", "AmtBilled", "TaxRateBilled", "TaxAmtBilled", "Selected"})
                QCOMPARE(invoice.InvTimeLogMem.at(at).value(f), line.value(f));
        }
    }

    const int invId = invoice.PostInvoice(1);
    const Record inv = *o.db().queryOne("SELECT * FROM Invoices WHERE ID = ?", {invId});
    QCOMPARE(inv.integer("CurrencyId"), qint64(ids.value(posted)));
    QCOMPARE(inv.real("ExchangeRate"), rates.value(posted));
    const RecordSet logs = o.db().query("SELECT * FROM TimeLog WHERE InvID = ?", {invId});
    QCOMPARE(int(logs.size()), invoice.InvTimeLogMem.count() - 1);
    Money billed;
    for (const Record &log : logs) {
        QCOMPARE(log.integer("BillingCurrencyId"), inv.integer("CurrencyId"));
        QCOMPARE(log.real("BillingExchangeRate"), inv.real("ExchangeRate"));
        QVERIFY(log.id("ID") != unticked);
        if (log.id("ID") == typed)
            QCOMPARE(log.real("NoHoursBilled"), 2.0);
        billed += log.money("AmtBilled");
    }
    QCOMPARE(inv.money("TimeLogAmt"), billed);
}

void TestCompanySettings::clientsViewFollowsEditCompany_data()
{
    QTest::addColumn<bool>("otherProgram");
    QTest::newRow("this program") << false;
    QTest::newRow("another program") << true;
}

void TestCompanySettings::clientsViewFollowsEditCompany()
{
    QFETCH(bool, otherProgram);
    Office o;
    TKVAcctDM &viewer = otherProgram ? *o.b : *o.a;
    TSetupClientsForm list(SetupScreenContext::from(viewer));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    o.addEuroForClient(0.94);
    o.editCompany(true, 8.1);

    ui::ScriptedMessages box;
    bool opened = false;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *editor = qobject_cast<TEditClientsWithCurrencyForm *>(d);
        if (!editor)
            return int(QDialog::Rejected);
        opened = true;
        [&] {
            QVERIFY(editor->findChild<QComboBox *>("CurrencyCombo"));
            QVERIFY(editor->findChild<QCheckBox *>("TaxableCheckBox")->isChecked());
        }();
        return int(QDialog::Rejected);
    });
    QVERIFY(clicks::clickAnchor(list.AdvPanel1, "newclient"));
    QVERIFY2(opened, "New Client did not open the editor with the client's currency");
}

void TestCompanySettings::mainWindowOpensTheVariantOfTheFlagAsItIsNow_data()
{
    QTest::addColumn<QStringList>("path"); // "outlook:" for an outlook bar item
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("withCurrency");
    QTest::newRow("home view, from the outlook bar")
        << QStringList{"outlook:View", "Home"} << "TClientHomeViewForm" << "TClientHomeViewWithCurrencyForm";
    QTest::newRow("bank accounts") << QStringList{"Set&up", "&Bank Accounts"} << "TSetupBankAcctsForm"
                                   << "TSetupBankAcctsWithCurrencyForm";
    QTest::newRow("billing list") << QStringList{"&Print", "Clients", "Billing List"} << "TClientsBillingRptForm"
                                  << "TClientsBillingWithCurrencyRptForm";
    // The Setup menu shows the item of the flag as it is when it opens.
    QTest::newRow("currency information") << QStringList{"Set&up", "Currenc&y Information"} << "TSetupCurrencyForm"
                                          << "";
    QTest::newRow("exchange rates") << QStringList{"Set&up", "Currency/E&xchange Rates"} << ""
                                    << "TSetupCurrenciesForm";
}

// B's main window is open on the company while A ticks Multiple Currencies:
// B's next command opens the currency variant, not the screen of the flag
// as B read it when it opened the company.
void TestCompanySettings::mainWindowOpensTheVariantOfTheFlagAsItIsNow()
{
    QFETCH(QStringList, path);
    QFETCH(QString, plain);
    QFETCH(QString, withCurrency);
    Office o;
    QVERIFY(!o.b->MultiCurrencyFlag);
    o.b->GettingStarted = false;
    o.b->DefaultView = 3; // nothing docked at the start
    o.b->DefaultEmpId = false;
    o.b->TimerRunning = 0;

    // Both variants, as stand-ins that note which one was made.
    QStringList made;
    std::vector<std::unique_ptr<ScopedScreen>> screens;
    for (const QString &name : {plain, withCurrency}) {
        if (name.isEmpty())
            continue;
        screens.push_back(std::make_unique<ScopedScreen>(name, [&made, name]() -> QObject * {
            made << name;
            if (name.endsWith("RptForm"))
                return new QObject;
            return name.startsWith("TSetup") ? new QDialog : new QWidget;
        }));
    }
    ui::ScopedModalRunner runner([](QDialog *) { return int(QDialog::Rejected); });
    ui::ScriptedMessages box;

    TMenuForm menu(*o.b);
    menu.FormActivate();
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    const auto open = [&] {
        if (path.first().startsWith("outlook:"))
            return menu.OutlookBar->clickItem(path.first().mid(8), path.last());
        return clickMenu(menu, path);
    };

    QCOMPARE(open(), !plain.isEmpty());
    if (!plain.isEmpty())
        QCOMPARE(made, QStringList{plain});
    made.clear();

    o.editCompany(true, 0.0);
    // A home view still open follows the currencies itself: the main window
    // would bring it forward rather than make the other. Closed, the other
    // is made.
    if (QWidget *docked = plain.isEmpty() ? nullptr : FindFormByClassName(plain))
        docked->close();
    QCOMPARE(open(), !withCurrency.isEmpty());
    QCOMPARE(made, withCurrency.isEmpty() ? QStringList() : QStringList{withCurrency});
    QVERIFY(o.b->MultiCurrencyFlag);
    QCOMPARE(box.count(), 0);
}

QTEST_MAIN(TestCompanySettings)
#include "tst_companysettings.moc"
