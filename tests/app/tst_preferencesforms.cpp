/*
 * Tests the user preferences dialog and the employee login dialog, each on its own and as opened
 * from the main window. Every test gets a fresh TestEnv with the first company installed by init.
 * cleanup closes the visible windows, delivers deferred deletes and only then drops the
 * environment. A dialog that the main window opens modally is handled by a ScopedModalRunner
 * callback, which acts on the dialog and returns its result. startModule gives each test a module
 * whose settings the test then adjusts.
 */
#include "SampleCompany.h"
#include "TestEnv.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "app/forms/EmployeeLoginForm.h"
#include "app/forms/ScreenRegistry.h"
#include "app/forms/SetPreferencesForm.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/UiResources.h"
#include "shell/MenuForm.h"
#include "shell/OutlookBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

using ui::ScriptedMessages;

class TestPreferencesForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void preferencesOkStoresAllThree_data();
    void preferencesOkStoresAllThree();
    void preferencesCancelAlwaysAsks_data();
    void preferencesCancelAlwaysAsks();
    void preferencesFromTheMenuSwitchTheOutlookBar();
    void loginChoosesTheCurrentEmployee_data();
    void loginChoosesTheCurrentEmployee();
    void loginAtFirstActivation_data();
    void loginAtFirstActivation();

private:
    std::unique_ptr<TKVAcctDM> startModule();
    // Created anew in init and reset in cleanup, so no test sees files left by another.
    std::unique_ptr<TestEnv> m_env;
};

void TestPreferencesForms::initTestCase()
{
    korvel::initCoreResources();
    korvel::initUiResources();
    QApplication::setApplicationName("Korvel Project Billing(tm)");
    registerProgramScreens();
}

void TestPreferencesForms::init()
{
    m_env = std::make_unique<TestEnv>();
    TKVAcctDM first;
    installFirstCompany(first, true);
}

void TestPreferencesForms::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    // Objects queued with deleteLater are destroyed here, while the test environment still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_env.reset();
}

std::unique_ptr<TKVAcctDM> TestPreferencesForms::startModule()
{
    // Shared starting values. Tests override what they need; loginAtFirstActivation, for example,
    // turns DefaultEmpId back on and clears CurrentEmpId.
    auto kvacct = std::make_unique<TKVAcctDM>();
    kvacct->GettingStarted = false;
    kvacct->DefaultView = 3;
    kvacct->DefaultEmpId = false;
    kvacct->MainFormSettings.Top = -1000;
    return kvacct;
}

void TestPreferencesForms::preferencesOkStoresAllThree_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::newRow("all switched on") << false << true;
    QTest::newRow("all switched off") << true << false;
}

void TestPreferencesForms::preferencesOkStoresAllThree()
{
    QFETCH(bool, before);
    QFETCH(bool, after);
    KVAcctSettings s;
    // All three flags and their texts start from before, so each row tests a full switch of every
    // box.
    s.DateMask = s.DefaultEmpId = s.OutlookBar = before;
    s.DateMaskText = s.DefaultEmpIdText = s.OutlookBarText = KVAcctSettings::yesNo(before);
    TSetPreferencesForm form(s);
    QList<bool> shown;
    // Records each call. After OK, exactly one call carrying after is expected.
    form.showOutlookBar = [&](bool on) { shown << on; };
    QCOMPARE(form.windowTitle(), QString("User Preferences"));
    QCOMPARE(form.property("helpContext").toInt(), 22020);
    for (QCheckBox *box : {form.UseDateMaskCheckBox, form.DefaultEmpIdCheckBox, form.OutlookBarCheckBox}) {
        QCOMPARE(box->isChecked(), before);
        box->setChecked(after);
    }
    QCOMPARE(form.DefaultEmpIdCheckBox->text(), QString("Employee &Login at Startup"));
    form.OkBtn->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(QList<bool>({s.DateMask, s.DefaultEmpId, s.OutlookBar}), QList<bool>({after, after, after}));
    const QString text = after ? "Yes" : "No";
    QCOMPARE(QStringList({s.DateMaskText, s.DefaultEmpIdText, s.OutlookBarText}), QStringList({text, text, text}));
    QCOMPARE(shown, QList<bool>{after});
}

void TestPreferencesForms::preferencesCancelAlwaysAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("Yes closes") << int(QMessageBox::Yes) << true;
    QTest::newRow("No stays") << int(QMessageBox::No) << false;
}

void TestPreferencesForms::preferencesCancelAlwaysAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    KVAcctSettings s;
    s.DateMask = true;
    s.DateMaskText = "Yes";
    TSetPreferencesForm form(s);
    form.show();
    form.UseDateMaskCheckBox->setChecked(false);
    ScriptedMessages box;
    // One answer is queued for the confirmation. Either way the unchecked box must not reach s,
    // because OK was never pressed.
    box.queue(QMessageBox::StandardButton(answer));
    form.CancelBtn->click();
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.last().text, QString("Discard Changes?"));
    QCOMPARE(box.last().title, QString("Confirm"));
    QCOMPARE(box.last().defaultButton, QMessageBox::No);
    QCOMPARE(!form.isVisible(), closed);
    QVERIFY(s.DateMask);
    QCOMPARE(s.DateMaskText, QString("Yes"));
}

void TestPreferencesForms::preferencesFromTheMenuSwitchTheOutlookBar()
{
    ScriptedMessages box;
    auto kv = startModule();
    kv->OutlookBar = true;
    kv->OutlookBarText = "Yes";
    TMenuForm menu(*kv);
    menu.FormActivate();
    menu.show();
    QVERIFY(!menu.OutlookBar->isHidden());
    // QCOMPARE returns with no value on failure, which will not compile in a lambda returning int.
    // The checks therefore sit in an inner void lambda, and d->result() is returned afterwards.
    ui::ScopedModalRunner runner([](QDialog *d) -> int {
        [&] {
            QCOMPARE(ui::formClassName(d), QString("TSetPreferencesForm"));
            d->findChild<QCheckBox *>("OutlookBarCheckBox")->setChecked(false);
            d->findChild<QPushButton *>("OkBtn")->click();
        }();
        return d->result();
    });
    menu.menuCommand("&Preferences")->trigger();
    QCOMPARE(runner.count(), 1);
    QVERIFY(menu.OutlookBar->isHidden());
    QVERIFY(!menu.menuCommand("&Outlook Bar")->isChecked());
    QCOMPARE(kv->OutlookBarText, QString("No"));
    QCOMPARE(box.count(), 0);
}

void TestPreferencesForms::loginChoosesTheCurrentEmployee_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<QString>("choose"); // a name, "" for none, "cancel"
    QTest::addColumn<QString>("name");   // CurrentEmpName afterwards
    QTest::newRow("current employee preselected") << 2 << "Marco Reyes" << "" << "Marco Reyes";
    // ID 999 matches no employee, so the combo shows nothing, and OK leaves ID 999 and the name
    // "Former Hand" as they were.
    QTest::newRow("current employee gone: nothing selected, OK keeps it") << 999 << "" << "" << "Former Hand";
    QTest::newRow("an inactive employee can be chosen") << 1 << "Dana Whitcomb" << "Ava Idle" << "Ava Idle";
    QTest::newRow("cancel leaves no current employee") << 2 << "Marco Reyes" << "cancel" << "";
}

void TestPreferencesForms::loginChoosesTheCurrentEmployee()
{
    QFETCH(int, current);
    QFETCH(QString, preselected);
    QFETCH(QString, choose);
    QFETCH(QString, name);
    auto kv = startModule();
    kv->KVAcctDatabase.db().exec("INSERT INTO Employee (EmpName, Active) VALUES ('Ava Idle', 0)");
    const int idle = kv->KVAcctDatabase.db().scalar("SELECT ID FROM Employee WHERE EmpName = 'Ava Idle'").toInt();
    kv->CurrentEmpId = current;
    // Only the 999 row gets a name that is not in the list.
    kv->CurrentEmpName = current == 999 ? "Former Hand" : preselected;

    TEmployeeLoginForm form(*kv);
    QCOMPARE(form.windowTitle(), QString("Login"));
    QCOMPARE(form.property("helpContext").toInt(), 22030);
    QStringList names;
    for (int i = 0; i < form.EmpNameComboBox->count(); ++i)
        names << form.EmpNameComboBox->itemText(i);
    QCOMPARE(names, QStringList({"Ava Idle", "Dana Whitcomb", "Marco Reyes"}));
    // EmpIdList runs parallel to the combo's items in name order, so the ID of the newly inserted
    // Ava Idle comes first.
    QCOMPARE(form.EmpIdList, QStringList({QString::number(idle), "1", "2"}));
    QCOMPARE(form.EmpNameComboBox->currentText(), preselected);

    if (choose == "cancel") {
        form.CancelBtn->click();
        QCOMPARE(kv->CurrentEmpId, -1);
    } else {
        if (!choose.isEmpty())
            form.EmpNameComboBox->setCurrentIndex(form.EmpNameComboBox->findText(choose));
        form.OkBtn->click();
        // With nothing chosen the current ID stays. The only row that makes a choice picks Ava
        // Idle, so the expected ID is idle.
        QCOMPARE(kv->CurrentEmpId, choose.isEmpty() ? current : idle);
    }
    QCOMPARE(kv->CurrentEmpName, name);
}

void TestPreferencesForms::loginAtFirstActivation_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("caption");
    // A successful login appends " / (Dana Whitcomb)" to this caption; a cancelled one leaves it
    // as is.
    const QString base = "Korvel Project Billing(tm)   (Harbor Light Consulting)";
    QTest::newRow("logged in") << true << base + " / (Dana Whitcomb)";
    QTest::newRow("cancelled") << false << base;
}

void TestPreferencesForms::loginAtFirstActivation()
{
    QFETCH(bool, ok);
    QFETCH(QString, caption);
    ScriptedMessages box;
    auto kv = startModule();
    kv->DefaultEmpId = true;
    kv->CurrentEmpId = -1;
    // ok is captured by reference, so the callback presses OK or Cancel as the row requires.
    ui::ScopedModalRunner runner([&](QDialog *d) -> int {
        [&] {
            QCOMPARE(ui::formClassName(d), QString("TEmployeeLoginForm"));
            auto *combo = d->findChild<QComboBox *>("EmpNameComboBox");
            combo->setCurrentIndex(combo->findText("Dana Whitcomb"));
            d->findChild<QPushButton *>(ok ? "OkBtn" : "CancelBtn")->click();
        }();
        return d->result();
    });
    TMenuForm menu(*kv);
    // With DefaultEmpId on and no current employee, the test expects this first activation to show
    // the login dialog exactly once.
    menu.FormActivate();
    QCOMPARE(runner.count(), 1);
    QCOMPARE(menu.windowTitle(), caption);
    // Dana Whitcomb has ID 1, as EmpIdList shows in loginChoosesTheCurrentEmployee, while a
    // cancelled login leaves the ID at -1.
    QCOMPARE(kv->CurrentEmpId, ok ? 1 : -1);
}

QTEST_MAIN(TestPreferencesForms)
#include "tst_preferencesforms.moc"
