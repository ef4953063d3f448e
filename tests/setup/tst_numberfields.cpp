#include "SampleCompany.h"
#include "Clicks.h"
#include "RegionalNumbers.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/core/RegionalSettings.h"
#include "app/forms/EditCompanyForm.h"
#include "billing/BillingContext.h"
#include "billing/forms/NewCltDepositForm.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/forms/EditClientsForm.h"
#include "setup/forms/EditCurrencyForm.h"
#include "setup/forms/EditJobsWithCurrencyForm.h"
#include "setup/forms/SetupScreenContext.h"
#include "setup/forms/XPEditEmployeesForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using ui::ScriptedMessages;

namespace {

// The field shown, as a user clicks the tab of the page that holds it.
void bringIntoView(QWidget *field)
{
    for (QWidget *w = field; w && w->parentWidget(); w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()))
            if (tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
}

// Twenty nines: past the largest amount, which no rate, hours or budget
// figure may pass either.
QString tooLarge()
{
    return QString(20, QLatin1Char('9'));
}

// What the refusal of `typed` says.
QString refusalOf(const QString &typed)
{
    return typed == tooLarge() ? MoneyRangeError().message() : InvalidNumberMessage(typed);
}

// The editor opened on its record, worked by `runner` while it is shown.
void openEditor(TKVAcctDM &kv, const QString &editor)
{
    if (editor == "client") {
        TEditClientsForm form(SetupScreenContext::from(kv));
        form.EditClient(1, "client");
    } else if (editor == "project") {
        TEditJobsWithCurrencyForm form(SetupContext::from(kv), false);
        form.EditProject(6, "project");
    } else if (editor == "employee") {
        TXPEditEmployeesForm form(kv);
        form.EditEmployee(1, "employee");
    } else if (editor == "currency") {
        TEditCurrencyForm form(kv);
        form.EditCurrency(1, "currency");
    } else if (editor == "company") {
        TEditCompanyForm form(kv, 1);
        QVERIFY(form.Located);
        ui::execModal(&form);
    } else if (editor == "payment") {
        TNewCltDepositForm form(kv.KVAcctDatabase, BillingContext::fromCompany(kv.KVAcctDatabase.db()));
        form.ShowFor(1);
    }
}
} // namespace

// Letters and other text that is no number, typed into the number fields of
// the editors, are refused with a message where they were typed: the text
// and the focus stay, OK saves nothing, and the stored value is the one the
// record had. One table across the editors that keep money, rates, units and
// hours (the time-log and expense editors have their own, fuller tests).
class TestNumberFields : public QObject
{
    Q_OBJECT
private slots:
    void lettersRefused_data();
    void lettersRefused();
    void tooLargeRefusedThenMended_data();
    void tooLargeRefusedThenMended();
    void tooLargeStoredStillOpens_data();
    void tooLargeStoredStillOpens();
    void ratesKeepTheDecimalsShown_data();
    void ratesKeepTheDecimalsShown();
    void keypadDecimalKeyTypesTheRegionsSeparator_data();
    void keypadDecimalKeyTypesTheRegionsSeparator();
};

void TestNumberFields::lettersRefused_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column"); // SQL of the stored value
    // The separator the region does not use for decimals ("1,5" under a
    // decimal point, "1.5" under a decimal comma).
    const QString otherSeparator = RegionalSettings::current().decimalSeparator == "," ? "1.5" : "1,5";
    // A number past the largest amount is refused in words as text is.
    for (const QString &typed : {QString("abc"), QString("12abc"), otherSeparator, tooLarge()}) {
        QTest::addRow("client rate %s", qPrintable(typed)) << "client" << "BillingRateEdit" << typed
                                               << "SELECT BillingRate FROM Clients WHERE ID = 1";
        QTest::addRow("project budgeted hours %s", qPrintable(typed)) << "project" << "NoHoursEdit" << typed
                                                          << "SELECT NoHours FROM Jobs WHERE ID = 6";
        QTest::addRow("project rate %s", qPrintable(typed)) << "project" << "BillingRateEdit" << typed
                                                << "SELECT BillingRate FROM Jobs WHERE ID = 6";
        QTest::addRow("project budget %s", qPrintable(typed)) << "project" << "BillingAmtEdit" << typed
                                                  << "SELECT BillingAmt FROM Jobs WHERE ID = 6";
        QTest::addRow("employee rate %s", qPrintable(typed)) << "employee" << "HourlyRateEdit" << typed
                                                 << "SELECT HourlyRate FROM Employee WHERE ID = 1";
        QTest::addRow("exchange rate %s", qPrintable(typed)) << "currency" << "ExchangeRateEdit" << typed
                                                 << "SELECT ExchangeRate FROM Currency WHERE ID = 1";
        QTest::addRow("company tax rate %s", qPrintable(typed)) << "company" << "TaxRateEdit" << typed
                                                    << "catalog: TaxRate";
        QTest::addRow("payment check amount %s", qPrintable(typed)) << "payment" << "CheckAmt2Edit" << typed
                                                        << "SELECT COUNT(*) FROM ArPymt";
    }
}

void TestNumberFields::lettersRefused()
{
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    TestEnv env;
    TKVAcctDM kv;
    installFirstCompany(kv, true);
    db::Database &db = kv.KVAcctDatabase.db();
    // The company's own row is kept in the catalog, the rest in its tables.
    const auto stored = [&] {
        if (column.startsWith("catalog: "))
            return kv.CompanyRecord(kv.CurrentCompany)->value(column.mid(9));
        return db.scalar(column);
    };
    const QVariant before = stored();

    ScriptedMessages box;
    QStringList afterTab, afterOk;
    QWidget *edit = nullptr, *focusAfterOk = nullptr;
    QString shownAfterOk;
    bool openAfterOk = false;
    // The company editor reads its fields when OK is pressed; the others
    // as each field is left.
    const bool saysAtTab = editor != "company";
    const auto work = [&](QDialog *d) {
        auto *e = d->findChild<QLineEdit *>(field);
        edit = e;
        [&] {
            QVERIFY2(e, qPrintable(field));
            QVERIFY(clicks::activate(d));
            bringIntoView(e);
            QVERIFY(clicks::typeInto(e, typed));
        }();
        clicks::tab();
        for (const ui::MessageShown &m : box.shown())
            afterTab << m.text;
        [&] { QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn"))); }();
        for (const ui::MessageShown &m : box.shown())
            afterOk << m.text;
        focusAfterOk = clicks::focused();
        shownAfterOk = e ? e->text() : QString();
        openAfterOk = d->isVisible() && d->result() != QDialog::Accepted;
        box.queue(QMessageBox::Yes); // "Discard Changes?"
        if (auto *cancel = d->findChild<QPushButton *>("CancelBtn"))
            cancel->click();
        if (d->isVisible())
            d->reject();
        return d->result();
    };
    ui::ScopedModalRunner runner(work);

    openEditor(kv, editor);

    const QString message = refusalOf(typed);
    QCOMPARE(runner.count() >= 1, true);
    QCOMPARE(afterTab, saysAtTab ? QStringList{message} : QStringList());
    QCOMPARE(afterOk.mid(0, afterTab.size() + 1), afterTab + QStringList{message});
    QCOMPARE(box.shown().first().title, QApplication::applicationName());
    QVERIFY(openAfterOk);
    QCOMPARE(focusAfterOk, edit);
    QCOMPARE(shownAfterOk, typed);
    QVERIFY(Record::sameValue(stored(), before));
}

namespace {

QVariant storedValue(TKVAcctDM &kv, const QString &column)
{
    if (column.startsWith("catalog: "))
        return kv.CompanyRecord(kv.CurrentCompany)->value(column.mid(9));
    return kv.KVAcctDatabase.db().scalar(column);
}

void numberEditors()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column"); // SQL of the stored value
    QTest::newRow("client rate") << "client" << "BillingRateEdit" << "SELECT BillingRate FROM Clients WHERE ID = 1";
    QTest::newRow("project budgeted hours") << "project" << "NoHoursEdit" << "SELECT NoHours FROM Jobs WHERE ID = 6";
    QTest::newRow("project rate") << "project" << "BillingRateEdit" << "SELECT BillingRate FROM Jobs WHERE ID = 6";
    QTest::newRow("employee rate") << "employee" << "HourlyRateEdit" << "SELECT HourlyRate FROM Employee WHERE ID = 1";
    QTest::newRow("exchange rate") << "currency" << "ExchangeRateEdit"
                                   << "SELECT ExchangeRate FROM Currency WHERE ID = 1";
}

} // namespace

void TestNumberFields::tooLargeRefusedThenMended_data()
{
    numberEditors();
    QTest::newRow("project budget") << "project" << "BillingAmtEdit"
                                    << "SELECT BillingAmt / 10000.0 FROM Jobs WHERE ID = 6"; // ten-thousandths
    QTest::newRow("company tax rate") << "company" << "TaxRateEdit" << "catalog: TaxRate";
}

// Past the largest amount, refused in words; the figure mended to 100 and
// OK: the dialog closes and 100 is stored, nothing of the refused one.
void TestNumberFields::tooLargeRefusedThenMended()
{
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(QString, column);
    TestEnv env;
    TKVAcctDM kv;
    installFirstCompany(kv, true);
    ScriptedMessages box;
    bool closed = false;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *e = d->findChild<QLineEdit *>(field);
        [&] {
            QVERIFY2(e, qPrintable(field));
            QVERIFY(clicks::activate(d));
            bringIntoView(e);
            QVERIFY(clicks::typeInto(e, tooLarge()));
            if (editor == "company") // it reads its fields on OK
                QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
            else
                clicks::tab();
            QCOMPARE(box.count(), 1);
            QCOMPARE(box.last().text, MoneyRangeError().message());
            QCOMPARE(clicks::focused(), static_cast<QWidget *>(e));
            QVERIFY(clicks::typeInto(e, "100"));
            clicks::tab();
            QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
            closed = !d->isVisible();
        }();
        if (d->isVisible())
            d->reject();
        return d->result();
    });
    openEditor(kv, editor);
    QCOMPARE(runner.count(), 1);
    QCOMPARE(box.count(), 1);
    QVERIFY(closed);
    QCOMPARE(storedValue(kv, column).toDouble(), 100.0);
}

void TestNumberFields::tooLargeStoredStillOpens_data()
{
    numberEditors();
}

// A figure past the largest amount stored by other means (an older version
// took one): the record still opens, showing it; Escape and the close box
// leave, OK unchanged keeps it as it was, and it can be mended.
void TestNumberFields::tooLargeStoredStillOpens()
{
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(QString, column);
    TestEnv env;
    TKVAcctDM kv;
    installFirstCompany(kv, true);
    db::Database &db = kv.KVAcctDatabase.db();
    const QString update = QString(column).replace(QRegularExpression("^SELECT (\\w+) FROM (\\w+) WHERE"),
                                                   "UPDATE \\2 SET \\1 = 1e20 WHERE");
    QCOMPARE(db.exec(update), 1);
    ScriptedMessages box;
    for (const QString &step : {"Escape", "close box", "OK unchanged", "mended"}) {
        QString shown;
        bool closed = false;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            auto *e = d->findChild<QLineEdit *>(field);
            [&] {
                QVERIFY2(e, qPrintable(field));
                QVERIFY(clicks::activate(d));
                bringIntoView(e);
                shown = e->text();
                if (step == QLatin1String("Escape"))
                    QTest::keyClick(clicks::focused(), Qt::Key_Escape);
                else if (step == QLatin1String("close box"))
                    d->close();
                else if (step == QLatin1String("OK unchanged"))
                    QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
                else {
                    QVERIFY(clicks::typeInto(e, "100"));
                    clicks::tab();
                    QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
                }
                closed = !d->isVisible();
            }();
            if (d->isVisible())
                d->reject();
            return d->result();
        });
        openEditor(kv, editor);
        QVERIFY2(runner.count() == 1, qPrintable(step));
        QVERIFY2(closed, qPrintable(step));
        QVERIFY2(shown.remove(QRegularExpression("\\D")).startsWith("100000000000000000000"), qPrintable(shown));
        QVERIFY2(box.count() == 0, qPrintable(step + ": " + box.last().text));
        QCOMPARE(storedValue(kv, column).toDouble(), step == QLatin1String("mended") ? 100.0 : 1e20);
    }
}

void TestNumberFields::ratesKeepTheDecimalsShown_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    // A rate shows the decimals it keeps, two and up to four: what time logs
    // take from it is the rate the screen showed.
    QTest::newRow("client rate") << "client" << "BillingRateEdit" << "SELECT BillingRate FROM Clients WHERE ID = 1"
                                 << "12.345" << "12.345" << 12.345;
    QTest::newRow("client rate with five decimals")
        << "client" << "BillingRateEdit" << "SELECT BillingRate FROM Clients WHERE ID = 1" << "12.34567" << "12.3457"
        << 12.3457;
    QTest::newRow("project rate") << "project" << "BillingRateEdit" << "SELECT BillingRate FROM Jobs WHERE ID = 6"
                                  << "12.345" << "12.345" << 12.345;
    QTest::newRow("project rate with one decimal")
        << "project" << "BillingRateEdit" << "SELECT BillingRate FROM Jobs WHERE ID = 6" << "12.5" << "12.50" << 12.5;
    QTest::newRow("employee rate") << "employee" << "HourlyRateEdit"
                                   << "SELECT HourlyRate FROM Employee WHERE ID = 1" << "12.34567" << "12.3457"
                                   << 12.3457;
    // The company editor takes its fields on OK, and shows the rate kept
    // when it is opened again.
    QTest::newRow("company tax rate") << "company" << "TaxRateEdit" << "catalog: TaxRate" << "8.875" << "8.875"
                                      << 8.875;
    QTest::newRow("company tax rate with five decimals")
        << "company" << "TaxRateEdit" << "catalog: TaxRate" << "8.87549" << "8.8755" << 8.8755;
}

void TestNumberFields::ratesKeepTheDecimalsShown()
{
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    typed = regional(typed);
    shown = regional(shown);
    TestEnv env;
    TKVAcctDM kv;
    installFirstCompany(kv, true);
    ScriptedMessages box;
    QString shownAfterTab;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *e = d->findChild<QLineEdit *>(field);
        [&] {
            QVERIFY2(e, qPrintable(field));
            QVERIFY(clicks::activate(d));
            bringIntoView(e);
            QVERIFY(clicks::typeInto(e, typed));
        }();
        clicks::tab();
        shownAfterTab = e ? e->text() : QString();
        [&] { QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn"))); }();
        return d->result();
    });
    if (editor == "company") {
        {
            TEditCompanyForm form(kv, 1);
            QVERIFY(form.Located);
            ui::execModal(&form);
        }
        QCOMPARE(shownAfterTab, typed);
        QCOMPARE(box.count(), 0);
        QCOMPARE(kv.CompanyRecord(kv.CurrentCompany)->real(column.mid(9)), stored);
        // Opened again, it shows the rate it keeps.
        TEditCompanyForm again(kv, 1);
        QCOMPARE(again.findChild<QLineEdit *>(field)->text(), shown);
        return;
    }
    if (editor == "client") {
        TEditClientsForm form(SetupScreenContext::from(kv));
        form.EditClient(1, "client");
    } else if (editor == "project") {
        TEditJobsWithCurrencyForm form(SetupContext::from(kv), false);
        form.EditProject(6, "project");
    } else if (editor == "employee") {
        TXPEditEmployeesForm form(kv);
        form.EditEmployee(1, "employee");
    }
    QCOMPARE(runner.count(), 1);
    QCOMPARE(box.count(), 0);
    QCOMPARE(shownAfterTab, shown);
    QCOMPARE(kv.KVAcctDatabase.db().scalar(column).toDouble(), stored);
}

// The numeric keypad's decimal key types the region's decimal separator
// (under a decimal comma a point would be refused), whatever the keyboard
// layout gives it: typed into a rate and stored.
void TestNumberFields::keypadDecimalKeyTypesTheRegionsSeparator_data()
{
    QTest::addColumn<QLocale>("region");
    QTest::addColumn<QString>("shown");
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "97,50";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "97,50";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "97.50";
}

void TestNumberFields::keypadDecimalKeyTypesTheRegionsSeparator()
{
    QFETCH(QLocale, region);
    QFETCH(QString, shown);
    ScopedRegionalSettings scoped(RegionalSettings::fromLocale(region));
    TestEnv env;
    TKVAcctDM kv;
    installFirstCompany(kv, true);
    ScriptedMessages box;
    QString typed;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *e = d->findChild<QLineEdit *>("HourlyRateEdit");
        [&] {
            QVERIFY(e);
            QVERIFY(clicks::activate(d));
            QVERIFY(clicks::typeInto(e, "97"));
            // The keypad's key, as the keyboard layouts that give a point send it.
            QTest::keyClick(e, Qt::Key_Period, Qt::KeypadModifier);
            QTest::keyClicks(e, "5");
            typed = e->text();
            clicks::tab();
            QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
        }();
        return d->result();
    });
    TXPEditEmployeesForm form(kv);
    form.EditEmployee(1, "employee");
    QCOMPARE(typed, shown.chopped(1));
    QCOMPARE(box.count(), 0);
    QCOMPARE(kv.KVAcctDatabase.db().scalar("SELECT HourlyRate FROM Employee WHERE ID = 1").toDouble(), 97.5);
}

QTEST_MAIN(TestNumberFields)
#include "tst_numberfields.moc"

