#include "SampleCompany.h"
#include "Clicks.h"
#include "RegionTyping.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "billing/ArContext.h"
#include "billing/forms/ViewArSummaryAgingForm.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "views/forms/ClientHomeViewForm.h"
#include "views/forms/NewViewEmployeeRecapForm.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>
#include <QtTest>
#include <array>
#include <memory>

#include "app/forms/ScreenRegistry.h"

namespace {

// Every cell of every grid in the window, as the person reads them.
QStringList gridTexts(QWidget *w)
{
    QStringList out;
    for (QTableView *grid : w->findChildren<QTableView *>()) {
        const QAbstractItemModel *m = grid->model();
        for (int r = 0; m && r < m->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < m->columnCount(); ++c)
                row << m->index(r, c).data().toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

} // namespace

// Views left open while the company is opened again (Edit Company's OK
// opens it anew) read from the company as it is open now: the connection
// they were made with is gone, and its memory may hold anything.
class TestReopenedCompany : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        korvel::initCoreResources();
        registerProgramScreens();
    }
    void openViewsReadTheCompanyOpenedAgain();
};

void TestReopenedCompany::openViewsReadTheCompanyOpenedAgain()
{
    TestEnv env;
    TKVAcctDM kv;
    installFirstCompany(kv, true);
    ui::ScriptedMessages messages;

    TClientHomeViewForm home(kv);
    home.setAttribute(Qt::WA_DeleteOnClose, false);
    home.FromDateEdit->setDate(QDate(2008, 1, 1));
    home.ThruDateEdit->setDate(QDate(2008, 12, 31));
    TNewViewEmployeeRecapForm recap(kv);
    recap.setAttribute(Qt::WA_DeleteOnClose, false);
    recap.FromDateEdit->setDate(QDate(2008, 1, 1));
    recap.ThruDateEdit->setDate(QDate(2008, 12, 31));
    TViewArSummaryAgingForm aging(ArContext::fromKVAcct(kv));
    aging.setAttribute(Qt::WA_DeleteOnClose, false);
    for (QWidget *w : {static_cast<QWidget *>(&home), static_cast<QWidget *>(&recap), static_cast<QWidget *>(&aging)}) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    const auto readAll = [&] {
        QVERIFY(clicks::clickAnchor(home.AdvPanel1, "refresh"));
        QVERIFY(clicks::clickAnchor(recap.AdvPanel1, "refresh"));
        // The aging view reads when its date is entered changed: a day
        // before, then the day again.
        const QDate at = aging.AgingDateEdit->date();
        for (const QDate d : {at.addDays(-1), at}) {
            QVERIFY(clicks::typeInto(aging.AgingDateEdit, typedDate(d, !aging.AgingDateEdit->editMask().isEmpty())));
            clicks::tab();
            QCOMPARE(aging.AgingDateEdit->date(), d);
        }
    };
    readAll();
    const QStringList before[] = {gridTexts(&home), gridTexts(&recap), gridTexts(&aging)};
    QVERIFY(before[0].size() > 3 && before[1].size() > 3 && before[2].size() > 1);

    // The company opened again as Edit Company's OK opens it, and the memory
    // its connection had taken at once by something else (the allocator
    // gives the block just freed to the next request of its size), so that
    // a view still holding that connection would read garbage.
    const int id = kv.OpenCompanyId;
    kv.KVAcctDatabase.close();
    auto taken = std::make_unique<std::array<unsigned char, sizeof(db::Database)>>();
    taken->fill(0xA5);
    kv.OpenCompany(id);

    readAll();
    QCOMPARE(gridTexts(&home), before[0]);
    QCOMPARE(gridTexts(&recap), before[1]);
    QCOMPARE(gridTexts(&aging), before[2]);
    QCOMPARE(messages.count(), 0);
}

QTEST_MAIN(TestReopenedCompany)
#include "tst_reopenedcompany.moc"
