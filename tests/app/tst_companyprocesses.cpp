#include "ChildProcess.h"
#include "Clicks.h"
#include "OtherAccount.h"
#include "RegionalNumbers.h"
#include "TestEngine.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/DataFiles.h"
#include "app/KVAcctDM.h"
#include "app/forms/EditCompanyForm.h"
#include "app/forms/SetupCompanyForm.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

// Two people on one list of companies, each a program of their own: the
// company's own dialogs hold their row from their creation until OK or
// Cancel, so that no one's OK undoes what another saved meanwhile.
namespace {

using ui::ScriptedMessages;

QString oneLine(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String(" / ")).replace(QLatin1Char('\n'), QLatin1String(" / "));
}

QString shownTexts(const ScriptedMessages &box)
{
    QStringList texts;
    for (const auto &m : box.shown())
        texts << m.text;
    return oneLine(texts.join(QLatin1String(" | ")));
}

// After OK: `done`, or what was shown and `notDone`.
void sayOutcome(const QDialog &form, const ScriptedMessages &box, const char *done, const char *notDone)
{
    if (form.result() != QDialog::Accepted)
        childSay(qPrintable(shownTexts(box)));
    childSay(form.result() == QDialog::Accepted ? done : notDone);
}

// Sets up a new company named `name` as a person does, Yes to "Setup
// ...?", and stops at "Load Sample Data ...?": says "asked" and waits there
// for good (the parent kills it).
int newStoppedAtTheSampleQuestion(const QString &name)
{
    TKVAcctDM kv;
    TSetupCompanyForm form(kv);
    form.show();
    ui::ScopedModalRunner runner([](QDialog *d) {
        auto *question = qobject_cast<QMessageBox *>(d);
        if (!question)
            return int(QDialog::Rejected);
        if (question->text().startsWith(QLatin1String("Load Sample Data"))) {
            childSay("asked");
            for (;;)
                QThread::msleep(100);
        }
        question->button(QMessageBox::Yes)->click();
        return d->result();
    });
    clicks::typeInto(form.findChild<QLineEdit *>("CoNameEdit"), name);
    clicks::clickChild(&form, QStringLiteral("OkBtn"));
    childSay("not asked");
    return 0;
}

// The other person's program, working the dialogs as a person does. Each
// mode says what it reached, one line at a time, and takes commands:
//
// "edit": opens Edit Current Company Info.; says the refusal shown and
// "refused", or "open" and then follows "type <field> <text>" (a figure
// written as in C, typed in the child's own region), "ok"
// ("saved", or the message and "not saved") and "cancel" ("cancelled").
//
// "new": opens Setup a NEW Company and says "proposed <data path>"; then
// "ok <name>" sets it up without sample data ("made", or the message and
// "not made").
int childMain(const QStringList &args)
{
    if (args.value(0) == QLatin1String("new, stop at the sample question"))
        return newStoppedAtTheSampleQuestion(args.value(1));
    ScriptedMessages box;
    TKVAcctDM kv;
    if (args.value(0) == QLatin1String("edit")) {
        TEditCompanyForm form(kv, 2);
        if (!form.Located) {
            childSay(qPrintable(shownTexts(box)));
            childSay("refused");
            return 0;
        }
        form.show();
        childSay("open");
        for (QString command = childHear(); !command.isEmpty(); command = childHear()) {
            if (command.startsWith(QLatin1String("type "))) {
                const QString field = command.section(QLatin1Char(' '), 1, 1);
                clicks::typeInto(form.findChild<QLineEdit *>(field), regional(command.section(QLatin1Char(' '), 2)));
                childSay("typed");
            } else if (command == QLatin1String("ok")) {
                clicks::clickChild(&form, QStringLiteral("OkBtn"));
                sayOutcome(form, box, "saved", "not saved");
            } else if (command == QLatin1String("cancel")) {
                box.queue(QMessageBox::Yes); // "Discard Changes?"
                clicks::clickChild(&form, QStringLiteral("CancelBtn"));
                childSay("cancelled");
            }
        }
        return 0;
    }
    if (args.value(0) == QLatin1String("new")) {
        TSetupCompanyForm form(kv);
        form.show();
        childSay(qPrintable(QStringLiteral("proposed ") + form.findChild<QLineEdit *>("DataFolderNameEdit")->text()));
        for (QString command = childHear(); !command.isEmpty(); command = childHear()) {
            if (!command.startsWith(QLatin1String("ok ")))
                continue;
            clicks::typeInto(form.findChild<QLineEdit *>("CoNameEdit"), command.mid(3));
            box.queue(QMessageBox::Yes); // "Setup ...?"
            box.queue(QMessageBox::No);  // "Load Sample Data ...?"
            clicks::clickChild(&form, QStringLiteral("OkBtn"));
            sayOutcome(form, box, "made", "not made");
        }
        return 0;
    }
    return 2;
}

// A program folder with one company, tax rate 8.00.
struct Office
{
    TestEnv env;
    std::unique_ptr<TKVAcctDM> kv;
    Office()
    {
        kv = std::make_unique<TKVAcctDM>();
        TCompanyDM(*kv).CreateFirstCompany(false);
        Record row = *kv->CompanyRecord(kv->CurrentCompany);
        row.setValue("TaxRate", 8.0);
        row.setValue("WebAddr", "www.before.example");
        TCompanyDM(*kv).SaveCompanyEdit(row, false, kv->DataFolderName);
    }
    Record stored() { return *kv->CompanyRecord(kv->CurrentCompany); }

    // The folder and its files open to every account of this computer, as
    // an office shares a program folder between its people's accounts.
    bool openToEveryAccount()
    {
        bool ok = ::chmod(QFile::encodeName(env.home()).constData(), 0777) == 0;
        QDirIterator it(env.home(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            ok = ::chmod(QFile::encodeName(f.filePath()).constData(), f.isDir() ? 0777 : 0666) == 0 && ok;
        }
        return ok;
    }
};

// The other person's program: of this account, or of another account of
// this computer.
class OtherPerson
{
public:
    explicit OtherPerson(bool otherAccount) : m_otherAccount(otherAccount) {}

    QString unavailable(const TestEnv &env)
    {
        if (!m_otherAccount)
            return {};
        if (env.onServer())
            return QStringLiteral("the server keeps its locks on its own sessions, whatever the account");
        if (!m_account.unavailable().isEmpty())
            return m_account.unavailable();
        if (!OtherAccountChild::othersMayPass(env.home()))
            return QStringLiteral("the temporary folder %1 is closed to other accounts: set TMPDIR to a folder every "
                                  "account may pass through")
                .arg(QDir::tempPath());
        return {};
    }
    bool start(const QStringList &args)
    {
        if (!m_otherAccount)
            return m_child.start(args);
        m_account.start(m_process, args);
        return m_process.waitForStarted(30000);
    }
    bool waitForLine(const QString &line)
    {
        if (!m_otherAccount)
            return m_child.waitForLine(line);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            while (m_process.canReadLine()) {
                const QString got = QString::fromUtf8(m_process.readLine()).trimmed();
                m_seen << got;
                if (got == line)
                    return true;
            }
            if (m_process.state() == QProcess::NotRunning && !m_process.canReadLine())
                return false;
            m_process.waitForReadyRead(100);
        }
        return false;
    }
    void send(const QString &line)
    {
        if (!m_otherAccount)
            return m_child.send(line);
        m_process.write(line.toUtf8() + '\n');
        m_process.waitForBytesWritten(10000);
    }
    void kill()
    {
        if (!m_otherAccount)
            return m_child.kill();
        m_process.kill();
        m_process.waitForFinished(30000);
    }
    QString output()
    {
        return m_otherAccount ? m_seen.join(QLatin1Char('\n')) + QString::fromUtf8(m_process.readAllStandardError())
                              : m_child.output();
    }
    ~OtherPerson()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

private:
    bool m_otherAccount;
    ChildProcess m_child;
    OtherAccountChild m_account;
    QProcess m_process;
    QStringList m_seen;
};

enum class End { Ok, Cancel, Killed };

} // namespace

Q_DECLARE_METATYPE(End)

class TestCompanyProcesses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void editIsHeldUntilOkOrCancel_data();
    void editIsHeldUntilOkOrCancel();
    void twoNewCompaniesAtOnceGetAFolderEach();
    void newCompanyKilledAtTheSampleQuestionLeavesNoFolder();
};

void TestCompanyProcesses::editIsHeldUntilOkOrCancel_data()
{
    QTest::addColumn<End>("end");
    QTest::addColumn<bool>("otherAccount");
    QTest::newRow("first saves") << End::Ok << false;
    QTest::newRow("first cancels") << End::Cancel << false;
    QTest::newRow("first killed") << End::Killed << false;
    QTest::newRow("first saves, another account") << End::Ok << true;
}

// A sets the tax rate while B would change the web address: B is refused
// while A's dialog is open, and once A is done B sees, and keeps, what A
// saved.
void TestCompanyProcesses::editIsHeldUntilOkOrCancel()
{
    QFETCH(End, end);
    QFETCH(bool, otherAccount);
    Office office;
    OtherPerson a(otherAccount);
    if (otherAccount && !office.env.onServer())
        QVERIFY(office.openToEveryAccount());
    if (const QString why = a.unavailable(office.env); !why.isEmpty())
        QSKIP(qPrintable(why));

    QVERIFY(a.start({"edit"}));
    QVERIFY2(a.waitForLine("open"), qPrintable(a.output()));

    // B's dialog, meanwhile: refused, with who has it, and closed at once.
    {
        ScriptedMessages box;
        TEditCompanyForm b(*office.kv, 2);
        QVERIFY(!b.Located);
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.shown().at(0).text, QString("The company information of New Company is being edited by another "
                                                 "user.\r\nPlease try again later."));
        QTRY_COMPARE(b.result(), int(QDialog::Rejected));
    }
    // Nor through the data module: the row stays A's.
    QVERIFY_THROWS_EXCEPTION(LockError, TCompanyDM(*office.kv).EditCompany(office.kv->CurrentCompany));

    a.send("type TaxRateEdit 9.00");
    QVERIFY2(a.waitForLine("typed"), qPrintable(a.output()));
    switch (end) {
    case End::Ok:
        a.send("ok");
        QVERIFY2(a.waitForLine("saved"), qPrintable(a.output()));
        break;
    case End::Cancel:
        a.send("cancel");
        QVERIFY2(a.waitForLine("cancelled"), qPrintable(a.output()));
        break;
    case End::Killed:
        a.kill();
        break;
    }

    // B now: the row as A left it, and B's OK writes B's change alone.
    const double taxRate = end == End::Ok ? 9.0 : 8.0;
    ScriptedMessages box;
    TEditCompanyForm b(*office.kv, 2);
    QVERIFY2(b.Located, qPrintable(shownTexts(box)));
    b.show();
    QCOMPARE(b.findChild<QLineEdit *>("TaxRateEdit")->text(), regional(end == End::Ok ? "9.00" : "8.00"));
    QVERIFY(clicks::typeInto(b.findChild<QLineEdit *>("WebAddrEdit"), "www.after.example"));
    QVERIFY(clicks::clickChild(&b, "OkBtn"));
    QCOMPARE(b.result(), int(QDialog::Accepted));
    QCOMPARE(box.count(), 0);
    const Record row = office.stored();
    QCOMPARE(row.real("TaxRate"), taxRate);
    QCOMPARE(row.text("WebAddr"), QString("www.after.example"));
    QCOMPARE(office.kv->TaxRate, taxRate);
}

// Two people set up a new company at the same moment: each dialog proposes
// a data folder of its own, and each OK makes its own company there.
void TestCompanyProcesses::twoNewCompaniesAtOnceGetAFolderEach()
{
    Office office;
    ChildProcess a;
    QVERIFY(a.start({"new"}));
    QVERIFY2(a.waitForLine("proposed " + (office.env.onServer()
                                             ? QString("company_2")
                                             : QDir::toNativeSeparators(office.env.path("Data2")))),
             qPrintable(a.output()));

    ScriptedMessages box;
    TSetupCompanyForm b(*office.kv);
    b.show();
    const QString proposed = b.findChild<QLineEdit *>("DataFolderNameEdit")->text();
    QCOMPARE(proposed, office.env.onServer() ? QString("company_3")
                                             : QDir::toNativeSeparators(office.env.path("Data3")));
    QVERIFY(clicks::typeInto(b.findChild<QLineEdit *>("CoNameEdit"), "Bravo Works"));
    box.queue(QMessageBox::Yes);
    box.queue(QMessageBox::No);
    QVERIFY(clicks::clickChild(&b, "OkBtn"));
    QCOMPARE(b.result(), int(QDialog::Accepted));
    // Bravo's company gets a client before Alpha's OK.
    office.kv->KVAcctDatabase.db().exec("INSERT INTO Clients (CltName) VALUES ('Kept client')");

    a.send("ok Alpha Works");
    QVERIFY2(a.waitForLine("made"), qPrintable(a.output()));

    const RecordSet companies = office.kv->Companies();
    QCOMPARE(companies.size(), 3);
    QSet<QString> folders;
    for (const Record &r : companies)
        folders.insert(r.text("DataFolderName").trimmed());
    QCOMPARE(folders.size(), 3);
    office.kv->OpenCompany(b.NewCompanyId);
    QCOMPARE(office.kv->CoName, QString("Bravo Works"));
    QCOMPARE(office.kv->KVAcctDatabase.db().scalar("SELECT count(*) FROM Clients").toInt(), 1);
}

// A program killed at "Load Sample Data ...?" leaves a folder the list
// never named. While that program lives its folder is its own; once it is
// gone, the next new company takes the folder again and lists one company.
void TestCompanyProcesses::newCompanyKilledAtTheSampleQuestionLeavesNoFolder()
{
    Office office;
    if (office.env.onServer())
        QSKIP("on a server a new company is listed with its schema first, and a cut one is taken off by the next "
              "start's check of the schema (tst_servercompany)");
    const QString left = office.env.path("Data2");
    ChildProcess a;
    QVERIFY(a.start({"new, stop at the sample question", "Killed Works"}));
    QVERIFY2(a.waitForLine("asked"), qPrintable(a.output()));
    QVERIFY(QFileInfo::exists(datafiles::companyDataFile(left)));

    // Another dialog meanwhile: the folder being made is passed over.
    {
        ScriptedMessages box;
        box.queue(QMessageBox::Yes); // "Cancel the Setup of a NEW Company?"
        TSetupCompanyForm meanwhile(*office.kv);
        meanwhile.show();
        QCOMPARE(meanwhile.findChild<QLineEdit *>("DataFolderNameEdit")->text(),
                 QDir::toNativeSeparators(office.env.path("Data3")));
        QVERIFY(clicks::clickChild(&meanwhile, "CancelBtn"));
        QVERIFY(QFileInfo::exists(datafiles::companyDataFile(left)));
    }
    a.kill();
    QVERIFY(QFileInfo::exists(datafiles::companyDataFile(left)));
    QCOMPARE(office.kv->Companies().size(), 1);

    ScriptedMessages box;
    TSetupCompanyForm next(*office.kv);
    next.show();
    QVERIFY(clicks::activate(&next));
    QCOMPARE(next.findChild<QLineEdit *>("DataFolderNameEdit")->text(), QDir::toNativeSeparators(left));
    QVERIFY(clicks::typeInto(next.findChild<QLineEdit *>("CoNameEdit"), "Bravo Works"));
    box.queue(QMessageBox::Yes); // "Setup Bravo Works?"
    box.queue(QMessageBox::No);  // "Load Sample Data Bravo Works?"
    QVERIFY(clicks::clickChild(&next, "OkBtn"));
    QCOMPARE(next.result(), int(QDialog::Accepted));
    QCOMPARE(shownTexts(box), QString("Setup Bravo Works? | Load Sample Data Bravo Works?"));

    const RecordSet companies = office.kv->Companies();
    QCOMPARE(companies.size(), 2);
    QStringList listed;
    for (const Record &r : companies)
        listed << QDir::cleanPath(QDir::fromNativeSeparators(r.text("DataFolderName").trimmed()));
    QStringList folders;
    for (const QString &f : QDir(office.env.home()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders << QDir::cleanPath(office.env.path(f));
    listed.sort();
    folders.sort();
    QCOMPARE(folders, listed);
    // The new company is in the folder taken again, with nothing of the
    // killed one's: its own name and no mark of a company not listed.
    office.kv->OpenCompany(next.NewCompanyId);
    QCOMPARE(office.kv->CoName, QString("Bravo Works"));
    QVERIFY(TCompanyDM::SameFolder(office.kv->DataFolderName, left));
    QCOMPARE(QDir(left).entryList(QDir::Files).filter("NotListed"), QStringList());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return childMain(app.arguments().mid(2));
    TestCompanyProcesses tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_companyprocesses.moc"
