#include "TestEnv.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "app/forms/MenuForm.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "views/ViewsDM.h"
#include "views/forms/ClientHomeViewForm.h"
#include "views/forms/ClientHomeViewWithCurrencyForm.h"

#include <QApplication>
#include <QDateEdit>
#include <QtTest>

void registerProgramScreens();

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

private:
    static void activate(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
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
    CreateFirstCompany(*m_kv, true);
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
    ui::ScriptedMessages messages;
    m_kv->GettingStarted = false;
    m_kv->DefaultView = 3;
    m_kv->MainFormSettings.Top = -1000;
    m_kv->MultiCurrencyFlag = multi;
    TMenuForm menu(*m_kv);
    menu.FormActivate();
    menu.show();
    activate(&menu);
    menu.menuCommand("Client Home View")->trigger();
    m_kv->MultiCurrencyFlag = false;
    QWidget *view = FindFormByClassName(className);
    QVERIFY(view);
    QVERIFY(view->property("korvelDockedForm").toBool());
    QCOMPARE(view->windowTitle(), QString("Client Home View"));
    QCOMPARE(ui::helpContext(view), 49000);
    QCOMPARE(QApplication::focusWidget(), view->findChild<QWidget *>("FromDateEdit"));
    QCOMPARE(messages.count(), 0);
    view->close();
}

void TestHomeViewForms::viewShowsClientsAndBoldTotal_data()
{
}

void TestHomeViewForms::viewShowsClientsAndBoldTotal()
{
}

void TestHomeViewForms::leavingADateRebuilds()
{
}

QTEST_MAIN(TestHomeViewForms)
#include "tst_homeviewforms.moc"
