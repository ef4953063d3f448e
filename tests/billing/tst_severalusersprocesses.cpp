#include "TestEngine.h"
#include "ChildProcess.h"
#include "CompanyInvariants.h"
#include "InvoiceFixture.h"

#include "app/CompanyCopy.h"
#include "app/DataFiles.h"
#include "app/schema/CompanySchema.h"
#include "billing/ArTransDM.h"
#include "billing/InvTransDM.h"
#include "platform/core/Errors.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/RecordLock.h"
#include "time/ExpensesDM.h"
#include "time/TimeDM.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <map>

// Several users on one company at once, each a process of its own, doing at
// random what people do through the data modules: enter and correct work,
// delete it, invoice it, void and delete invoices, post and take back
// payments. Now and then one of them is killed outright. Afterwards the
// books must still hold (CompanyInvariants.h) and no lock may outlive its
// process.
//
// Kept short for the suite; for a long run set, for example,
//   KORVEL_SEVERAL_USERS_SECONDS=60 KORVEL_SEVERAL_USERS_PROCESSES=4
// and KORVEL_SEVERAL_USERS_SEED to replay a run's choices (each process's
// own choices still meet the others' at the moments the machine gives).
namespace {

int setting(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// What one process did, by outcome (names without blanks).
using Counts = std::map<QString, int>;

QString countsLine(const Counts &c)
{
    QStringList parts;
    for (const auto &[what, n] : c)
        parts << QStringLiteral("%1=%2").arg(what).arg(n);
    return parts.join(QLatin1Char(' '));
}

class User
{
public:
    // The company is opened at the first action: a user may start while
    // the server is away.
    User(const QString &folder, quint32 seed) : m_folder(folder), m_rng(seed) {}

    void act()
    {
        struct Action
        {
            int weight;
            void (User::*run)();
        };
        static const Action actions[] = {
            {20, &User::enterWork},   {14, &User::correctWork}, {10, &User::deleteWork},
            {18, &User::invoice},     {7, &User::voidInvoice},  {2, &User::deleteVoidedInvoice},
            {14, &User::postPayment}, {4, &User::deletePayment},
        };
        int total = 0;
        for (const Action &a : actions)
            total += a.weight;
        int at = m_rng.bounded(total);
        for (const Action &a : actions) {
            if (at < a.weight) {
                try {
                    if (!m_company.isOpen()) {
                        m_company.openFolder(m_folder);
                        m_billing = BillingContext::fromCompany(m_company.db());
                    }
                    (this->*a.run)();
                } catch (const LockError &) {
                    ++counts[QStringLiteral("locked")]; // a row open in another user's editor
                } catch (const KorvelError &e) {
                    if (!serverAway(e)) {
                        unexpected(e.message());
                        return;
                    }
                    // The server stopped or restarting: the user is told
                    // nothing was saved, and tries again a moment later.
                    ++counts[QStringLiteral("server-away")];
                    QThread::msleep(50);
                } catch (const std::exception &e) {
                    unexpected(QString::fromUtf8(e.what()));
                }
                return;
            }
            at -= a.weight;
        }
    }

    Counts counts;
    // Whatever no one should meet, said at once (the process may be killed
    // before it reports): the parent fails on it.
    void unexpected(const QString &what)
    {
        ++counts[QStringLiteral("unexpected")];
        childSay(qPrintable(QStringLiteral("unexpected: ") + QString(what).replace(QLatin1Char('\n'), QLatin1String(" / "))
                                .replace(QLatin1Char('\r'), QLatin1Char(' '))));
    }

private:
    db::Database &db() { return m_company.db(); }

    // A session lost or refused (the server stopped, restarting or
    // recovering), however the data module words the rest.
    static bool serverAway(const KorvelError &e)
    {
        const auto *engine = dynamic_cast<const DbError *>(&e);
        return (engine && engine->cause() == DbError::Cause::Unreachable)
            || e.message().contains(QLatin1String("cannot be reached"));
    }

    // A random value of the first column of a query's rows; 0 when none.
    int pick(const QString &sql, const QVariantList &params = {})
    {
        const RecordSet rows = db().query(sql, params);
        return rows.isEmpty() ? 0 : int(rows.at(m_rng.bounded(int(rows.size()))).integer(rows.first().fieldName(0)));
    }
    bool chance(int percent) { return int(m_rng.bounded(100)) < percent; }
    // The user looks at the screen for a moment: others act meanwhile.
    void look() { QThread::msleep(m_rng.bounded(40)); }
    QDate someDay() { return QDate(2009, 1, 1).addDays(m_rng.bounded(90)); }
    Money someMoney(Money upTo)
    {
        const qint64 cents = upTo.raw() / 100;
        return Money::fromRaw(100 * (1 + qint64(m_rng.bounded(quint64(qMax<qint64>(cents, 1))))));
    }

    static const char *table(int kind) { return kind == 0 ? "TimeLog" : kind == 1 ? "Expenses" : "VenExps"; }

    void enterWork()
    {
        const int clt = pick(QStringLiteral("SELECT ID FROM Clients WHERE Active = 1"));
        const int job = pick(QStringLiteral("SELECT ID FROM Jobs WHERE CltID = ? AND COALESCE(Closed, 0) = 0"), {clt});
        const int kind = m_rng.bounded(3);
        if (kind == 0) {
            TTimeDM dm(m_company, AcctContext());
            dm.openMasters();
            dm.newTimeLog();
            dm.setValue(QStringLiteral("EmpID"), 1 + int(m_rng.bounded(2)));
            dm.setValue(QStringLiteral("CltID"), clt);
            dm.setValue(QStringLiteral("JobID"), job);
            dm.setValue(QStringLiteral("TaskID"), 1);
            dm.setValue(QStringLiteral("LogDate"), someDay());
            dm.setValue(QStringLiteral("NoHours"), 0.25 * (1 + m_rng.bounded(32)));
            dm.setValue(QStringLiteral("BillingRate"), double(50 + m_rng.bounded(100)));
            dm.setValue(QStringLiteral("Descr"), QStringLiteral("Work entered at random"));
            dm.SaveTimeLog();
        } else {
            const auto k = kind == 1 ? TExpensesDM::Kind::Employee : TExpensesDM::Kind::Vendor;
            TExpensesDM dm(m_company, AcctContext());
            dm.newRecord(k);
            dm.setValue(k, k == TExpensesDM::Kind::Employee ? QStringLiteral("EmpId") : QStringLiteral("VenId"), 1);
            dm.setValue(k, QStringLiteral("CltId"), clt);
            dm.setValue(k, QStringLiteral("JobId"), job);
            dm.setValue(k, QStringLiteral("ExpDate"), someDay());
            dm.setValue(k, QStringLiteral("NoUnits"), double(1 + m_rng.bounded(5)));
            dm.setValue(k, QStringLiteral("BillingRate"), 0.01 * (100 + m_rng.bounded(9900)));
            dm.setValue(k, QStringLiteral("Descr"), QStringLiteral("Expense entered at random"));
            k == TExpensesDM::Kind::Employee ? dm.SaveExpense() : dm.SaveVendorExpense();
        }
        ++counts[QStringLiteral("entered")];
    }

    void correctWork()
    {
        const int kind = m_rng.bounded(3);
        const int id = pick(QStringLiteral("SELECT ID FROM %1").arg(QLatin1String(table(kind))));
        if (id == 0)
            return;
        try {
            if (kind == 0) {
                TTimeDM dm(m_company, AcctContext());
                if (!dm.editTimeLog(id))
                    return;
                look();
                if (!dm.value(QStringLiteral("Billed")).toBool())
                    dm.setValue(QStringLiteral("NoHours"), 0.25 * (1 + m_rng.bounded(32)));
                dm.setValue(QStringLiteral("Descr"), QStringLiteral("Corrected at random"));
                dm.SaveTimeLog();
            } else {
                const auto k = kind == 1 ? TExpensesDM::Kind::Employee : TExpensesDM::Kind::Vendor;
                TExpensesDM dm(m_company, AcctContext());
                if (!dm.editRecord(k, id))
                    return;
                look();
                if (!dm.value(k, QStringLiteral("Billed")).toBool())
                    dm.setValue(k, QStringLiteral("NoUnits"), double(1 + m_rng.bounded(5)));
                dm.setValue(k, QStringLiteral("Descr"), QStringLiteral("Corrected at random"));
                k == TExpensesDM::Kind::Employee ? dm.SaveExpense() : dm.SaveVendorExpense();
            }
            ++counts[QStringLiteral("corrected")];
        } catch (const StaleRowsError &) {
            ++counts[QStringLiteral("correction-refused")]; // changed by another user meanwhile
        } catch (const ChangedByOtherError &) {
            ++counts[QStringLiteral("correction-refused")];
        }
    }

    void deleteWork()
    {
        // People delete work they have just entered far more often than
        // they try billed work (which is refused).
        const int kind = m_rng.bounded(3);
        const int id = pick(QStringLiteral("SELECT ID FROM %1%2")
                                .arg(QLatin1String(table(kind)),
                                     chance(90) ? QStringLiteral(" WHERE (Billed IS NULL OR Billed = 0)") : QString()));
        if (id == 0)
            return;
        look();
        try {
            if (kind == 0) {
                TTimeDM(m_company, AcctContext()).DeleteTimeLog(id, QStringLiteral("someone"));
            } else {
                TExpensesDM dm(m_company, AcctContext());
                kind == 1 ? dm.DeleteExpense(id, QStringLiteral("someone"))
                          : dm.DeleteVendorExpense(id, QStringLiteral("someone"));
            }
            ++counts[QStringLiteral("deleted")];
        } catch (const RefusedError &e) {
            // Billed meanwhile, or open in another user's editor.
            ++counts[e.message().contains(QLatin1String("being edited by another user"))
                         ? QStringLiteral("delete-refused-locked")
                         : QStringLiteral("delete-refused-billed")];
        }
        // Any other failure of a delete (a busy or broken file, a server
        // away) is a fault here, and act() says so.
    }

    void invoice()
    {
        const int clt = pick(QStringLiteral(
            "SELECT CltID FROM TimeLog WHERE COALESCE(Billed, 0) = 0 UNION SELECT CltId FROM Expenses WHERE "
            "COALESCE(Billed, 0) = 0 UNION SELECT CltId FROM VenExps WHERE COALESCE(Billed, 0) = 0"));
        if (clt == 0)
            return;
        const int job = chance(30) ? pick(QStringLiteral("SELECT JobID FROM TimeLog WHERE CltID = ? AND "
                                                         "COALESCE(Billed, 0) = 0 AND JobID > 0"),
                                          {clt})
                                   : 0;
        TInvoiceDM dm(m_company, m_billing);
        dm.NewInvoiceHeader();
        dm.InvHdrMem.setValue(QStringLiteral("CltId"), clt);
        dm.InvHdrMem.setValue(QStringLiteral("JobId"), job);
        dm.InvHdrMem.setValue(QStringLiteral("InvDate"), someDay());
        dm.LoadUnbilledTimeLogs(clt, job, QDate(), false);
        dm.LoadUnbilledExpenses(clt, job, QDate());
        if (dm.InvTimeLogMem.isEmpty() && dm.InvExpensesMem.isEmpty())
            return;
        for (int i = 0; i < dm.InvTimeLogMem.count(); ++i) {
            if (chance(20))
                dm.InvTimeLogMem.setValue(i, QStringLiteral("Selected"), false);
            else if (chance(15))
                dm.SetTimeLogField(i, QStringLiteral("NoHoursBilled"), 0.25 * (1 + m_rng.bounded(16)));
        }
        for (int i = 0; i < dm.InvExpensesMem.count(); ++i)
            if (chance(20))
                dm.InvExpensesMem.setValue(i, QStringLiteral("Selected"), false);
        look();
        try {
            dm.PostInvoice(job > 0 ? 3 : 1);
            ++counts[QStringLiteral("invoiced")];
        } catch (const RefusedError &) {
            ++counts[QStringLiteral("invoice-refused-nothing-selected")]; // every line left off
        } catch (const AppError &e) {
            const QString m = e.message();
            const QString outcome = m.contains(QLatin1String("billed meanwhile"))    ? QStringLiteral("invoice-refused-billed")
                : m.contains(QLatin1String("changed meanwhile"))                   ? QStringLiteral("invoice-refused-changed")
                : m.contains(QLatin1String("deleted meanwhile"))                   ? QStringLiteral("invoice-refused-deleted")
                : m.contains(QLatin1String("is being edited by another user"))     ? QStringLiteral("invoice-refused-locked")
                                                                                  : QString();
            if (outcome.isEmpty())
                throw; // act() tells a server away from a fault
            ++counts[outcome];
        }
    }

    void voidInvoice()
    {
        const int id = pick(QStringLiteral("SELECT ID FROM Invoices WHERE COALESCE(Voided, 0) = 0"));
        if (id == 0)
            return;
        const int no = db().scalar(QStringLiteral("SELECT InvNo FROM Invoices WHERE ID = ?"), {id}).toInt();
        TInvTransDM trans(m_company);
        if (!trans.IsInvoiceUnpaid(id)) {
            ++counts[QStringLiteral("void-not-offered-paid")];
            return;
        }
        look();
        try {
            trans.VoidInvoice(id, no, someDay());
            ++counts[QStringLiteral("voided")];
        } catch (const RefusedError &) {
            ++counts[QStringLiteral("void-refused-paid-meanwhile")];
        } catch (const AppError &e) {
            if (e.message().contains(QLatin1String("has already been voided")))
                ++counts[QStringLiteral("void-refused-voided-meanwhile")];
            else if (e.message().contains(QLatin1String("is being edited by another user")))
                ++counts[QStringLiteral("void-refused-locked")];
            else
                throw;
        }
    }

    void deleteVoidedInvoice()
    {
        const int id = pick(QStringLiteral("SELECT ID FROM Invoices WHERE COALESCE(Voided, 0) <> 0"));
        if (id == 0)
            return;
        look();
        const int no = db().scalar(QStringLiteral("SELECT InvNo FROM Invoices WHERE ID = ?"), {id}).toInt();
        TInvTransDM(m_company).DeleteInvoice(id, no);
        ++counts[QStringLiteral("invoice-deleted")];
    }

    void postPayment()
    {
        const int clt = pick(QStringLiteral("SELECT CltID FROM ArOpen WHERE TypeTrans = 1 AND Balance > 0"));
        if (clt == 0)
            return;
        TArTransDM dm(m_company, m_billing);
        dm.NewPayment(someDay());
        dm.CashHdrMem.setValue(QStringLiteral("BankID"), 1);
        dm.CashHdrMem.setValue(QStringLiteral("CltID"), clt);
        dm.CashHdrMem.setValue(QStringLiteral("CheckNo"), QStringLiteral("C%1").arg(m_rng.bounded(100000)));
        dm.LoadOpenItems(clt, 1);
        Money cash;
        for (int i = 0; i < dm.CashDtlMem.count(); ++i) {
            const db::Row r = dm.CashDtlMem.at(i);
            const Money balance = r.money(QStringLiteral("Balance"));
            if (r.id(QStringLiteral("TypeTrans")) != 1 || balance <= Money() || !chance(60))
                continue;
            const Money amt = chance(50) ? balance : someMoney(balance);
            dm.SetDetailAmount(i, QStringLiteral("CashAmt"), amt);
            cash += amt;
        }
        // Some of the client's cash on account pays part of it.
        for (int i = 0; i < dm.CashDtlMem.count(); ++i) {
            const db::Row r = dm.CashDtlMem.at(i);
            const Money credit = -r.money(QStringLiteral("Balance"));
            if (r.id(QStringLiteral("TypeTrans")) != 2 || credit <= Money() || cash <= Money() || !chance(50))
                continue;
            const Money use = someMoney(credit < cash ? credit : cash);
            dm.SetDetailAmount(i, QStringLiteral("CashAmt"), -use);
            cash -= use;
        }
        const Money onAccount = chance(20) ? someMoney(Money::fromUnits(200)) : Money();
        dm.CashHdrMem.setValue(QStringLiteral("CheckAmt"), QVariant::fromValue(cash + onAccount));
        if (!dm.IsCheckFullyApplied()) {
            dm.CashHdrMem.setValue(QStringLiteral("Remaining"), QVariant::fromValue(RoundCurrency(onAccount)));
            dm.AddCashOnAccount();
        }
        if (dm.IsPaymentEmpty())
            return;
        look();
        try {
            dm.PostPayment();
            ++counts[QStringLiteral("paid")];
        } catch (const StaleRowsError &) {
            ++counts[QStringLiteral("payment-refused")]; // an item paid by another user meanwhile
        }
    }

    void deletePayment()
    {
        const int id = pick(QStringLiteral("SELECT ID FROM ArPymt"));
        if (id == 0)
            return;
        look();
        try {
            TArTransDM(m_company, m_billing).DeletePayment(id);
            ++counts[QStringLiteral("payment-deleted")];
        } catch (const AppError &e) {
            if (e.message().contains(QLatin1String("has been applied since")))
                ++counts[QStringLiteral("payment-delete-refused")]; // its cash on account is used
            else
                throw;
        }
    }

    QString m_folder;
    db::FolderDatabase m_company{datafiles::companyDataFileName()};
    BillingContext m_billing;
    QRandomGenerator m_rng;
};

// "work <folder> <seed> <deadline ms since the epoch>": acts until the
// deadline, saying what it did so far about once a second ("did ..."), then
// once more and "done".
int childMain(const QStringList &args)
{
    if (args.value(0) != QLatin1String("work"))
        return 2;
    User user(args.value(1), args.value(2).toUInt());
    const qint64 deadline = args.value(3).toLongLong();
    qint64 nextReport = 0;
    for (qint64 now = 0; (now = QDateTime::currentMSecsSinceEpoch()) < deadline;) {
        if (now >= nextReport) {
            childSay(qPrintable(QStringLiteral("did ") + countsLine(user.counts)));
            nextReport = now + 1000;
        }
        user.act();
    }
    childSay(qPrintable(QStringLiteral("did ") + countsLine(user.counts)));
    childSay("done");
    return 0;
}

// Adds the last report of a process that has ended (finished or killed),
// and what it met that no one should.
void addLastReport(ChildProcess &child, Counts *total, QStringList *unexpected)
{
    child.waitForLine(QStringLiteral("<nothing>"), 0); // takes in what it said
    const QStringList lines = child.output().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("unexpected: ")))
            *unexpected << line;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->startsWith(QLatin1String("did ")))
            continue;
        for (const QString &item : it->mid(4).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int eq = item.lastIndexOf(QLatin1Char('='));
            (*total)[item.left(eq)] += item.mid(eq + 1).toInt();
        }
        return;
    }
}

// The users of one run: processes acting on the company at `folder` until
// the deadline, one of them killed now and then and another started in its
// place. `meanwhile` runs once, about a second in, between two kills.
struct Storm
{
    QString folder;
    QRandomGenerator rng;
    int seconds = setting("KORVEL_SEVERAL_USERS_SECONDS", 3);
    int processes = setting("KORVEL_SEVERAL_USERS_PROCESSES", 3);
    std::function<void(const std::function<void()> &replaceOne)> meanwhile;

    Counts total;
    QStringList unexpected;
    int kills = 0;

    void run()
    {
        const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 1000LL * seconds;
        const qint64 meanwhileAt = QDateTime::currentMSecsSinceEpoch() + 1000;
        auto start = [&] {
            auto child = std::make_unique<ChildProcess>();
            const bool started =
                child->start({"work", folder, QString::number(rng.generate()), QString::number(deadline)});
            return started ? std::move(child) : nullptr;
        };
        std::vector<std::unique_ptr<ChildProcess>> users;
        for (int i = 0; i < processes; ++i) {
            users.push_back(start());
            QVERIFY(users.back());
        }
        // Kill one user now and then, at a moment no one chooses, and let
        // another take its place.
        auto replaceOne = [&] {
            std::unique_ptr<ChildProcess> &victim = users[rng.bounded(int(users.size()))];
            victim->kill();
            ++kills;
            addLastReport(*victim, &total, &unexpected);
            victim = start();
            QVERIFY(victim);
        };
        for (;;) {
            const qint64 wait = 150 + rng.bounded(600);
            if (QDateTime::currentMSecsSinceEpoch() + wait >= deadline - 200)
                break;
            QThread::msleep(quint32(wait));
            if (meanwhile && QDateTime::currentMSecsSinceEpoch() >= meanwhileAt) {
                meanwhile(replaceOne);
                meanwhile = {};
            }
            replaceOne();
        }

        for (auto &u : users) {
            QVERIFY2(u->waitForLine("done", 60000 + 1000 * seconds), qPrintable(u->output()));
            QVERIFY(u->waitForExit());
            addLastReport(*u, &total, &unexpected);
        }
        int done = 0;
        for (const auto &[what, n] : total)
            done += n;
        // A killed process's last second is not counted.
        qInfo("killed %d; at least %d operations: %s", kills, done, qPrintable(countsLine(total)));
    }

    // The books hold, as the next user to open the company finds them, and
    // no lock outlived its process.
    void check()
    {
        // Every refusal counted above is one a user may meet (and is named
        // so); anything else is a fault, however well the books came out.
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        db::FolderDatabase after(datafiles::companyDataFileName());
        after.openFolder(folder);
        const QStringList breaches = companyInvariantBreaches(after.db());
        QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join('\n')));
        // Every table can be locked whole at once.
        db::Session noWait;
        noWait.lockRetries = 0;
        for (const char *t : {"TimeLog", "Expenses", "VenExps"})
            QVERIFY(db::RecordLock::table(after.db().fileName(), noWait, t).isHeld());
    }
};

// Some unbilled work for every active client to begin with.
void addWorkToInvoice(InvoiceFixture &f)
{
    const RecordSet clients = f.db().query("SELECT ID FROM Clients WHERE Active = 1 ORDER BY ID");
    for (const Record &c : clients)
        for (int i = 0; i < 6; ++i)
            f.addTimeLog(c.id("ID"), 0, QDate(2009, 1, 1).addDays(i), 1.0 + i % 3, 80.0 + 5 * i);
    QVERIFY(companyInvariantBreaches(f.db()).isEmpty());
}

quint32 runSeed()
{
    const quint32 seed =
        quint32(setting("KORVEL_SEVERAL_USERS_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
    qInfo("seed %u", seed);
    return seed;
}

} // namespace

class TestSeveralUsersProcesses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void randomUsersKeepTheBooks();
    void usersGoOnThroughAServerRestart();
};

void TestSeveralUsersProcesses::randomUsersKeepTheBooks()
{
    InvoiceFixture f;
    addWorkToInvoice(f);
    Storm storm{f.company.folder(), QRandomGenerator(runSeed())};
    qInfo("%d processes for %d s", storm.processes, storm.seconds);
    storm.run();
    if (QTest::currentTestFailed())
        return;
    storm.check();
}

// The server stops at once (as in a crash) while the users work, a user
// starts while it is away, and it comes back through its crash recovery:
// what the users meet meanwhile are refusals ("cannot be reached"), and
// they go on once it is back.
void TestSeveralUsersProcesses::usersGoOnThroughAServerRestart()
{
    if (!testengine::onServer())
        QSKIP("runs in the server run of the tests");
    testengine::PrivateCluster cluster;
    if (!cluster.server())
        QSKIP(qPrintable("no server of the test's own: " + cluster.why()));
    InvoiceFixture f;
    addWorkToInvoice(f);
    // The company on the test's own server, copied whole.
    const QString location = db::ServerLocation{*cluster.server(), QStringLiteral("several_users")}.text();
    {
        auto target = db::Database::createServer(*db::ServerLocation::parse(location));
        companycopy::copyTables(f.db(), *target, companySchema());
    }
    Storm storm{location, QRandomGenerator(runSeed())};
    // Time for the restart besides the users' own.
    storm.seconds = qMax(storm.seconds, 6);
    int restarts = 0;
    storm.meanwhile = [&](const std::function<void()> &replaceOne) {
        QVERIFY(cluster.stop());
        replaceOne();
        QThread::msleep(300);
        QVERIFY(cluster.resume());
        ++restarts;
    };
    storm.run();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(restarts, 1);
    QVERIFY2(storm.total["server-away"] > 0, qPrintable(countsLine(storm.total)));
    storm.check();
}

KORVEL_TEST_MAIN_WITH_CHILD(TestSeveralUsersProcesses, childMain)
#include "tst_severalusersprocesses.moc"
