#include "TestEngine.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/DataFiles.h"
#include "app/KVAcctDM.h"
#include "app/schema/CompanySchema.h"
#include "billing/ArRptDM.h"
#include "billing/BillingContext.h"
#include "platform/core/Errors.h"
#include "platform/db/Schema.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

// Companies on a server through the program's own start-up paths: the
// settings name a server, the company list and the companies live there,
// and a local company moves there whole.
namespace {

// A database of its own on the test server for this program, so the
// company list of one run meets no other.
struct OwnDatabase
{
    db::ServerInfo server;
    bool ok = false;

    static bool run(const db::ServerInfo &on, const QString &sql)
    {
        bool done = false;
        {
            QSqlDatabase h = QSqlDatabase::addDatabase("QPSQL", "korvel-admin");
            h.setHostName(on.host);
            h.setPort(on.port);
            h.setDatabaseName(on.database);
            h.setUserName(on.user);
            if (h.open()) {
                QSqlQuery q(h);
                q.exec("SET client_min_messages = warning");
                done = q.exec(sql);
                h.close();
            }
        }
        QSqlDatabase::removeDatabase("korvel-admin");
        return done;
    }

    OwnDatabase()
    {
        const auto s = testengine::server();
        if (!s)
            return;
        server = *s;
        server.database = QString("korvel_sc_%1").arg(QCoreApplication::applicationPid());
        run(*s, QString("DROP DATABASE IF EXISTS %1").arg(server.database));
        ok = run(*s, QString("CREATE DATABASE %1").arg(server.database));
    }
    ~OwnDatabase()
    {
        if (ok)
            run(*testengine::server(), QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(server.database));
    }
    // A fresh start: no company list and no company.
    void clear() const
    {
        run(server, "DO $$ DECLARE s text; BEGIN FOR s IN SELECT nspname FROM pg_namespace WHERE nspname = "
                    "'korvel_catalog' OR nspname LIKE 'company\\_%' LOOP EXECUTE format('DROP SCHEMA %I CASCADE', s); "
                    "END LOOP; END $$");
    }
};

void writeServerSettings(const TestEnv &env, const db::ServerInfo &server)
{
    QFile ini(env.path(TKVAcctDM::settingsFileName()));
    QVERIFY(ini.open(QIODevice::Append | QIODevice::Text));
    ini.write(QString("[Server]\nHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n")
                  .arg(server.host)
                  .arg(server.port)
                  .arg(server.database, server.user)
                  .toUtf8());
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

QByteArray fileHash(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestServerCompany : public QObject
{
    Q_OBJECT
    std::unique_ptr<OwnDatabase> m_server;

private slots:
    void initTestCase()
    {
        KORVEL_SKIP_WITHOUT_TEST_SERVER();
        if (!testengine::onServer())
            QSKIP("runs in the server run of the tests");
        m_server = std::make_unique<OwnDatabase>();
        QVERIFY(m_server->ok);
    }
    void init() { m_server->clear(); }
    void cleanupTestCase() { m_server.reset(); }

    void sampleCompanyOnTheServerHasTheSameFigures()
    {
        QStringList local;
        {
            TestEnv env;
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
            QVERIFY(!kv.KVAcctDatabase.db().isServer());
            local = figures(kv.KVAcctDatabase.db());
        }
        QVERIFY(local.contains("A/R 2,079.65"));
        for (int no : {5007, 5008, 5009, 5010})
            QVERIFY(!local.filter(QString("invoice %1 ").arg(no)).isEmpty());

        TestEnv env;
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
        TestEnv other;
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
        TestEnv env;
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

    void movedCompanyKeepsItsFiguresAndTheFolderStaysAsItWas()
    {
        TestEnv env;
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
        const int id = dm.MoveCompanyToServer(local.first());
        QVERIFY(kv.KVAcctDatabase.db().isServer());
        QCOMPARE(kv.OpenCompanyId, id);
        QCOMPARE(kv.CoName, QString("Harbor Light Consulting"));
        QCOMPARE(figures(kv.KVAcctDatabase.db()), before);
        QCOMPARE(fileHash(file), hash);
        // Keys go on after the highest copied.
        Record r;
        r.setValue("CltID", 1);
        r.setValue("Descr", "after the move");
        QCOMPARE(kv.KVAcctDatabase.db().insert("TimeLog", r), topLog + 1);
    }

    void failedMoveLeavesNothingOnTheServer()
    {
        TestEnv env;
        QString file;
        {
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
            file = datafiles::companyDataFile(kv.DataFolderName);
        }
        // SQLite took text into a number column; the server will not.
        db::Database::open(file)->exec("UPDATE TimeLog SET CltID = 'not a number' WHERE ID = (SELECT max(ID) FROM TimeLog)");
        writeServerSettings(env, m_server->server);
        TKVAcctDM kv;
        TCompanyDM dm(kv);
        try {
            dm.MoveCompanyToServer(dm.LocalCompanies().first());
            QFAIL("moved");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(m_server->server.displayName()), qPrintable(e.message()));
        }
        auto catalog = db::Database::openServer({m_server->server, TKVAcctDM::ServerCatalogSchema()});
        QCOMPARE(catalog->scalar("SELECT count(*) FROM Company").toInt(), 0);
        QCOMPARE(catalog->scalar("SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'company%'").toInt(), 0);
    }

    void unreachableServerIsOneMessageNamingIt()
    {
        TestEnv env;
        db::ServerInfo nowhere = m_server->server;
        nowhere.host = env.path("no-server-here");
        writeServerSettings(env, nowhere);
        TKVAcctDM kv;
        QVERIFY(!kv.CompanyIsOpen());
        QVERIFY2(kv.StartupError.contains(nowhere.displayName()) && kv.StartupError.contains("cannot be reached"),
                 qPrintable(kv.StartupError));
        QVERIFY(!kv.NeedsFirstRun());
        TCompanyDM dm(kv);
        QVERIFY_THROWS_EXCEPTION(AppError, dm.CreateFirstCompany(false));
    }
};

QTEST_GUILESS_MAIN(TestServerCompany)
#include "tst_servercompany.moc"
