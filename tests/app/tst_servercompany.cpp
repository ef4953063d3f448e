#include "ChildProcess.h"
#include "RegionalNumbers.h"
#include "Clicks.h"
#include "TestEngine.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/EditCompanyForm.h"
#include "app/forms/FirstTimeNoFolderForm.h"
#include "app/forms/SelectCompanyForm.h"
#include "app/forms/ServerLogin.h"
#include "app/forms/SetupCompanyForm.h"
#include "app/schema/CompanySchema.h"
#include "billing/ArRptDM.h"
#include "billing/ArTransDM.h"
#include "billing/BillingContext.h"
#include "billing/InvTransDM.h"
#include "billing/InvoiceDM.h"
#include "platform/core/Errors.h"
#include "platform/db/RecordLock.h"
#include "platform/db/Schema.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/SetupDM.h"
#include "time/TimeDM.h"
#include "views/CltTimeDM.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>
#include <QAtomicInt>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

// Companies on a server through the program's own start-up paths, as an
// office meets them: the settings name a server, the company list and the
// companies live there, several logins share them, a local company moves
// there whole, and the server may stop and start under the program.
namespace {

// A database of its own on the test server for this program, so the
// company list of one run meets no other. The office's group role may
// connect and make schemas in it.
struct OwnDatabase
{
    db::ServerInfo server;
    bool ok = false;

    OwnDatabase()
    {
        const auto s = testengine::server();
        if (!s)
            return;
        server = *s;
        server.database = QString("korvel_sc_%1").arg(QCoreApplication::applicationPid());
        testengine::runAsAdmin(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(server.database));
        ok = testengine::runAsAdmin(QString("CREATE DATABASE %1 STRATEGY FILE_COPY").arg(server.database));
        const testengine::OfficeLogins office = testengine::officeLogins();
        if (ok && !office.group.isEmpty())
            testengine::runAsAdmin(
                QString("GRANT CONNECT, CREATE ON DATABASE %1 TO %2").arg(server.database, office.group));
    }
    ~OwnDatabase()
    {
        if (ok)
            testengine::runAsAdmin(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(server.database));
    }
    bool admin(const QString &sql) const { return testengine::runAsAdmin(sql, server.database); }
    // A fresh start: no company list and no company.
    void clear() const
    {
        admin("DO $$ DECLARE s text; BEGIN FOR s IN SELECT nspname FROM pg_namespace WHERE nspname = "
              "'korvel_catalog' OR nspname LIKE 'company\\_%' LOOP EXECUTE format('DROP SCHEMA %I CASCADE', s); "
              "END LOOP; END $$");
    }
    // The same database, logged in as `user` (an office login) acting as `role`.
    db::ServerInfo as(const QString &user, const QString &role = QString()) const
    {
        db::ServerInfo s = server;
        s.user = user;
        s.role = role;
        return s;
    }
};

void writeServerSettings(const TestEnv &env, const db::ServerInfo &server)
{
    QFile ini(env.path(TKVAcctDM::settingsFileName()));
    QVERIFY(ini.open(QIODevice::Append | QIODevice::Text));
    QString text = QString("[Server]\nHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n")
                       .arg(server.host)
                       .arg(server.port)
                       .arg(server.database, server.user);
    if (!server.role.isEmpty())
        text += QString("Role=%1\n").arg(server.role);
    ini.write(text.toUtf8());
}

// A home folder of the test's own (libpq reads ~/.pgpass from $HOME),
// holding the given password-file lines with the given permissions.
struct HomeFolder
{
    QTemporaryDir dir;
    QByteArray old = qgetenv("HOME");
    explicit HomeFolder(const QStringList &pgpass = {},
                        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        qputenv("HOME", dir.path().toLocal8Bit());
        if (pgpass.isEmpty())
            return;
        QFile f(dir.filePath(".pgpass"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Text))
            f.write((pgpass.join('\n') + '\n').toUtf8());
        f.close();
        f.setPermissions(permissions);
    }
    ~HomeFolder() { qputenv("HOME", old); }
    QString pgpass() const { return dir.filePath(".pgpass"); }
};

// One answer of a server as its administrator asks it, on a connection of
// its own for the one question (a restart ends any kept one).
QVariant askServer(const db::ServerInfo &server, const QString &sql)
{
    static int asked = 0;
    const QString name = QString("asking-%1").arg(++asked);
    QVariant answer;
    {
        QSqlDatabase h = db::addServerConnection(server, name, "asking");
        if (h.open()) {
            QSqlQuery q(h);
            if (q.exec(sql) && q.next())
                answer = q.value(0);
        }
        h.close();
    }
    QSqlDatabase::removeDatabase(name);
    return answer;
}

// How many programs hold a company open on the server (the shared mark
// each takes as it opens one).
int programsWithACompanyOpen(const db::ServerInfo &server)
{
    // Marks on this test's own database only: other test programs share the
    // cluster and hold marks of their own.
    const QVariant n = askServer(server, "SELECT count(DISTINCT pid) FROM pg_locks WHERE locktype = 'advisory' "
                                         "AND mode = 'ShareLock' AND granted AND database = "
                                         "(SELECT oid FROM pg_database WHERE datname = current_database())");
    return n.isValid() ? n.toInt() : -1;
}

bool schemaOnServer(const db::ServerInfo &server, const QString &schema)
{
    return askServer(server, QString("SELECT count(*) FROM pg_namespace WHERE nspname = '%1'").arg(schema)).toInt() > 0;
}

// What a person reads off the books: invoice numbers with their balances,
// each client's open balance, and the A/R aging total.
QStringList figures(db::Database &d)
{
    QStringList out;
    for (const Record &r : d.query("SELECT InvNo, InvAmt, Balance FROM Invoices ORDER BY InvNo"))
        out << QString("invoice %1 %2 %3").arg(r.integer("InvNo")).arg(r.money("InvAmt").raw()).arg(r.money("Balance").raw());
    for (const Record &r : d.query("SELECT CltId, sum(Balance) AS B FROM ArOpen GROUP BY CltId ORDER BY CltId"))
        out << QString("client %1 %2").arg(r.integer("CltId")).arg(r.money("B").raw());
    TArRptDM ar(d, BillingContext::fromCompany(d));
    ar.BuildAging(true, QDate(2009, 2, 1));
    out << "A/R " + ar.TotalAgingMem.at(0).text("TotalArStr");
    for (const db::TableDef &t : companySchema().tables())
        out << QString("%1 rows %2").arg(t.name).arg(d.scalar("SELECT count(*) FROM " + db::quoteIdentifier(t.name)).toInt());
    return out;
}

// Each invoice's balance beside the open item that owes it.
QStringList receivables(db::Database &d)
{
    QStringList out;
    for (const Record &r : d.query("SELECT i.InvNo, i.Balance, o.Balance AS Owed FROM Invoices i "
                                   "LEFT JOIN ArOpen o ON o.ApplyToID = i.ID AND o.ApplyToType = 1 ORDER BY i.InvNo"))
        out << QString("%1 balance %2 open item %3")
                   .arg(r.integer("InvNo"))
                   .arg(r.money("Balance").toPlainText())
                   .arg(r.isNull("Owed") ? QString("none") : r.money("Owed").toPlainText());
    return out;
}

QByteArray fileHash(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

int rowCount(db::Database &d, const QString &table)
{
    return d.scalar("SELECT count(*) FROM " + db::quoteIdentifier(table)).toInt();
}

// The message of an error raised by `step`, or "no error".
template <typename Step>
QString failureOf(Step step)
{
    try {
        step();
    } catch (const KorvelError &e) {
        return e.message();
    }
    return QString("no error");
}

const QDate kDeposit(2009, 1, 20);

// Pays the whole of the open item of `cltId` (one item) with check `checkNo`.
int payInFull(db::FolderDatabase &company, int cltId, const QString &checkNo)
{
    TArTransDM dm(company, BillingContext::fromCompany(company.db()));
    dm.NewPayment(kDeposit);
    dm.CashHdrMem.setValue("BankID", 1);
    dm.CashHdrMem.setValue("CltID", cltId);
    dm.CashHdrMem.setValue("CheckNo", checkNo);
    dm.LoadOpenItems(cltId, 1);
    const Money owed = dm.CashDtlMem.at(0).money("OriginalBalance");
    dm.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(owed));
    dm.SetDetailAmount(0, "CashAmt", owed);
    return dm.PostPayment();
}

// Bills client 2's unbilled time on a new invoice.
int invoiceClient2(db::FolderDatabase &company)
{
    TInvoiceDM dm(company, BillingContext::fromCompany(company.db()));
    dm.NewInvoiceHeader();
    dm.InvHdrMem.setValue("CltId", 2);
    dm.InvHdrMem.setValue("JobId", 0);
    dm.InvHdrMem.setValue("InvDate", QDate(2009, 1, 5));
    dm.LoadUnbilledTimeLogs(2, 0, QDate(), false);
    dm.LoadUnbilledExpenses(2, 0, QDate());
    return dm.PostInvoice(1);
}

// An office's day: invoice 5010 paid off (its open item,
// the highest, deleted), the company moved or not, a new invoice, then the
// payment of 5010 deleted again.
QStringList afterPayingMovingInvoicingAndUndoing(TKVAcctDM &kv, const std::function<void()> &move)
{
    const int payment = payInFull(kv.KVAcctDatabase, 5, "7001");
    move();
    invoiceClient2(kv.KVAcctDatabase);
    TArTransDM(kv.KVAcctDatabase, BillingContext::fromCompany(kv.KVAcctDatabase.db())).DeletePayment(payment);
    return receivables(kv.KVAcctDatabase.db());
}

// This program with the first company open on a cluster of the tests' own,
// and a second program ("hold") with it open as well.
struct TwoProgramsOnOwnCluster
{
    testengine::PrivateCluster &cluster;
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TKVAcctDM> kv;
    ChildProcess other;

    // False (the test has failed, saying why) when a program did not open it.
    bool start()
    {
        env = std::make_unique<TestEnv>(TestEnv::Where::Local);
        writeServerSettings(*env, *cluster.server());
        kv = std::make_unique<TKVAcctDM>();
        TCompanyDM(*kv).CreateFirstCompany(false);
        kv->GettingStarted = false;
        if (!other.start({"hold"}))
            return false;
        if (!other.waitForLine("open")) {
            qWarning("%s", qPrintable(other.output()));
            return false;
        }
        return true;
    }
};

// Edit Company shown with `folder` typed as its Data Folder.
bool typeDataFolder(TEditCompanyForm &form, const QString &folder)
{
    if (!form.Located)
        return false;
    form.show();
    return clicks::typeInto(form.findChild<QLineEdit *>("DataFolderNameEdit"), folder);
}

// A relay on a loopback port to the test server's socket. It forwards
// both ways until it goes silent; then it forwards nothing and closes
// nothing, while the kernel goes on acknowledging what the program sends:
// a network lost behind something that still answers for it (a VPN end,
// a firewall that keeps the connection). Connections made after the
// silence ends forward again; those of before stay silent for good.
class SilentRelay
{
public:
    explicit SilentRelay(const QString &unixSocket)
    {
        m_thread.reset(QThread::create([this, unixSocket] { run(unixSocket); }));
        m_thread->start();
        m_ready.acquire();
    }
    ~SilentRelay()
    {
        m_thread->quit();
        m_thread->wait();
    }
    // Before the server itself, the socket in its folder.
    explicit SilentRelay(const db::ServerInfo &direct)
        : SilentRelay(QDir(direct.host).filePath(QString(".s.PGSQL.%1").arg(direct.port)))
    {
    }
    quint16 port() const { return m_port; }
    // The server as a program that connects through the relay names it.
    db::ServerInfo reaching(const db::ServerInfo &direct) const
    {
        db::ServerInfo viaRelay = direct;
        viaRelay.host = "127.0.0.1";
        viaRelay.port = m_port;
        return viaRelay;
    }
    void silence(bool on)
    {
        if (on)
            m_generation.fetchAndAddOrdered(1);
        m_silent.storeRelease(on ? 1 : 0);
    }

private:
    void run(const QString &unixSocket)
    {
        QTcpServer server;
        if (server.listen(QHostAddress::LocalHost, 0))
            m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *client = server.nextPendingConnection()) {
                const int born = m_generation.loadAcquire();
                auto *upstream = new QLocalSocket(client);
                const auto live = [this, born] {
                    return m_silent.loadAcquire() == 0 && m_generation.loadAcquire() == born;
                };
                const auto pump = [client, upstream, live] {
                    if (!live() || upstream->state() != QLocalSocket::ConnectedState)
                        return;
                    if (client->bytesAvailable())
                        upstream->write(client->readAll());
                    if (upstream->bytesAvailable())
                        client->write(upstream->readAll());
                };
                QObject::connect(client, &QTcpSocket::readyRead, client, pump);
                QObject::connect(upstream, &QLocalSocket::readyRead, client, pump);
                QObject::connect(upstream, &QLocalSocket::connected, client, pump);
                QObject::connect(client, &QTcpSocket::disconnected, client, [upstream, live] {
                    if (live())
                        upstream->disconnectFromServer();
                });
                QObject::connect(upstream, &QLocalSocket::disconnected, client, [client, live] {
                    if (live())
                        client->disconnectFromHost();
                });
                upstream->connectToServer(unixSocket);
            }
        });
        m_ready.release();
        QEventLoop loop;
        loop.exec();
    }

    std::unique_ptr<QThread> m_thread;
    QSemaphore m_ready;
    quint16 m_port = 0;
    QAtomicInt m_silent{0};
    QAtomicInt m_generation{0};
};

// The event loop's turns while the program waits for a server, counted by
// a timer as a painting window would be served, and what the program shows
// meanwhile of its waiting.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
            ++m_turns;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == "ServerWaitPanel" && w->isVisible())
                    if (auto *label = w->findChild<QLabel *>("ServerWaitLabel"); label && !m_shown.contains(label->text()))
                        m_shown << label->text();
        });
        m_timer.start(50);
    }
    void stop()
    {
        m_timer.stop();
        m_longest = qMax(m_longest, m_clock.elapsed() - m_last);
    }
    int turns() const { return m_turns; }
    qint64 longestGapMs() const { return m_longest; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    const QStringList &shown() const { return m_shown; }
    QString report() const
    {
        return QString("turns %1, longest gap %2 ms, %3 ms in all, shown: %4")
            .arg(m_turns)
            .arg(m_longest)
            .arg(m_clock.elapsed())
            .arg(m_shown.join(" | "));
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_turns = 0;
    QStringList m_shown;
};

} // namespace

class TestServerCompany : public QObject
{
    Q_OBJECT
    std::unique_ptr<OwnDatabase> m_server;
    // One cluster of the tests' own for those that stop and start the
    // server under the program, or need it set otherwise (a connection
    // limit, the language of its messages): starting one is many processes
    // (the script, the server's tools, a copy of its data) and seconds of
    // the machine. Each test is given it running, set as it asks, with no
    // company and no session left of the test before.
    std::unique_ptr<testengine::PrivateCluster> m_own;
    testengine::PrivateCluster &ownCluster(int maxConnections = 0, const QString &messages = QString())
    {
        // The program's sessions kept for its next lock, on a cluster the
        // last test may have stopped.
        db::closeIdleLockConnections();
        if (m_own && m_own->server()
            && (m_own->maxConnections() != maxConnections || m_own->messages() != messages || !m_own->isRunning())
            && !m_own->restart(maxConnections, messages))
            m_own.reset();
        if (!m_own || !m_own->server())
            m_own = std::make_unique<testengine::PrivateCluster>(maxConnections, messages);
        if (const auto &admin = m_own->server()) {
            askServer(*admin, "SELECT count(pg_terminate_backend(pid, 10000)) FROM pg_stat_activity "
                              "WHERE backend_type = 'client backend' AND pid <> pg_backend_pid()");
            askServer(*admin, "DO $$ DECLARE s text; BEGIN FOR s IN SELECT nspname FROM pg_namespace WHERE nspname = "
                              "'korvel_catalog' OR nspname LIKE 'company\\_%' LOOP EXECUTE format('DROP SCHEMA %I "
                              "CASCADE', s); END LOOP; END $$");
        }
        return *m_own;
    }
    testengine::OfficeLogins m_office;
    QString m_stranger; // a login outside the office's group
    // The .pgpass line of that login.
    QString strangerPasswordLine() const
    {
        return QString("%1:%2:*:%3:stranger-%4")
            .arg(m_server->server.host)
            .arg(m_server->server.port)
            .arg(m_stranger)
            .arg(QCoreApplication::applicationPid());
    }

private slots:
    void initTestCase()
    {
        KORVEL_SKIP_WITHOUT_TEST_SERVER();
        if (!testengine::onServer())
            QSKIP("runs in the server run of the tests");
        m_server = std::make_unique<OwnDatabase>();
        QVERIFY(m_server->ok);
        m_office = testengine::officeLogins();
        m_stranger = QString("korvel_stranger_%1").arg(QCoreApplication::applicationPid());
        testengine::runAsAdmin(QString("DROP ROLE IF EXISTS %1").arg(m_stranger));
        QVERIFY(testengine::runAsAdmin(QString("CREATE ROLE %1 LOGIN PASSWORD 'stranger-%2'")
                                           .arg(m_stranger)
                                           .arg(QCoreApplication::applicationPid())));
    }
    void init() { m_server->clear(); }
    void cleanupTestCase()
    {
        m_own.reset();
        m_server.reset();
        if (!m_stranger.isEmpty())
            testengine::runAsAdmin(QString("DROP ROLE IF EXISTS %1").arg(m_stranger));
    }

    void sampleCompanyOnTheServerHasTheSameFigures()
    {
        QStringList local;
        {
            TestEnv env(TestEnv::Where::Local);
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
            QVERIFY(!kv.KVAcctDatabase.db().isServer());
            local = figures(kv.KVAcctDatabase.db());
        }
        QVERIFY(local.contains("A/R " + regional("2,079.65")));
        for (int no : {5007, 5008, 5009, 5010})
            QVERIFY(!local.filter(QString("invoice %1 ").arg(no)).isEmpty());

        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, m_server->server);
        TKVAcctDM kv;
        QVERIFY(kv.UsesServer());
        QVERIFY(kv.NeedsFirstRun());
        TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
        QVERIFY(kv.CompanyIsOpen());
        QVERIFY(kv.KVAcctDatabase.db().isServer());
        QCOMPARE(kv.DataFolderName, QString("company_1"));
        QCOMPARE(figures(kv.KVAcctDatabase.db()), local);
        QVERIFY(!QFileInfo::exists(datafiles::catalogFile(kv.CompanyFolderName)));

        // Another machine with the same settings sees the company and opens it.
        TestEnv other(TestEnv::Where::Local);
        writeServerSettings(other, m_server->server);
        TKVAcctDM second;
        QVERIFY2(second.StartupError.isEmpty(), qPrintable(second.StartupError));
        QCOMPARE(second.Companies().size(), 1);
        QCOMPARE(second.CoName, QString("Harbor Light Consulting"));
        QVERIFY(second.CompanyIsOpen());
        QCOMPARE(figures(second.KVAcctDatabase.db()), local);
    }

    void newCompanyOnTheServerGetsItsOwnSchema()
    {
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, m_server->server);
        TKVAcctDM kv;
        TCompanyDM dm(kv);
        dm.CreateFirstCompany(false, QDate(2026, 6, 15));
        Record row;
        row.setValue("CoName", "Second Office");
        row.setValue("DataFolderName", kv.NextDataFolder());
        QCOMPARE(row.text("DataFolderName"), QString("company_2"));
        const int id = dm.CreateNewCompany(row, false, [] { return true; });
        QCOMPARE(kv.OpenCompanyId, id);
        QCOMPARE(kv.KVAcctDatabase.db().location().schema, QString("company_2"));
        QCOMPARE(kv.KVAcctDatabase.db().scalar("SELECT count(*) FROM Invoices").toInt(), 4);
        QCOMPARE(kv.Companies().size(), 2);
    }

    void newCompanyNeverTakesDataInUse_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("why");
        QTest::newRow("another company's schema") << "company_1" << "already in use";
        QTest::newRow("a schema the list names, gone from the server") << "company_7" << "already in use";
        QTest::newRow("a schema made outside the program") << "payroll" << "already in use";
        QTest::newRow("the company list itself") << "korvel_catalog" << "already in use";
        QTest::newRow("not a name the program gives") << "Company-9" << "cannot name";
    }
    void newCompanyNeverTakesDataInUse()
    {
        QFETCH(QString, schema);
        QFETCH(QString, why);
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, m_server->server);
        TKVAcctDM kv;
        TCompanyDM dm(kv);
        dm.CreateFirstCompany(true, QDate(2026, 6, 15));
        m_server->admin("CREATE SCHEMA payroll");
        m_server->admin("INSERT INTO korvel_catalog.company (coname, datafoldername) VALUES ('Gone', 'company_7')");
        const QStringList before = figures(kv.KVAcctDatabase.db());
        const int companies = kv.Companies().size();

        // Typed into the dialog: refused in words, the focus back in the path.
        {
            ui::ScriptedMessages box;
            TSetupCompanyForm form(kv);
            form.show();
            QVERIFY(clicks::activate(&form));
            auto *path = form.findChild<QLineEdit *>("DataFolderNameEdit");
            QVERIFY(path);
            QVERIFY(clicks::typeInto(path, schema));
            clicks::tab();
            QCOMPARE(box.count(), 1);
            QCOMPARE(box.last().icon, ui::MsgIcon::Warning);
            QVERIFY2(box.last().text.contains(why) && box.last().text.contains(schema), qPrintable(box.last().text));
            if (why == "already in use")
                QVERIFY(box.last().text.contains(m_server->server.displayName()));
            QCOMPARE(box.last().buttons, ui::Buttons(QMessageBox::Ok));
            QTRY_COMPARE(clicks::focused(), static_cast<QWidget *>(path));
        }

        // And by the data module itself, whatever a screen checked.
        Record row;
        row.setValue("CoName", "Newcomer");
        row.setValue("DataFolderName", schema);
        const QString message = failureOf([&] { dm.CreateNewCompany(row, false, [] { return true; }); });
        QVERIFY2(message.contains(why), qPrintable(message));
        QCOMPARE(kv.Companies().size(), companies);
        kv.OpenCompany(1);
        QCOMPARE(figures(kv.KVAcctDatabase.db()), before);
    }

    void twoMachinesMakingCompaniesAtOnceGetTwoSchemas()
    {
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, m_server->server);
        {
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(false, QDate(2026, 6, 15));
        }
        ChildProcess first, second;
        QVERIFY(first.start({"newcompany", "First Newcomer"}));
        QVERIFY(second.start({"newcompany", "Second Newcomer"}));
        // Both were offered the same free name before either made it.
        QVERIFY2(first.waitForLine("offered company_2"), qPrintable(first.output()));
        QVERIFY2(second.waitForLine("offered company_2"), qPrintable(second.output()));
        first.send("go");
        second.send("go");
        QVERIFY2(first.waitForLine("made"), qPrintable(first.output()));
        QVERIFY2(second.waitForLine("made"), qPrintable(second.output()));

        TKVAcctDM kv;
        QStringList schemas;
        for (const Record &r : kv.Companies())
            schemas << r.text("DataFolderName");
        schemas.sort();
        QCOMPARE(schemas, QStringList({"company_1", "company_2", "company_3"}));
        for (const Record &r : kv.Companies()) {
            kv.OpenCompany(r.id("ID"));
            QVERIFY2(kv.CompanyIsOpen(), qPrintable(kv.LastOpenError()));
            QCOMPARE(kv.KVAcctDatabase.db().location().schema, r.text("DataFolderName"));
        }
    }

    void movedCompanyKeepsItsFiguresAndTheFolderStaysAsItWas()
    {
        TestEnv env(TestEnv::Where::Local);
        QStringList before;
        QString file;
        {
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
            before = figures(kv.KVAcctDatabase.db());
            file = datafiles::companyDataFile(kv.DataFolderName);
        }
        const QByteArray hash = fileHash(file);
        writeServerSettings(env, m_server->server);
        TKVAcctDM kv;
        TCompanyDM dm(kv);
        const RecordSet local = dm.LocalCompanies();
        QCOMPARE(local.size(), 1);
        const qint64 topLog = db::Database::open(file)->scalar("SELECT max(ID) FROM TimeLog").toLongLong();
        QVector<qint64> done;
        qint64 total = -1;
        const int id = dm.MoveCompanyToServer(local.first(), [&](qint64 rows, qint64 all, const QString &) {
            done << rows;
            total = all;
        });
        QVERIFY(kv.KVAcctDatabase.db().isServer());
        QCOMPARE(kv.OpenCompanyId, id);
        QCOMPARE(kv.CoName, QString("Harbor Light Consulting"));
        QCOMPARE(figures(kv.KVAcctDatabase.db()), before);
        QCOMPARE(fileHash(file), hash);
        // Every index goes with it, the one of the unbilled time logs only
        // over the unbilled.
        const QStringList indexes = kv.KVAcctDatabase.db().indexNames("TimeLog");
        for (const db::IndexDef &ix : companySchema().require("TimeLog").indexes)
            QVERIFY2(indexes.contains(db::sqliteIndexName("TimeLog", ix.name), Qt::CaseInsensitive), qPrintable(ix.name));
        QVERIFY(kv.KVAcctDatabase.db()
                    .scalar("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?",
                            {db::sqliteIndexName("timelog", "unbilled")})
                    .toString()
                    .contains("WHERE"));
        // The move said how far it was, from nothing to every row.
        int rows = 0;
        for (const db::TableDef &t : companySchema().tables())
            rows += rowCount(kv.KVAcctDatabase.db(), t.name);
        QCOMPARE(total, qint64(rows));
        QVERIFY(done.size() > 2);
        QCOMPARE(done.first(), qint64(0));
        QCOMPARE(done.last(), total);
        QVERIFY(std::is_sorted(done.begin(), done.end()));
        // Keys go on after the highest copied.
        Record r;
        r.setValue("CltID", 1);
        r.setValue("Descr", "after the move");
        QCOMPARE(kv.KVAcctDatabase.db().insert("TimeLog", r), topLog + 1);

        // Moved once: not offered again, and a second move writes nothing.
        QCOMPARE(dm.MovableCompanies().size(), 0);
        const int companies = kv.Companies().size();
        const QString again = failureOf([&] { dm.MoveCompanyToServer(local.first()); });
        QVERIFY2(again.contains("already") && again.contains("Harbor Light Consulting"), qPrintable(again));
        QCOMPARE(kv.Companies().size(), companies);
        QCOMPARE(kv.KVAcctDatabase.db().scalar("SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'company%'").toInt(),
                 1);
        // Once gone from the list, it may be moved again.
        dm.DeleteCompany(id, kv.CoName);
        QCOMPARE(dm.MovableCompanies().size(), 1);
    }

    // The program killed part-way through a move: the office's list stays as
    // it was (never a company pointing at a half-filled schema), and the
    // next move puts the server right and moves the company whole.
    void moveCutShortLeavesTheListAsItWas_data()
    {
        QTest::addColumn<QString>("stop");        // where the move is when it is killed
        QTest::addColumn<bool>("besideAnother");  // the list holds another company already
        QTest::newRow("counting the rows, first on the server") << "counting" << false;
        QTest::newRow("copying, beside another company") << "copying" << true;
        QTest::newRow("every row copied, not yet listed") << "copied" << false;
    }
    void moveCutShortLeavesTheListAsItWas()
    {
        QFETCH(QString, stop);
        QFETCH(bool, besideAnother);
        TestEnv env(TestEnv::Where::Local);
        QStringList before;
        {
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
            before = figures(kv.KVAcctDatabase.db());
        }
        writeServerSettings(env, m_server->server);
        QStringList listed;
        if (besideAnother) {
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(false, QDate(2026, 6, 15));
            listed << kv.CoName.trimmed();
        }
        const auto names = [](TKVAcctDM &kv) {
            QStringList out;
            for (const Record &r : kv.Companies())
                out << r.text("CoName").trimmed();
            return out;
        };

        ChildProcess child;
        QVERIFY(child.start({"move", stop}));
        QVERIFY2(child.waitForLine(stop), qPrintable(child.output()));
        child.kill();

        // The next start meets the list as it was before the move.
        {
            TKVAcctDM kv;
            QVERIFY2(kv.StartupError.isEmpty(), qPrintable(kv.StartupError));
            QCOMPARE(kv.NeedsFirstRun(), !besideAnother);
            if (besideAnother) {
                QCOMPARE(names(kv), listed);
                QVERIFY(kv.CompanyIsOpen());
                QCOMPARE(kv.CoName.trimmed(), listed.first());
            }
            QCOMPARE(TCompanyDM(kv).MovableCompanies().size(), 1);
        }

        // The next move removes what the cut-short one made and moves the
        // company whole.
        TKVAcctDM kv;
        TCompanyDM dm(kv);
        dm.MoveCompanyToServer(dm.LocalCompanies().first());
        QCOMPARE(figures(kv.KVAcctDatabase.db()), before);
        listed << "Harbor Light Consulting";
        listed.sort();
        QCOMPARE(names(kv), listed);
        db::Database &catalog = kv.CompanyDatabase.db();
        QCOMPARE(catalog.scalar("SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'company%'").toInt(),
                 int(listed.size()));
        QCOMPARE(catalog.scalar("SELECT count(*) FROM MovedCompany WHERE CompanyID = 0").toInt(), 0);
        QCOMPARE(dm.MovableCompanies().size(), 0);
    }

    void movedCompanyKeepsItsKeyCounters()
    {
        // The same steps on the company's own file, then moved to the server
        // after its top open item was paid off (deleted).
        QStringList onFile;
        {
            TestEnv env(TestEnv::Where::Local);
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
            onFile = afterPayingMovingInvoicingAndUndoing(kv, [] {});
        }
        QVERIFY(onFile.contains("5010 balance 1260.00 open item 1260.00"));

        TestEnv env(TestEnv::Where::Local);
        TKVAcctDM kv;
        TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
        const QStringList onServer = afterPayingMovingInvoicingAndUndoing(kv, [&] {
            const qint64 counter = kv.KVAcctDatabase.db().keyCounter("ArOpen");
            QVERIFY(counter > kv.KVAcctDatabase.db().scalar("SELECT max(ID) FROM ArOpen").toLongLong());
            writeServerSettings(env, m_server->server);
            kv.LoadSettings(kv.ProgramFolder);
            TCompanyDM dm(kv);
            dm.MoveCompanyToServer(dm.LocalCompanies().first());
            QVERIFY(kv.KVAcctDatabase.db().isServer());
            QCOMPARE(kv.KVAcctDatabase.db().keyCounter("ArOpen"), counter);
        });
        QCOMPARE(onServer, onFile);

        // The backup carries the server's counters back into a file.
        TCreateDM create(kv.KVAcctDatabase);
        QVERIFY(create.CreateBackupFolder());
        const QString backup = create.BackupDatabase(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        QVERIFY(!backup.isEmpty());
        auto copy = db::Database::open(backup);
        for (const char *table : {"ArOpen", "ArActy", "Invoices", "TimeLog"})
            QCOMPARE(copy->keyCounter(table), kv.KVAcctDatabase.db().keyCounter(table));
    }

    void backupFoldersOfTwoServersNeverMeet()
    {
        TestEnv env(TestEnv::Where::Local);
        const db::ServerLocation a{m_server->server, "company_1"};
        db::ServerLocation otherPort = a;
        otherPort.server.port = a.server.port + 1;
        db::ServerLocation otherHost = a;
        otherHost.server.host = "dbserver.office.example";
        db::ServerLocation otherDatabase = a;
        otherDatabase.server.database = "korvel_branch";
        QStringList folders;
        for (const db::ServerLocation &at : {a, otherPort, otherHost, otherDatabase})
            folders << TCreateDM::BackupFolderFor(at.text());
        QCOMPARE(QSet<QString>(folders.begin(), folders.end()).size(), 4);
        const QString backups = QDir(env.home()).filePath("Backup/");
        for (const QString &f : folders) {
            // One folder right under Backup, whatever the host's name holds.
            QVERIFY2(f.startsWith(backups) && !f.mid(backups.size()).contains('/'), qPrintable(f));
            QVERIFY2(f.endsWith("-company_1"), qPrintable(f));
        }
        QCOMPARE(folders.at(2), backups + QString("dbserver.office.example-%1-%2-company_1")
                                              .arg(a.server.port)
                                              .arg(a.server.database));
    }

    void secondLoginOfTheOfficeSharesTheCompanies()
    {
        if (m_office.group.isEmpty())
            QSKIP("the test server has no office logins (scripts/pg-cluster.sh makes them)");
        HomeFolder home({testengine::passwordLine(m_office.first), testengine::passwordLine(m_office.second)});
        const db::ServerInfo anna = m_server->as(m_office.first, m_office.group);
        {
            TestEnv env(TestEnv::Where::Local);
            writeServerSettings(env, anna);
            TKVAcctDM kv;
            QVERIFY2(kv.StartupError.isEmpty(), qPrintable(kv.StartupError));
            TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
            QVERIFY(kv.CompanyIsOpen());
        }
        int bens = -1;
        {
            TestEnv env(TestEnv::Where::Local);
            writeServerSettings(env, m_server->as(m_office.second, m_office.group));
            TKVAcctDM kv;
            QVERIFY2(kv.StartupError.isEmpty(), qPrintable(kv.StartupError));
            QVERIFY(!kv.NeedsFirstRun());
            QVERIFY(kv.CompanyIsOpen());
            QCOMPARE(kv.CoName, QString("Harbor Light Consulting"));
            // Ben works on Anna's company: posts, and does an owner's work
            // (rebuilds, makes a table anew), then makes a company of his own.
            invoiceClient2(kv.KVAcctDatabase);
            TCreateDM create(kv.KVAcctDatabase);
            create.RebuildTable("TimeLog", "Time Logs");
            create.CreateTable("Language");
            Record row;
            row.setValue("CoName", "Ben's Books");
            row.setValue("DataFolderName", kv.NextDataFolder());
            bens = TCompanyDM(kv).CreateNewCompany(row, false, [] { return false; }, true);
            QCOMPARE(kv.Companies().size(), 2);
        }
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, anna);
        TKVAcctDM kv;
        QCOMPARE(kv.Companies().size(), 2);
        kv.OpenCompany(bens);
        QVERIFY2(kv.CompanyIsOpen(), qPrintable(kv.LastOpenError()));
        QCOMPARE(kv.CoName, QString("Ben's Books"));
        db::Database &d = kv.KVAcctDatabase.db();
        db::Transaction tx(d);
        d.exec("INSERT INTO Clients (CltName) VALUES ('Written by Anna')");
        tx.commit();
        QCOMPARE(d.scalar("SELECT count(*) FROM Clients").toInt(), 1);
    }

    void loginWithoutAccessIsToldSoAndNeverOfferedAFirstCompany()
    {
        if (m_office.group.isEmpty())
            QSKIP("the test server has no office logins (scripts/pg-cluster.sh makes them)");
        HomeFolder home({testengine::passwordLine(m_office.first)});
        {
            TestEnv anna(TestEnv::Where::Local);
            writeServerSettings(anna, m_server->as(m_office.first, m_office.group));
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(false, QDate(2026, 6, 15));
        }
        // A login that may connect and make schemas, but is no member of
        // the office's group: the list is there, out of its reach.
        m_server->admin(QString("GRANT CONNECT, CREATE ON DATABASE %1 TO %2").arg(m_server->server.database, m_stranger));
        HomeFolder strangerHome({strangerPasswordLine()});
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, m_server->as(m_stranger));
        TKVAcctDM kv;
        QVERIFY(!kv.CompanyIsOpen());
        QVERIFY(!kv.NeedsFirstRun());
        QVERIFY2(kv.StartupError.contains("no access to the company list") &&
                     kv.StartupError.contains(m_server->server.displayName()) && kv.StartupError.contains("USAGE") &&
                     kv.StartupError.contains(m_stranger),
                 qPrintable(kv.StartupError));
        m_server->admin(QString("REVOKE ALL ON DATABASE %1 FROM %2").arg(m_server->server.database, m_stranger));
    }

    void missingPrivilegeIsSaidAndNamesTheServer()
    {
        // A login that may connect but not make schemas.
        m_server->admin(QString("GRANT CONNECT ON DATABASE %1 TO %2").arg(m_server->server.database, m_stranger));
        HomeFolder home({strangerPasswordLine()});
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, m_server->as(m_stranger));
        TKVAcctDM kv;
        QVERIFY(kv.NeedsFirstRun());
        const QString message = failureOf([&] { TCompanyDM(kv).CreateFirstCompany(false); });
        QVERIFY2(message.startsWith("Could not create the Company (company.dat) Table") &&
                     message.contains("lacks a privilege") && message.contains(m_server->server.displayName()) &&
                     !message.contains("CREATE SCHEMA"),
                 qPrintable(message));

        // A table in a company whose schema it may read but not change.
        {
            TestEnv admin(TestEnv::Where::Local);
            writeServerSettings(admin, m_server->server);
            TKVAcctDM owner;
            TCompanyDM(owner).CreateFirstCompany(false);
        }
        m_server->admin(QString("GRANT USAGE ON SCHEMA korvel_catalog, company_1 TO %1").arg(m_stranger));
        m_server->admin(QString("GRANT SELECT ON ALL TABLES IN SCHEMA korvel_catalog, company_1 TO %1").arg(m_stranger));
        TKVAcctDM reader;
        QVERIFY2(reader.CompanyIsOpen(), qPrintable(reader.StartupError));
        TCreateDM create(reader.KVAcctDatabase);
        const QString table = failureOf([&] { create.CreateTable("Language"); });
        QVERIFY2(table.startsWith(companySchema().require("Language").createFailMessage) &&
                     table.contains("lacks a privilege") && table.contains(m_server->server.displayName()),
                 qPrintable(table));
        m_server->admin(QString("DROP OWNED BY %1").arg(m_stranger));
        m_server->admin(QString("REVOKE ALL ON DATABASE %1 FROM %2").arg(m_server->server.database, m_stranger));
    }

    void passwordFileOthersMayReadIsNamed()
    {
        if (m_office.group.isEmpty())
            QSKIP("the test server has no office logins (scripts/pg-cluster.sh makes them)");
        db::setServerPassword(m_server->as(m_office.first), QString());
        HomeFolder home({testengine::passwordLine(m_office.first)},
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, m_server->as(m_office.first));
        TKVAcctDM kv;
        QVERIFY2(kv.StartupError.contains(home.pgpass()) && kv.StartupError.contains("other users may read it") &&
                     !kv.StartupError.contains("Check the user name"),
                 qPrintable(kv.StartupError));
    }

    void wrongPasswordIsSaidWhenAskingAgain()
    {
        if (m_office.group.isEmpty())
            QSKIP("the test server has no office logins (scripts/pg-cluster.sh makes them)");
        HomeFolder home; // no .pgpass
        const db::ServerInfo anna = m_server->as(m_office.first);
        db::setServerPassword(anna, QString());
        const QString right = testengine::passwordLine(m_office.first).section(':', 4);
        QStringList asked;
        QStringList typed{"not-the-password", right};
        ui::ScopedModalRunner runner([&](QDialog *d) {
            d->show();
            asked << d->findChild<QLabel *>()->text();
            auto *edit = d->findChild<QLineEdit *>();
            if (!edit || typed.isEmpty() || !clicks::typeInto(edit, typed.takeFirst()))
                return int(QDialog::Rejected);
            auto *buttons = d->findChild<QDialogButtonBox *>();
            if (!buttons || !clicks::click(buttons->button(QDialogButtonBox::Ok)))
                return int(QDialog::Rejected);
            return d->result();
        });
        askServerPassword(anna, TKVAcctDM::ServerCatalogSchema());
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.at(0).startsWith("Password of user " + m_office.first), qPrintable(asked.at(0)));
        QVERIFY2(asked.at(1).startsWith("The server did not accept that password."), qPrintable(asked.at(1)));
        QCOMPARE(db::serverPassword(anna), right);
        db::setServerPassword(anna, QString());
    }

    // The password prompt at start dismissed (Escape or Cancel): the program
    // opens no company, and Select a Company asks for the password again
    // and lists the companies once it is given.
    void dismissedPasswordIsAskedForAgainBySelectCompany_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Cancel") << false;
    }
    void dismissedPasswordIsAskedForAgainBySelectCompany()
    {
        QFETCH(bool, escape);
        if (m_office.group.isEmpty())
            QSKIP("the test server has no office logins (scripts/pg-cluster.sh makes them)");
        HomeFolder home; // no .pgpass
        const db::ServerInfo anna = m_server->as(m_office.first, m_office.group);
        const QString right = testengine::passwordLine(m_office.first).section(':', 4);
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, anna);
        db::setServerPassword(anna, right);
        {
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(false);
        }
        db::setServerPassword(anna, QString());
        const auto forget = qScopeGuard([&] { db::setServerPassword(anna, QString()); });

        QStringList asked;
        bool dismiss = true;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            d->show();
            if (d->objectName() != "ServerPasswordDialog")
                return int(QDialog::Rejected);
            asked << d->findChild<QLabel *>()->text();
            auto *buttons = d->findChild<QDialogButtonBox *>();
            if (dismiss) {
                if (escape)
                    QTest::keyClick(d, Qt::Key_Escape);
                else if (!buttons || !clicks::click(buttons->button(QDialogButtonBox::Cancel)))
                    return int(QDialog::Rejected);
                return d->result();
            }
            if (!clicks::typeInto(d->findChild<QLineEdit *>(), right) || !buttons
                || !clicks::click(buttons->button(QDialogButtonBox::Ok)))
                return int(QDialog::Rejected);
            return d->result();
        });
        askServerPassword(anna, TKVAcctDM::ServerCatalogSchema());
        QCOMPARE(asked.size(), 1);
        TKVAcctDM kv;
        QVERIFY(!kv.CompanyIsOpen());
        QVERIFY2(kv.StartupError.contains("refused the login"), qPrintable(kv.StartupError));

        dismiss = false;
        TSelectCompanyForm select(kv);
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.at(1).startsWith("Password of user " + m_office.first), qPrintable(asked.at(1)));
        QCOMPARE(select.grid()->rowCount(), 1);
        select.findChild<QPushButton *>("OkBtn")->click();
        QCOMPARE(select.result(), int(QDialog::Accepted));
        QVERIFY(kv.CompanyIsOpen());
    }

    // The network to the server drops without a word (the relay goes
    // silent): the idle program finds its mark's session lost within
    // seconds and takes the mark again once the network is back; a read
    // during the silence ends in words, as does a start against it.
    void silentNetworkIsNoticedAndToldInWords()
    {
        const db::ServerInfo direct = m_server->server;
        if (!direct.host.startsWith('/'))
            QSKIP("the relay reaches the test server through its socket folder");
        SilentRelay relay(direct);
        QVERIFY(relay.port() > 0);
        const db::ServerInfo viaRelay = relay.reaching(direct);
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, viaRelay);
        TKVAcctDM kv;
        TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
        QVERIFY(kv.CompanyIsOpen());
        QCOMPARE(programsWithACompanyOpen(direct), 1);
        db::Database &data = kv.KVAcctDatabase.db();
        const int logs = data.scalar("SELECT count(*) FROM TimeLog").toInt();
        QVERIFY(logs > 0);

        // The session that held the mark still stands on the server (the
        // relay keeps it); the mark taken again is a second one.
        relay.silence(true);
        QTest::qWait(9000);
        relay.silence(false);
        QTRY_COMPARE_WITH_TIMEOUT(programsWithACompanyOpen(direct), 2, 40000);

        // A read waiting on a silent server ends in words, in bounded time.
        relay.silence(true);
        QElapsedTimer waited;
        waited.start();
        QString message;
        try {
            data.scalar("SELECT count(*) FROM TimeLog");
        } catch (const DbError &e) {
            message = e.message();
        }
        QVERIFY2(message.contains("cannot be reached") && message.contains(viaRelay.hostAndPort())
                     && !message.contains("nothing was saved") && !message.contains("SELECT"),
                 qPrintable(message));
        QVERIFY2(waited.elapsed() < 60000, qPrintable(QString::number(waited.elapsed())));

        // A start against it gives up in words, having tried once.
        {
            TestEnv later(TestEnv::Where::Local);
            writeServerSettings(later, viaRelay);
            waited.restart();
            TKVAcctDM start;
            QVERIFY(!start.CompanyIsOpen());
            QVERIFY2(start.StartupError.contains("cannot be reached"), qPrintable(start.StartupError));
            QVERIFY2(waited.elapsed() < 60000, qPrintable(QString::number(waited.elapsed())));
        }

        // The network back: the program reads again.
        relay.silence(false);
        QCOMPARE(data.scalar("SELECT count(*) FROM TimeLog").toInt(), logs);
    }

    // A read and a write waiting on a server gone silent: the windows go on
    // painting (the event loop turns), the program shows what it waits
    // for, and the wait ends in words; nothing of the write is kept.
    void waitOnASilentServerKeepsPainting_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }
    void waitOnASilentServerKeepsPainting()
    {
        QFETCH(bool, writing);
        const db::ServerInfo direct = m_server->server;
        if (!direct.host.startsWith('/'))
            QSKIP("the relay reaches the test server through its socket folder");
        SilentRelay relay(direct);
        QVERIFY(relay.port() > 0);
        const db::ServerInfo viaRelay = relay.reaching(direct);
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, viaRelay);
        TKVAcctDM kv;
        TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
        QVERIFY(kv.CompanyIsOpen());
        db::Database &data = kv.KVAcctDatabase.db();
        const QString sums = "SELECT count(*) AS n, sum(BillingAmt) AS amt, sum(NoHours) AS hours FROM TimeLog";
        const Record before = *data.queryOne(sums);
        QVERIFY(before.integer("n") > 1);
        const RecordSet ids = data.query("SELECT ID FROM TimeLog ORDER BY ID LIMIT 2");

        QString message;
        std::unique_ptr<LoopWatch> watch;
        try {
            if (writing) {
                db::Transaction tx(data);
                data.exec("UPDATE TimeLog SET BillingAmt = BillingAmt + 10000, NoHours = NoHours + 1 WHERE ID = ?",
                          {ids.at(0).id("ID")});
                relay.silence(true);
                watch = std::make_unique<LoopWatch>();
                data.exec("UPDATE TimeLog SET BillingAmt = BillingAmt + 10000, NoHours = NoHours + 1 WHERE ID = ?",
                          {ids.at(1).id("ID")});
                tx.commit();
            } else {
                relay.silence(true);
                watch = std::make_unique<LoopWatch>();
                data.scalar("SELECT count(*) FROM TimeLog");
            }
        } catch (const DbError &e) {
            message = e.message();
        }
        QVERIFY(watch);
        watch->stop();
        QVERIFY2(message.contains("cannot be reached") && message.contains(viaRelay.hostAndPort())
                     && message.contains("nothing was saved") == writing && !message.contains("UPDATE")
                     && !message.contains("SELECT"),
                 qPrintable(message));
        // Bounded: the dead-peer watch cuts such a statement within seconds.
        QVERIFY2(watch->elapsedMs() < 40000, qPrintable(watch->report()));
        QVERIFY2(watch->longestGapMs() < 1000 && watch->turns() > 20, qPrintable(watch->report()));
        QVERIFY2(watch->shown().contains("Waiting for the " + viaRelay.displayName() + " to answer ..."),
                 qPrintable(watch->report()));
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(w->objectName() != "ServerWaitPanel" || !w->isVisible(), "the panel outlives the wait");

        // The network back: the figures are those of before.
        relay.silence(false);
        const Record after = *data.queryOne(sums);
        QCOMPARE(after.integer("n"), before.integer("n"));
        QCOMPARE(after.money("amt"), before.money("amt"));
        QCOMPARE(after.real("hours"), before.real("hours"));
    }

    // A start, and Select a Company after it, against a server that takes
    // the connection and never answers: the program shows that it waits
    // for the server while the windows paint, asks for one login only
    // (Select a Company would otherwise wait once for the password
    // question and once more for the list), and gives up in words.
    void startAgainstASilentServerShowsItWaits()
    {
        const db::ServerInfo direct = m_server->server;
        if (!direct.host.startsWith('/'))
            QSKIP("the relay reaches the test server through its socket folder");
        SilentRelay relay(direct);
        QVERIFY(relay.port() > 0);
        const db::ServerInfo viaRelay = relay.reaching(direct);
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, viaRelay);
        relay.silence(true);
        const QString connecting = "Connecting to the " + viaRelay.displayName() + " ...";
        // One wait for a login (10 s) and what comes around it; two would
        // pass 20 s.
        constexpr qint64 oneLogin = 16000;

        LoopWatch started;
        TKVAcctDM kv;
        started.stop();
        QVERIFY(!kv.CompanyIsOpen());
        QVERIFY2(kv.StartupError.contains("cannot be reached") && kv.StartupError.contains(viaRelay.hostAndPort()),
                 qPrintable(kv.StartupError));
        QVERIFY2(started.elapsedMs() < oneLogin, qPrintable(started.report()));
        QVERIFY2(started.longestGapMs() < 1000, qPrintable(started.report()));
        QVERIFY2(started.shown().contains(connecting), qPrintable(started.report()));

        LoopWatch selecting;
        QString message;
        try {
            TSelectCompanyForm select(kv);
        } catch (const KorvelError &e) {
            message = e.message();
        }
        selecting.stop();
        QVERIFY2(message.contains("cannot be reached") && message.contains(viaRelay.hostAndPort())
                     && !message.contains("nothing was saved"),
                 qPrintable(message));
        QVERIFY2(selecting.elapsedMs() < oneLogin, qPrintable(selecting.report()));
        QVERIFY2(selecting.longestGapMs() < 1000, qPrintable(selecting.report()));
        QVERIFY2(selecting.shown().contains(connecting), qPrintable(selecting.report()));
    }

    // While the program waits for a slow statement, a timer reaches the
    // database again: on the same connection its statement waits for the
    // first to end and leaves its rows whole; on another connection it
    // runs at once.
    void statementsReachedDuringAWaitLeaveItsRowsWhole()
    {
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, m_server->server);
        TKVAcctDM kv;
        TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
        QVERIFY(kv.CompanyIsOpen());
        db::Database &data = kv.KVAcctDatabase.db();
        db::Database &catalog = kv.CompanyDatabase.db();
        const QString idsSql = "SELECT ID, Descr FROM TimeLog ORDER BY ID";
        const RecordSet expected = data.query(idsSql);
        QVERIFY(expected.size() > 1);
        const int companies = catalog.scalar("SELECT count(*) FROM Company").toInt();

        QElapsedTimer clock;
        clock.start();
        qint64 sameEnded = -1, otherEnded = -1;
        int sameCount = -1, otherCount = -1;
        QTimer::singleShot(300, [&] {
            otherCount = catalog.scalar("SELECT count(*) FROM Company").toInt();
            otherEnded = clock.elapsed();
            sameCount = data.scalar("SELECT count(*) FROM TimeLog").toInt();
            sameEnded = clock.elapsed();
        });
        const RecordSet slow = data.query("SELECT ID, Descr FROM TimeLog CROSS JOIN pg_sleep(1.5) ORDER BY ID");
        const qint64 slowEnded = clock.elapsed();

        QCOMPARE(otherCount, companies);
        QCOMPARE(sameCount, int(expected.size()));
        QVERIFY2(otherEnded >= 0 && otherEnded < 1400, qPrintable(QString::number(otherEnded)));
        QVERIFY2(sameEnded >= 1400 && sameEnded <= slowEnded, qPrintable(QString("%1 %2").arg(sameEnded).arg(slowEnded)));
        QCOMPARE(slow.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(slow.at(i).id("ID"), expected.at(i).id("ID"));
            QCOMPARE(slow.at(i).text("Descr"), expected.at(i).text("Descr"));
        }
    }

    void halfMadeCompanySaysWhatIsMissing()
    {
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, m_server->server);
        {
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(false);
        }
        m_server->admin("DROP TABLE company_1.version, company_1.timelog");
        TKVAcctDM kv;
        QVERIFY(!kv.CompanyIsOpen());
        QVERIFY(!kv.NeedsFirstRun());
        QVERIFY2(kv.StartupError.contains("incomplete") && kv.StartupError.contains("TimeLog, Version") &&
                     kv.StartupError.contains("company_1") && kv.StartupError.contains("Delete Company") &&
                     !kv.StartupError.contains("SELECT"),
                 qPrintable(kv.StartupError));
    }

    void welcomeOffersToMoveACompanyWhenAServerIsSet()
    {
        TestEnv env(TestEnv::Where::Local);
        {
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
            TKVAcctDM local; // without a server: the choice is not there
            TFirstTimeNoFolderForm plain(local);
            QVERIFY(!plain.findChild<QRadioButton *>("MoveCompanyRadioBtn")->isVisibleTo(&plain));
        }
        writeServerSettings(env, m_server->server);
        TKVAcctDM kv;
        QVERIFY(kv.NeedsFirstRun());
        ui::ScriptedMessages box;
        TFirstTimeNoFolderForm form(kv);
        form.show();
        QVERIFY(clicks::activate(&form));
        QVERIFY(clicks::clickChild(&form, "MoveCompanyRadioBtn"));
        auto *combo = form.findChild<QComboBox *>("CompanyToMoveCombo");
        QCOMPARE(combo->count(), 1);
        QVERIFY(combo->currentText().startsWith("Harbor Light Consulting"));
        QVERIFY(clicks::clickChild(&form, "OkBtn"));
        QVERIFY(form.Completed);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(kv.CompanyIsOpen());
        QVERIFY(kv.KVAcctDatabase.db().isServer());
        QCOMPARE(kv.CoName, QString("Harbor Light Consulting"));
        QCOMPARE(box.count(), 1);
        QVERIFY2(box.last().text.contains("was copied to the"), qPrintable(box.last().text));

        // Moved: the next welcome (another machine's first start) has
        // nothing of this computer left to offer.
        TFirstTimeNoFolderForm next(kv);
        QVERIFY(!next.findChild<QRadioButton *>("MoveCompanyRadioBtn")->isVisibleTo(&next));
    }

    void serverRestartUnderAnOpenCompany()
    {
        testengine::PrivateCluster &cluster = ownCluster();
        if (!cluster.server())
            QSKIP(qPrintable("no server of the test's own: " + cluster.why()));
        const db::ServerInfo server = *cluster.server();
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, server);
        TKVAcctDM kv;
        TDebugDM debug(kv);
        kv.LoggingOn = true;
        TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
        TCltTimeDM recap(kv);
        recap.BuildClientRecap(true, QDate(2008, 1, 1), QDate(2008, 12, 31));
        const int clients = recap.CltRecapMem.count();
        QVERIFY(clients > 1);

        // Writes of each kind, ready before the server goes away.
        db::Database &data = kv.KVAcctDatabase.db();
        const int logId = data.scalar("SELECT MIN(ID) FROM TimeLog WHERE COALESCE(Billed, 0) = 0").toInt();
        const auto unpaid = data.queryOne("SELECT ID, InvNo FROM Invoices WHERE COALESCE(Voided, 0) = 0 AND "
                                          "Balance <> 0 ORDER BY ID");
        const int paymentId = data.scalar("SELECT MIN(ID) FROM ArPymt").toInt();
        Record unused;
        unused.setValue("CltName", "Never Used");
        // The test cluster acknowledges commits before their log is written
        // (a fast cluster for the tests): this one must outlive the server's
        // immediate stop below.
        data.exec("SET synchronous_commit = on");
        const qint64 unusedClient = data.insert("Clients", unused);
        QVERIFY(logId > 0 && unpaid && paymentId > 0);
        const auto count = [&](const QString &sql, qint64 id) { return data.scalar(sql, {id}).toInt(); };
        const auto kept = [&] {
            return QList<int>{count("SELECT COUNT(*) FROM TimeLog WHERE ID = ?", logId),
                              count("SELECT COUNT(*) FROM Invoices WHERE ID = ? AND COALESCE(Voided, 0) = 0",
                                    unpaid->integer("ID")),
                              count("SELECT COUNT(*) FROM ArPymt WHERE ID = ?", paymentId),
                              count("SELECT COUNT(*) FROM Clients WHERE ID = ?", unusedClient)};
        };
        QCOMPARE(kept(), QList<int>({1, 1, 1, 1}));
        TTimeDM timeLogs(kv.KVAcctDatabase, AcctContext());
        TInvTransDM voids(kv.KVAcctDatabase);
        TArTransDM payments(kv.KVAcctDatabase, BillingContext::fromCompany(data));
        TSetupDM setup(kv);
        TInvoiceDM posting(kv.KVAcctDatabase, BillingContext::fromCompany(data));
        posting.NewInvoiceHeader();
        posting.InvHdrMem.setValue("CltId", 2);
        posting.InvHdrMem.setValue("InvDate", QDate(2009, 1, 5));
        posting.LoadUnbilledTimeLogs(2, 0, QDate(), false);
        QVERIFY(!posting.InvTimeLogMem.isEmpty());
        const struct
        {
            const char *what;
            std::function<void()> step;
        } writes[] = {
            {"delete a time log", [&] { timeLogs.DeleteTimeLog(logId, "Someone"); }},
            {"void", [&] { voids.VoidInvoice(unpaid->integer("ID"), unpaid->integer("InvNo"), QDate(2009, 2, 1)); }},
            {"delete a payment", [&] { payments.DeletePayment(paymentId); }},
            {"delete a client", [&] { setup.DeleteClient(unusedClient, "Never Used"); }},
            {"post an invoice", [&] { posting.PostInvoice(1); }},
        };

        QVERIFY(cluster.stop());
        // A write says so too, never that another user did it.
        for (const auto &write : writes) {
            const QString message = failureOf(write.step);
            QVERIFY2(message.contains(server.hostAndPort()) && message.contains("cannot be reached") &&
                         message.contains("nothing was saved") && !message.contains("another user", Qt::CaseInsensitive) &&
                         !message.contains("server closed") && !message.contains("DELETE") && !message.contains("UPDATE"),
                     qPrintable(QString("%1: %2").arg(write.what, message)));
        }
        // While the server is away: one message naming it, never the SQL;
        // a read, which saves nothing, never says that nothing was saved.
        for (const auto &step : std::vector<std::function<void()>>{
                 [&] { recap.BuildClientRecap(true, QDate(2008, 1, 1), QDate(2008, 12, 31)); },
                 [&] { kv.Companies(); },
                 [&] { invoiceClient2(kv.KVAcctDatabase); }}) {
            const QString message = failureOf(step);
            QVERIFY2(message.contains(server.hostAndPort()) && message.contains("cannot be reached") &&
                         !message.contains("nothing was saved", Qt::CaseInsensitive) && !message.contains("SELECT") &&
                         !message.contains("INSERT"),
                     qPrintable(message));
        }
        QVERIFY(!debug.DebugLines.filter("SELECT").isEmpty());

        QVERIFY(cluster.resume());
        QCOMPARE(kept(), QList<int>({1, 1, 1, 1}));
        // The next use after the server is back connects again.
        recap.BuildClientRecap(true, QDate(2008, 1, 1), QDate(2008, 12, 31));
        QCOMPARE(recap.CltRecapMem.count(), clients);
        QCOMPARE(kv.Companies().size(), 1);
        const int invoices = kv.KVAcctDatabase.db().scalar("SELECT count(*) FROM Invoices").toInt();
        invoiceClient2(kv.KVAcctDatabase);
        QCOMPARE(kv.KVAcctDatabase.db().scalar("SELECT count(*) FROM Invoices").toInt(), invoices + 1);

        // A transaction the restart cut is reported as not saved, and is not.
        db::Database &d = kv.KVAcctDatabase.db();
        const QString cut = failureOf([&] {
            db::Transaction tx(d);
            d.exec("UPDATE Clients SET CltName = 'Renamed' WHERE ID = 1");
            QVERIFY(cluster.stop());
            QVERIFY(cluster.resume());
            d.exec("UPDATE Clients SET CltName = 'Renamed' WHERE ID = 2");
            tx.commit();
        });
        QVERIFY2(cut.contains("nothing was saved"), qPrintable(cut));
        QCOMPARE(d.scalar("SELECT count(*) FROM Clients WHERE CltName = 'Renamed'").toInt(), 0);
    }

    // Edit Current Company Info. of a company on the server: its data stays
    // in its schema there. No folder is offered, and a folder of this
    // computer typed in (one holding a company file, even) is refused in
    // words; the list, and every other computer, go on with the schema.
    void dataPathOfAServerCompanyStaysOnTheServer()
    {
        TestEnv env(TestEnv::Where::Local);
        const QString localFolder = env.path("Data1");
        {
            TKVAcctDM local;
            TCompanyDM(local).CreateFirstCompany(false);
        }
        QVERIFY(QFileInfo(datafiles::companyDataFile(localFolder)).isFile());
        writeServerSettings(env, m_server->server);
        TKVAcctDM kv;
        TCompanyDM(kv).CreateFirstCompany(false);
        kv.GettingStarted = false;
        const QString schema = kv.DataFolderName;
        QCOMPARE(schema, QString("company_1"));

        ui::ScriptedMessages box;
        TEditCompanyForm form(kv, 2);
        QVERIFY(form.Located);
        form.show();
        QVERIFY(clicks::activate(&form));
        QVERIFY(!form.findChild<QPushButton *>("BrowseBtn")->isVisible());
        auto *path = form.findChild<QLineEdit *>("DataFolderNameEdit");
        QCOMPARE(path->text(), schema);
        QVERIFY(clicks::typeInto(path, QDir::toNativeSeparators(localFolder)));
        QTest::keyClick(path, Qt::Key_Tab);
        QCOMPARE(box.count(), 1);
        const QString refusal = box.last().text;
        QVERIFY2(refusal.contains("is kept on the " + m_server->server.displayName())
                     && refusal.contains("not a folder of one computer")
                     && refusal.contains("\"" + QDir::toNativeSeparators(localFolder) + "\" was not taken")
                     && refusal.contains("Move a Company to the Server"),
                 qPrintable(refusal));
        QCOMPARE(box.last().icon, ui::MsgIcon::Warning);
        // Back in the path, what was typed kept for mending.
        QCOMPARE(QApplication::focusWidget(), path);
        QCOMPARE(path->text(), QDir::toNativeSeparators(localFolder));
        // OK with it as typed is refused the same way.
        QVERIFY(clicks::clickChild(&form, "OkBtn"));
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.last().text, refusal);
        QVERIFY(form.isVisible());
        QCOMPARE(kv.CompanyRecord(kv.CurrentCompany)->text("DataFolderName"), schema);
        QVERIFY(kv.KVAcctDatabase.db().isServer());

        // The way back: the schema typed again, OK keeps everything as it was.
        QVERIFY(clicks::typeInto(path, schema));
        QVERIFY(clicks::clickChild(&form, "OkBtn"));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(box.count(), 2);
        QCOMPARE(kv.CompanyRecord(kv.CurrentCompany)->text("DataFolderName"), schema);
        QVERIFY(kv.CompanyIsOpen());
        QVERIFY(kv.KVAcctDatabase.db().isServer());
        QCOMPARE(kv.KVAcctDatabase.db().location().schema, schema);

        // The new-company dialog offers no folder either.
        TSetupCompanyForm newCompany(kv);
        QVERIFY(!newCompany.findChild<QPushButton *>("BrowseBtn")->isVisibleTo(&newCompany));
        box.queue(QMessageBox::Yes);
        newCompany.reject();
    }

    // A server restart ends every session, and with them the marks of the
    // programs that have the company open: each takes its mark again once
    // its connection is made again, so a Data Folder change elsewhere is
    // still refused while they have the company open.
    void dataFolderChangeRefusedAfterAServerRestart()
    {
        TwoProgramsOnOwnCluster two{ownCluster()};
        testengine::PrivateCluster &cluster = two.cluster;
        if (!cluster.server())
            QSKIP(qPrintable("no server of the test's own: " + cluster.why()));
        QVERIFY(two.start());
        TKVAcctDM &kv = *two.kv;
        ChildProcess &other = two.other;

        QVERIFY(cluster.stop());
        QVERIFY(cluster.resume());
        other.send("write");
        QVERIFY2(other.waitForLine("written"), qPrintable(other.output()));

        ui::ScriptedMessages box;
        TEditCompanyForm form(kv, 2);
        QVERIFY(typeDataFolder(form, "company_7"));
        QVERIFY(clicks::clickChild(&form, "OkBtn"));
        QCOMPARE(box.count(), 1); // refused before any question about the new place
        QCOMPARE(box.last().text, dataFolderChangeRefusedText("New Company", true));
        QVERIFY(form.isVisible());
        QCOMPARE(kv.CompanyRecord(kv.CurrentCompany)->text("DataFolderName"), QString("company_1"));

        // Once the other program is gone, the same OK moves the company.
        other.send("quit");
        QVERIFY(other.waitForExit());
        box.clear();
        box.queue(QMessageBox::Yes); // "Create a NEW place "company_7" ...?"
        QVERIFY(clicks::clickChild(&form, "OkBtn"));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(kv.CompanyRecord(kv.CurrentCompany)->text("DataFolderName"), QString("company_7"));
        QVERIFY(kv.CompanyIsOpen());
    }

    // A program that has the company open and does nothing at all holds it
    // through a restart of the server: within seconds of the server being
    // back its mark is there again, so a Data Folder change elsewhere is
    // refused; the idle program then reads and writes where the data is,
    // and nothing is made in the new place.
    void idleProgramHoldsTheCompanyThroughAServerRestart()
    {
        TwoProgramsOnOwnCluster two{ownCluster()};
        testengine::PrivateCluster &cluster = two.cluster;
        if (!cluster.server())
            QSKIP(qPrintable("no server of the test's own: " + cluster.why()));
        QVERIFY(two.start());
        TKVAcctDM &kv = *two.kv;
        ChildProcess &other = two.other;
        const db::ServerInfo server = *cluster.server();
        QCOMPARE(programsWithACompanyOpen(server), 2);

        QVERIFY(cluster.stop());
        QVERIFY(cluster.resume());
        // Nothing asked of either program: both take their marks again.
        QTRY_COMPARE_WITH_TIMEOUT(programsWithACompanyOpen(server), 2, 20000);

        ui::ScriptedMessages box;
        TEditCompanyForm form(kv, 2);
        QVERIFY(typeDataFolder(form, "company_7"));
        box.queue(QMessageBox::Yes); // "Create NEW Data Folder?"
        QVERIFY(clicks::clickChild(&form, "OkBtn"));
        QCOMPARE(box.last().text, dataFolderChangeRefusedText("New Company", true));
        QVERIFY(clicks::clickChild(&form, "CancelBtn"));
        QCOMPARE(kv.CompanyRecord(kv.CurrentCompany)->text("DataFolderName"), QString("company_1"));

        other.send("phrase Kept through the restart");
        QVERIFY2(other.waitForLine("written"), qPrintable(other.output()));
        other.send("read");
        QCOMPARE(other.nextLine(), QString("read Kept through the restart"));
        QCOMPARE(askServer(server, "SELECT InvoiceTermsPhrase1 FROM company_1.Defaults").toString(),
                 QString("Kept through the restart"));
        QVERIFY(!schemaOnServer(server, "company_7"));
        other.send("quit");
        QVERIFY(other.waitForExit());
    }

    // A program that could not hold the company while the server was away
    // (its computer asleep), and whose company was moved meanwhile, does
    // not go on where the data was: its next read says so as its next
    // write does, and what it would have written lands nowhere.
    void programWokenAfterItsCompanyMovedSaysSoOnReadAndWrite()
    {
        TwoProgramsOnOwnCluster two{ownCluster()};
        testengine::PrivateCluster &cluster = two.cluster;
        if (!cluster.server())
            QSKIP(qPrintable("no server of the test's own: " + cluster.why()));
        QVERIFY(two.start());
        TKVAcctDM &kv = *two.kv;
        ChildProcess &other = two.other;
        const db::ServerInfo server = *cluster.server();
        other.send("phrase Before");
        QVERIFY2(other.waitForLine("written"), qPrintable(other.output()));
        // The test cluster commits without waiting for its disk: on the
        // disk before the crash below, or the crash may take the phrase.
        askServer(server, "CHECKPOINT");

        QVERIFY(other.pause());
        QVERIFY(cluster.stop());
        QVERIFY(cluster.resume());
        {
            ui::ScriptedMessages box;
            TEditCompanyForm form(kv, 2);
            QVERIFY(typeDataFolder(form, "company_7"));
            box.queue(QMessageBox::Yes); // "Create NEW Data Folder?"
            QVERIFY(clicks::clickChild(&form, "OkBtn"));
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(kv.CompanyRecord(kv.CurrentCompany)->text("DataFolderName"), QString("company_7"));
        QVERIFY(other.carryOn());

        const QString moved = "said: The data of New Company is now kept in company_7, no longer in company_1 where "
                              "this program opened it: its Data Path was changed since. ";
        const QString again = " / Select the company again (File > Select a Company) to go on with its data where it "
                              "is now";
        other.send("read");
        QCOMPARE(other.nextLine(), moved + "Nothing is read or saved there any more." + again + ".");
        other.send("phrase While asleep");
        QCOMPARE(other.nextLine(), moved + "Nothing was saved." + again + ", then make your change again.");
        // Asked again, it says the same: it never goes on without a word.
        other.send("read");
        QVERIFY(other.nextLine().startsWith(moved));
        QCOMPARE(askServer(server, "SELECT InvoiceTermsPhrase1 FROM company_1.Defaults").toString(), QString("Before"));
        QVERIFY(askServer(server, "SELECT InvoiceTermsPhrase1 FROM company_7.Defaults").toString() != "While asleep");
        other.send("quit");
        QVERIFY(other.waitForExit());
    }

    // What the server refuses is read from its codes, not its words: with
    // its messages in German, a stored password it refuses still asks for
    // the password, a write another program holds still says to wait and
    // try again, and a server gone still says so, in the program's words,
    // with none of the server's.
    void serverInAnyLanguageIsToldInTheProgramsWords_data()
    {
        QTest::addColumn<QString>("messages");
        QTest::newRow("English") << QString();
        QTest::newRow("German") << QString("de_DE.UTF-8");
    }
    void serverInAnyLanguageIsToldInTheProgramsWords()
    {
        QFETCH(QString, messages);
        testengine::PrivateCluster &cluster = ownCluster(0, messages);
        if (!cluster.server())
            QSKIP(qPrintable("no server of the test's own: " + cluster.why()));
        const db::ServerInfo admin = *cluster.server();
        QCOMPARE(askServer(admin, "SHOW lc_messages").toString(), messages.isEmpty() ? QString("C") : messages);
        db::ServerInfo anna = admin;
        anna.user = "korvel_anna";
        const QString password = cluster.password(anna.user);
        QVERIFY(!password.isEmpty());
        const auto inOwnWords = [](const QString &said) {
            for (const char *server : {"FATAL", "FEHLER", "ERROR", "Passwort", "password authentication", "Sperre",
                                       "lock", "Verbindung"})
                if (said.contains(QLatin1String(server)))
                    return false;
            return true;
        };

        // A stored password the server refuses.
        HomeFolder home({QString("%1:%2:*:%3:not-%4").arg(anna.host).arg(anna.port).arg(anna.user, password)});
        db::setServerPassword(anna, QString());
        QStringList asked;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            d->show();
            asked << d->findChild<QLabel *>()->text();
            auto *buttons = d->findChild<QDialogButtonBox *>();
            if (!clicks::typeInto(d->findChild<QLineEdit *>(), password) || !buttons
                || !clicks::click(buttons->button(QDialogButtonBox::Ok)))
                return int(QDialog::Rejected);
            return d->result();
        });
        askServerPassword(anna, TKVAcctDM::ServerCatalogSchema());
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.at(0).startsWith("Password of user korvel_anna"), qPrintable(asked.at(0)));
        QCOMPARE(db::serverPassword(anna), password);

        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, anna);
        TKVAcctDM kv;
        TCompanyDM(kv).CreateFirstCompany(false);
        QVERIFY(kv.CompanyIsOpen());
        db::Database &data = kv.KVAcctDatabase.db();

        // A write held by another program.
        {
            std::unique_ptr<db::Database> elsewhere = db::Database::openServer(data.location());
            db::Transaction holding(*elsewhere);
            elsewhere->exec("UPDATE Defaults SET InvoiceType = InvoiceType");
            try {
                db::Transaction tx(data);
                data.exec("UPDATE Defaults SET InvoiceType = InvoiceType");
                tx.commit();
                QFAIL("a write went through while another program held the company's writes");
            } catch (const DbError &e) {
                QCOMPARE(e.cause(), DbError::Cause::Busy);
                QVERIFY2(e.message().contains("another program is writing to it at this moment")
                             && e.message().contains("Wait a moment, then try again") && inOwnWords(e.message()),
                         qPrintable(e.message()));
            }
        }

        // The server gone.
        QVERIFY(cluster.stop());
        try {
            data.scalar("SELECT count(*) FROM Defaults");
            QFAIL("a read went through with the server stopped");
        } catch (const DbError &e) {
            QCOMPARE(e.cause(), DbError::Cause::Unreachable);
            QCOMPARE(e.message(), db::serverUnreachableText(anna, false));
        }
        // And a login while it is gone.
        try {
            db::Database::openServer(data.location());
            QFAIL("a session was made with the server stopped");
        } catch (const DbError &e) {
            QCOMPARE(e.cause(), DbError::Cause::Unreachable);
            QVERIFY2(e.message().contains("cannot be reached") && inOwnWords(e.message()), qPrintable(e.message()));
        }
        db::setServerPassword(anna, QString());
    }

    // A server whose every connection is in use refuses the session a
    // program asks for next: the program says so in its own words, with
    // what to do, and goes on with the company it had open. Once a
    // connection is free, the same choice opens the other company.
    void fullServerIsToldAndTheOpenCompanyKept_data()
    {
        // The server's messages: English, or German, which a refusal is
        // never read from.
        QTest::addColumn<QString>("messages");
        QTest::newRow("English") << QString();
        QTest::newRow("German") << QString("de_DE.UTF-8");
    }
    void fullServerIsToldAndTheOpenCompanyKept()
    {
        QFETCH(QString, messages);
        constexpr int kMaxConnections = 20;
        testengine::PrivateCluster &cluster = ownCluster(kMaxConnections, messages);
        if (!cluster.server())
            QSKIP(qPrintable("no server of the test's own: " + cluster.why()));
        const db::ServerInfo admin = *cluster.server();
        // An office login: the server keeps its last few connections for
        // its administrator, and the office's programs meet the limit first.
        db::ServerInfo anna = admin;
        anna.user = "korvel_anna";
        const QString password = cluster.password(anna.user);
        QVERIFY(!password.isEmpty());
        db::setServerPassword(anna, password);
        TestEnv env(TestEnv::Where::Local);
        writeServerSettings(env, anna);
        TKVAcctDM kv;
        TCompanyDM(kv).CreateFirstCompany(false);
        Record second;
        second.setValue("CoName", "Beta Partners");
        second.setValue("DataFolderName", kv.NextDataFolder());
        const int beta = TCompanyDM(kv).CreateNewCompany(second, false, [] { return false; });
        kv.OpenCompany(1);
        QCOMPARE(kv.CoName, QString("New Company"));

        // The administrator takes every connection the office may have.
        QStringList taken;
        const auto release = [](const QString &name) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        };
        const auto releaseAll = qScopeGuard([&] {
            for (const QString &name : std::as_const(taken))
                release(name);
        });
        const auto inUse = [&] {
            QSqlQuery q(QSqlDatabase::database(taken.first(), false));
            return q.exec("SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend'") && q.next()
                       ? q.value(0).toInt()
                       : -1;
        };
        for (;;) {
            const QString name = QString("filler-%1").arg(taken.size());
            QSqlDatabase h = db::addServerConnection(admin, name, "filler");
            QVERIFY2(h.open(), qPrintable(h.lastError().text()));
            taken << name;
            if (inUse() >= kMaxConnections - 3)
                break;
        }

        ui::ScriptedMessages box;
        TSelectCompanyForm select(kv);
        select.show();
        QVERIFY(clicks::activate(&select));
        const auto choose = [&](const QString &name) {
            int row = 0;
            while (row < select.grid()->rowCount() && select.grid()->item(row, 0)->text() != name)
                ++row;
            return clicks::clickCell(select.grid(), row, 0) && clicks::clickChild(&select, "OkBtn");
        };
        QVERIFY(choose("Beta Partners"));
        QCOMPARE(box.count(), 1);
        const QString said = box.last().text;
        QVERIFY2(said.contains(QString("The server %1 (database %2) accepts no more connections")
                                   .arg(anna.hostAndPort(), anna.database))
                     && said.contains("Close the program on a computer where it is not needed now")
                     && said.contains("max_connections"),
                 qPrintable(said));
        for (const char *engine : {"FATAL", "remaining connection slots", "too many", "superuser", "Verbindung"})
            QVERIFY2(!said.contains(engine), qPrintable(said));
        // Nothing was being saved: nothing is said of saving.
        QVERIFY2(!said.contains("saved"), qPrintable(said));
        QVERIFY(select.isVisible());
        {
            // A program started meanwhile: its first message says the same,
            // and nothing of saving either.
            TKVAcctDM starting;
            QVERIFY(!starting.CompanyIsOpen());
            QVERIFY2(starting.StartupError.contains(QString("The server %1 (database %2) accepts no more connections")
                                                        .arg(anna.hostAndPort(), anna.database))
                         && !starting.StartupError.contains("saved"),
                     qPrintable(starting.StartupError));
        }
        // The company open before is still open, and works.
        QVERIFY(kv.CompanyIsOpen());
        QCOMPARE(kv.CurrentCompany, 1);
        QCOMPARE(kv.CoName, QString("New Company"));
        QCOMPARE(kv.KVAcctDatabase.db().location().schema, QString("company_1"));
        QCOMPARE(kv.KVAcctDatabase.db().scalar("SELECT count(*) FROM Version").toInt(), 1);

        // A connection free again: the same choice opens the other company.
        release(taken.takeLast());
        QTRY_VERIFY(inUse() < kMaxConnections - 3);
        QVERIFY(choose("Beta Partners"));
        QCOMPARE(box.count(), 1);
        QCOMPARE(select.result(), int(QDialog::Accepted));
        QCOMPARE(kv.CurrentCompany, beta);
        QVERIFY(kv.CompanyIsOpen());
    }
};

namespace {
// "move STOP": moves the local company to the server and, at STOP
// ("counting" the rows, "copying" them, every row "copied"), says so and
// waits to be killed.
int moveAndStop(const QString &stop)
{
    TKVAcctDM kv;
    TCompanyDM dm(kv);
    bool stopped = false;
    dm.MoveCompanyToServer(dm.LocalCompanies().first(), [&](qint64 done, qint64 total, const QString &table) {
        const bool here = stop == "counting" ? table.isEmpty()
            : stop == "copying"              ? !table.isEmpty() && done < total
                                             : total > 0 && done == total;
        if (stopped || !here)
            return;
        stopped = true;
        childSay(qPrintable(stop));
        while (!childHear().isEmpty()) {
        }
    });
    childSay("moved");
    return 0;
}

// "hold": the current company open, "open"; then, its event loop running
// between commands as an idle program's does, "write" (one write of the
// company's settings, as every save writes: "written", or what it said),
// "phrase TEXT" (the settings' first terms phrase made TEXT: "written"),
// "read" (that phrase: "read TEXT") and "quit".
int holdCompany()
{
    TKVAcctDM kv;
    childSay(kv.CompanyIsOpen() ? "open" : "not open");
    for (QString command = childHearWhileIdle(); !command.isEmpty() && command != "quit";
         command = childHearWhileIdle()) {
        try {
            db::Database &data = kv.KVAcctDatabase.db();
            if (command == "read") {
                childSay(qPrintable("read " + data.scalar("SELECT InvoiceTermsPhrase1 FROM Defaults").toString()));
                continue;
            }
            const bool phrase = command.startsWith("phrase ");
            if (command != "write" && !phrase)
                continue;
            db::Transaction tx(data);
            if (phrase)
                data.exec("UPDATE Defaults SET InvoiceTermsPhrase1 = ?", {command.mid(7)});
            else
                data.exec("UPDATE Defaults SET InvoiceType = InvoiceType");
            tx.commit();
            childSay("written");
        } catch (const KorvelError &e) {
            childSay(qPrintable("said: " + QString(e.message()).replace("\r\n", " / ")));
        }
    }
    return 0;
}

// "newcompany NAME": on the settings of KORVEL_HOME, takes the proposed data
// name, waits for "go", then makes the company with it.
int childMain(const QStringList &args)
{
    if (args.value(0) == "move")
        return moveAndStop(args.value(1));
    if (args.value(0) == "hold")
        return holdCompany();
    if (args.value(0) != "newcompany")
        return 2;
    TKVAcctDM kv;
    Record row;
    row.setValue("CoName", args.value(1));
    row.setValue("DataFolderName", kv.NextDataFolder());
    childSay(qPrintable("offered " + row.text("DataFolderName")));
    if (childHear() != "go")
        return 3;
    try {
        TCompanyDM(kv).CreateNewCompany(row, false, [] { return false; }, true);
    } catch (const KorvelError &e) {
        childSay(qPrintable("failed " + e.message()));
        return 1;
    }
    childSay("made");
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return childMain(app.arguments().mid(2));
    TestServerCompany tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_servercompany.moc"
