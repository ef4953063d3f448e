// One company folder, several programs: two accounts of one computer share
// the program folder through its group, and a program open on a company
// never writes where the list of companies no longer looks.
#include "ChildProcess.h"
#include "Clicks.h"
#include "OtherAccount.h"
#include "TestEngine.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/KVAcctDM.h"
#include "app/TableMaintenance.h"
#include "app/forms/EditCompanyForm.h"
#include "app/forms/SetupCompanyForm.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/forms/EditClientsForm.h"
#include "setup/forms/SetupClientsForm.h"
#include "setup/forms/SetupScreenContext.h"
#include "shell/MenuForm.h"
#include "shell/ProgramRun.h"

#include <QAction>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using ui::ScriptedMessages;

QString oneLine(const ScriptedMessages &box, int from = 0)
{
    QStringList texts;
    for (int i = from; i < box.count(); ++i)
        texts << box.shown().at(i).text;
    return texts.join(QLatin1String(" | ")).replace(QLatin1String("\r\n"), QLatin1String(" / "));
}

// Adds a client as a person does: Setup > Clients, the "new client" link,
// the name typed, OK. Says what was shown meanwhile, then "client done".
void addClient(TKVAcctDM &kv, const QString &name)
{
    ScriptedMessages box;
    TSetupClientsForm list(SetupScreenContext::from(kv));
    list.show();
    ui::ScopedModalRunner runner([&](QDialog *d) {
        d->show();
        auto *editor = qobject_cast<TEditClientsForm *>(d);
        if (editor && clicks::typeInto(d->findChild<QLineEdit *>("CltNameEdit"), name))
            clicks::click(editor->OkBtn);
        if (d->result() != QDialog::Accepted)
            d->done(QDialog::Rejected);
        return d->result();
    });
    if (!clicks::clickAnchor(list.AdvPanel1, "newclient"))
        childSay("no new client link");
    childSay(qPrintable("said: " + oneLine(box)));
    childSay("client done");
}

// The whole program as a person starts it; once its main window is up, the
// messages of the start, then Setup > EMail and what it shows, then Exit.
class StartDriver : public QObject
{
public:
    explicit StartDriver(ScriptedMessages &box) : m_box(box)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
        m_poll.start(50);
    }

private:
    void step()
    {
        TMenuForm *menu = TMenuForm::instance();
        if (!menu || !menu->isVisible() || menu->FirstActivation || QApplication::activeModalWidget())
            return;
        m_poll.stop();
        childSay(qPrintable("at start: " + oneLine(m_box)));
        const int before = m_box.count();
        ui::ScopedModalRunner runner([](QDialog *d) {
            d->show();
            // What the dialog posts as it opens comes with the next events.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            d->done(QDialog::Rejected);
            return d->result();
        });
        trigger(menu, "E&Mail");
        childSay(qPrintable("e-mail settings: " + oneLine(m_box, before)));
        trigger(menu, "E&xit");
    }
    static void trigger(TMenuForm *menu, const char *text)
    {
        for (QAction *a : menu->findChildren<QAction *>())
            if (a->text() == QLatin1String(text)) {
                a->trigger();
                return;
            }
        childSay(qPrintable(QStringLiteral("no command ") + QLatin1String(text)));
    }

    ScriptedMessages &m_box;
    QTimer m_poll;
};

// The other program's modes:
// "start": the whole program (StartDriver), then "ended".
// "edit": Edit Current Company Info., the web address typed, OK: "saved",
// or what was shown and "not saved".
// "hold": the current company open, "open"; then "client <name>"
// (addClient), "rebuild" (Rebuild Tables without a backup: "rebuilt", or
// what it said and "not rebuilt"), "select" (the current company opened
// again, "selected") and "quit".
int childMain(const QStringList &args)
{
    const QString mode = args.value(0);
    if (mode == QLatin1String("start")) {
        ScriptedMessages box;
        StartDriver driver(box);
        const int rc = runProgram();
        childSay("ended");
        return rc;
    }
    ScriptedMessages box;
    TKVAcctDM kv;
    if (mode == QLatin1String("edit")) {
        TEditCompanyForm form(kv, 2);
        form.show();
        if (form.Located && clicks::typeInto(form.findChild<QLineEdit *>("WebAddrEdit"), args.value(1))
            && clicks::clickChild(&form, "OkBtn") && form.result() == QDialog::Accepted) {
            childSay("saved");
            return 0;
        }
        childSay(qPrintable(oneLine(box)));
        childSay("not saved");
        return 0;
    }
    if (mode != QLatin1String("hold"))
        return 2;
    childSay(kv.CompanyIsOpen() ? "open" : qPrintable("not open: " + oneLine(box)));
    for (QString command = childHear(); !command.isEmpty() && command != QLatin1String("quit");
         command = childHear()) {
        if (command.startsWith(QLatin1String("client ")))
            addClient(kv, command.mid(7));
        else if (command == QLatin1String("rebuild")) {
            TCreateDM create(kv.KVAcctDatabase);
            TableMaintenance run(create, [](const QString &) {});
            // As the dialog runs it: painting between steps, the work on a
            // connection of the rebuild's own.
            run.processEvents = [] { QCoreApplication::processEvents(); };
            try {
                run.RunRebuild(false);
                childSay("rebuilt");
            } catch (const KorvelError &e) {
                childSay(qPrintable("said: " + QString(e.message()).replace(QLatin1String("\r\n"), QLatin1String(" / "))));
                childSay("not rebuilt");
            }
        } else if (command == QLatin1String("select")) {
            kv.OpenCompany(kv.CurrentCompany);
            childSay("selected");
        }
    }
    return 0;
}

// A program folder with one company, made through the program.
struct Office
{
    TestEnv env;
    std::unique_ptr<TKVAcctDM> kv;
    Office()
    {
        kv = std::make_unique<TKVAcctDM>();
        TCompanyDM(*kv).CreateFirstCompany(false);
        // Past Getting Started, where the data folder may be changed.
        kv->GettingStarted = false;
    }
    Record stored() { return *kv->CompanyRecord(kv->CurrentCompany); }
    qint64 clients(const QString &name, int company = 1)
    {
        return env.openCompany(company)
            ->scalar("SELECT count(*) FROM Clients WHERE CltName = ?", {name})
            .toLongLong();
    }
};

// The office's way of sharing a folder between accounts: the folder
// belongs to their group (here that of the other account) and passes its
// group on (setgid), and each person's umask lets the group write.
bool shareWithTheGroup(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    return ::chown(path.constData(), uid_t(-1), gid_t(OtherAccountChild::kGid)) == 0
        && ::chmod(path.constData(), 02775) == 0;
}

struct Umask
{
    explicit Umask(mode_t mask) : before(::umask(mask)) {}
    ~Umask() { ::umask(before); }
    mode_t before;
};

struct Found
{
    QString name;
    mode_t mode;
    gid_t group;
    bool folder;
};

QList<Found> everythingIn(const QString &home)
{
    QList<Found> out;
    QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
            out.append({QDir(home).relativeFilePath(path), st.st_mode, st.st_gid, S_ISDIR(st.st_mode)});
    }
    return out;
}

// The other account's program, with its lines.
class OtherProgram
{
public:
    QString unavailable(const TestEnv &env)
    {
        if (!m_account.unavailable().isEmpty())
            return m_account.unavailable();
        if (!OtherAccountChild::othersMayPass(env.home()))
            return QStringLiteral("the temporary folder %1 is closed to other accounts: set TMPDIR to a folder "
                                  "every account may pass through")
                .arg(QDir::tempPath());
        return {};
    }
    void start(const QStringList &args) { m_account.start(m_process, args); }
    // Lines until one starts with `start`; that line, or empty.
    QString waitFor(const QString &start)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_seen << line;
                if (line.startsWith(start))
                    return line;
            }
            if (m_process.state() == QProcess::NotRunning && !m_process.canReadLine())
                return {};
            m_process.waitForReadyRead(100);
        }
        return {};
    }
    QString output() { return m_seen.join('\n') + '\n' + QString::fromUtf8(m_process.readAllStandardError()); }
    ~OtherProgram()
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(30000))
            m_process.kill();
    }

private:
    OtherAccountChild m_account;
    QProcess m_process;
    QStringList m_seen;
};

} // namespace

class TestSharedFolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void newFilesTakeWhatTheUmaskAllows_data();
    void newFilesTakeWhatTheUmaskAllows();
    void secondAccountWorksWithoutAChmod_data();
    void secondAccountWorksWithoutAChmod();
    void folderChangeRefusedWhileOpenElsewhere();
    void writeRefusedOnceTheListNamesAnotherFolder();
};

void TestSharedFolder::newFilesTakeWhatTheUmaskAllows_data()
{
    QTest::addColumn<uint>("mask");
    QTest::newRow("umask 002: the group writes") << 002u;
    QTest::newRow("umask 022: the group reads") << 022u;
    QTest::newRow("umask 077: the owner alone") << 077u;
}

// Every file the program makes in the program folder and the company's
// data folder (the list, the company file with its log and shared memory,
// the lock file, the logo, a backup, the settings) gets what the umask
// allows, as any new file does, and the folder's group.
void TestSharedFolder::newFilesTakeWhatTheUmaskAllows()
{
    QFETCH(uint, mask);
    TestEnv env;
    if (env.onServer())
        QSKIP("the companies and their list live on the server, not in files of the folder");
    QVERIFY(shareWithTheGroup(env.home()));
    QList<Found> found;
    {
        const Umask narrowed{mode_t(mask)};
        auto kv = std::make_unique<TKVAcctDM>();
        // The sample company: the one made with a logo.
        TCompanyDM(*kv).CreateFirstCompany(true);
        {
            ScriptedMessages box;
            TSetupCompanyForm form(*kv);
            form.show();
            QVERIFY(clicks::typeInto(form.findChild<QLineEdit *>("CoNameEdit"), "Shared Office"));
            box.queue(QMessageBox::Yes); // "Setup ...?"
            box.queue(QMessageBox::No);  // "Load Sample Data ...?"
            QVERIFY(clicks::clickChild(&form, "OkBtn"));
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(kv->CoName, QString("Shared Office"));
        TCreateDM create(kv->KVAcctDatabase);
        QVERIFY(create.CreateBackupFolder());
        QVERIFY2(!create.BackupDatabase(QDateTime::currentDateTime()).isEmpty(), qPrintable(create.LastBackupError()));
        // While the company is open: its log and shared memory are there.
        found = everythingIn(env.home());
        kv->DataModuleDestroy();
        for (const Found &f : everythingIn(env.home()))
            if (f.name.endsWith(".INI"))
                found << f;
    }
    QStringList names;
    for (const Found &f : std::as_const(found)) {
        names << f.name;
        const mode_t expected = (f.folder ? 0777 : 0666) & ~mode_t(mask);
        QVERIFY2((f.mode & 0777) == expected,
                 qPrintable(QString("%1: %2, not %3").arg(f.name).arg(f.mode & 0777, 0, 8).arg(expected, 0, 8)));
        QVERIFY2(f.group == gid_t(OtherAccountChild::kGid), qPrintable(f.name));
        if (f.folder)
            QVERIFY2(f.mode & S_ISGID, qPrintable(f.name));
    }
    for (const char *made : {"KorvelCatalog.db", "Data2/KorvelData.db", "Data2/KorvelData.db-wal",
                             "Data2/KorvelData.db-shm", "Data2/KorvelData.db.locks", "Data1/InvLogo.bmp",
                             "Data2/Backup", "KorvelBilling.INI", "SMTP.INI"})
        QVERIFY2(names.contains(made), qPrintable(QString(made) + " not among " + names.join(", ")));
    QVERIFY2(names.filter(QRegularExpression("^Data2/Backup/KorvelData-.*\\.db$")).size() == 1,
             qPrintable(names.join(", ")));
}

void TestSharedFolder::secondAccountWorksWithoutAChmod_data()
{
    QTest::addColumn<bool>("emailFilePrivate");
    QTest::newRow("e-mail settings made here") << false;
    QTest::newRow("e-mail settings kept private by an older version") << true;
}

// The second account starts the program on the first one's company, with
// no message at its start; it locks and saves the company. An e-mail
// settings file it may not read is told when it opens the e-mail settings.
void TestSharedFolder::secondAccountWorksWithoutAChmod()
{
    QFETCH(bool, emailFilePrivate);
    TestEnv env;
    if (env.onServer())
        QSKIP("the companies live on the server, where the accounts of this computer do not decide");
    QVERIFY(shareWithTheGroup(env.home()));
    OtherProgram other;
    if (const QString why = other.unavailable(env); !why.isEmpty())
        QSKIP(qPrintable(why));
    {
        const Umask narrowed{002};
        TKVAcctDM kv;
        TCompanyDM(kv).CreateFirstCompany(false);
        kv.SmtpSettings.ServerAddr = "smtp.office.example";
        kv.SmtpSettings.ChangedByUser = true;
        kv.DataModuleDestroy();
    }
    const QString smtp = env.path("SMTP.INI");
    if (emailFilePrivate)
        QVERIFY(QFile::setPermissions(smtp, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    other.start({"start"});
    const QString atStart = other.waitFor("at start:");
    QVERIFY2(!atStart.isEmpty(), qPrintable(other.output()));
    QCOMPARE(atStart, QString("at start:"));
    const QString email = other.waitFor("e-mail settings:");
    QVERIFY2(!other.waitFor("ended").isEmpty(), qPrintable(other.output()));
    if (emailFilePrivate)
        QCOMPARE(email, QString("e-mail settings: The e-mail settings file %1 could not be read: this account may "
                                "not read it. / The e-mail settings start from their defaults, and the file is left "
                                "as it is. To share it with this account, its owner can let the folder's group read "
                                "and write it (chmod g+rw %1); then start the program again.")
                            .arg(smtp));
    else
        QCOMPARE(email, QString("e-mail settings:"));

    OtherProgram editor;
    editor.start({"edit", "www.second.example"});
    QVERIFY2(!editor.waitFor("saved").isEmpty(), qPrintable(editor.output()));
    TKVAcctDM kv;
    QCOMPARE(kv.CompanyRecord(kv.CurrentCompany)->text("WebAddr"), QString("www.second.example"));
    // The private file stays as it was: its owner's settings.
    QFile file(smtp);
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup),
             emailFilePrivate ? QFileDevice::Permissions() : QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    QCOMPARE(kv.SmtpSettings.ServerAddr, QString("smtp.office.example"));
}

// While another program has the company open, Edit Company refuses a new
// data folder and says why; the dialog keeps what was typed, and once the
// other program is gone the same OK moves the company.
void TestSharedFolder::folderChangeRefusedWhileOpenElsewhere()
{
    Office office;
    const QString before = office.stored().text("DataFolderName");
    const QString after = office.env.onServer() ? QString("company_7") : office.env.path("Restored");
    ChildProcess other;
    QVERIFY(other.start({"hold"}));
    QVERIFY2(other.waitForLine("open"), qPrintable(other.output()));

    ScriptedMessages box;
    TEditCompanyForm form(*office.kv, 2);
    QVERIFY(form.Located);
    form.show();
    auto *folder = form.findChild<QLineEdit *>("DataFolderNameEdit");
    QVERIFY(clicks::typeInto(folder, after));
    QVERIFY(clicks::clickChild(&form, "OkBtn"));
    // Refused before any question about making the new place.
    QCOMPARE(oneLine(box), dataFolderChangeRefusedText("New Company", office.env.onServer()).replace("\r\n", " / "));
    QVERIFY(form.isVisible());
    QCOMPARE(folder->text(), after);
    QCOMPARE(office.stored().text("DataFolderName"), before);
    if (!office.env.onServer())
        QVERIFY(!QFileInfo::exists(after));

    other.send("quit");
    QVERIFY(other.waitForExit());
    box.clear();
    box.queue(QMessageBox::Yes); // asked now that the change may go ahead
    QVERIFY(clicks::clickChild(&form, "OkBtn"));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(oneLine(box), office.env.onServer()
                               ? "Create a NEW place \"company_7\" for the data of New Company in the "
                                     + office.env.server().displayName() + "?"
                               : QString("Create NEW Data Folder?"));
    QCOMPARE(office.stored().text("DataFolderName"), after);
    QVERIFY(office.kv->CompanyIsOpen());
}

// A change of the folder that no program could refuse (the list changed by
// hand, as when a backup is put back): the program open on the company is
// told at its next write, and nothing reaches the old file. Opened again,
// it writes where the list says.
void TestSharedFolder::writeRefusedOnceTheListNamesAnotherFolder()
{
    Office office;
    ChildProcess other;
    QVERIFY(other.start({"hold"}));
    QVERIFY2(other.waitForLine("open"), qPrintable(other.output()));

    const bool server = office.env.onServer();
    const QString old = office.stored().text("DataFolderName");
    const QString restored = server ? QString("company_9") : office.env.path("Restored");
    if (!server) {
        QVERIFY(QDir().mkdir(restored));
        office.kv->KVAcctDatabase.db().exec("VACUUM INTO ?", {datafiles::companyDataFile(restored)});
    }
    office.kv->CompanyDatabase.db().exec("UPDATE Company SET DataFolderName = ? WHERE ID = ?",
                                         {restored, office.kv->CurrentCompany});

    other.send("client Acme Anvils");
    QVERIFY2(other.waitForLine("client done"), qPrintable(other.output()));
    QVERIFY2(other.output().contains(
                 QString("The data of New Company is now kept in %1, no longer in %2 where this program opened it: "
                         "its %3 was changed since. Nothing was saved. / Select the company again (File > "
                         "Select a Company) to go on with its data where it is now, then make your change again.")
                     .arg(restored, old, server ? "Data Path" : "Data Folder")),
             qPrintable(other.output()));
    QCOMPARE(office.clients("Acme Anvils"), 0);
    if (server)
        return;
    // Nor does a rebuild, which writes on connections of its own.
    const auto schemaVersion = [&] {
        return office.env.openCompany(1)->scalar("PRAGMA schema_version").toLongLong();
    };
    const qint64 schemaBefore = schemaVersion();
    other.send("rebuild");
    QVERIFY2(other.waitForLine("not rebuilt"), qPrintable(other.output()));
    QVERIFY2(other.output().contains("said: The data of New Company is now kept in"), qPrintable(other.output()));
    QCOMPARE(schemaVersion(), schemaBefore);

    other.send("select");
    QVERIFY2(other.waitForLine("selected"), qPrintable(other.output()));
    other.send("client Acme Anvils");
    QVERIFY2(other.waitForLine("client done"), qPrintable(other.output()));
    QVERIFY2(other.output().endsWith("said:\nclient done"), qPrintable(other.output()));
    QCOMPARE(office.clients("Acme Anvils"), 0);
    auto copy = db::Database::open(datafiles::companyDataFile(restored));
    QCOMPARE(copy->scalar("SELECT count(*) FROM Clients WHERE CltName = 'Acme Anvils'").toInt(), 1);
    other.send("quit");
    QVERIFY(other.waitForExit());
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0) {
        ui::Application app(argc, argv);
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return childMain(args);
    }
    QApplication app(argc, argv);
    TestSharedFolder tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_sharedfolder.moc"
