#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QtTest>

// Runs a helper mode of the test executable itself in a child process, for
// tests about what other processes see (locks, crashes). The child talks in
// lines: it prints what it reached on stdout and reads commands on stdin.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts "<this test> --child <args>".
    bool start(const QStringList &args);
    // Reads lines until one equals `line`; false when the child ends first.
    // The wait is a safety net against a hung child, not a measurement.
    bool waitForLine(const QString &line, int safetyMs = 60000);
    // The next line the child says, whatever it is (null when it ends or
    // the wait runs out first).
    QString nextLine(int safetyMs = 60000) { return nextLine(safetyMs, QString()); }
    void send(const QString &line);
    // Stops the child where it is and lets it go on (SIGSTOP, SIGCONT), as
    // a computer put to sleep and woken.
    bool pause();
    bool carryOn();
    // SIGKILL: the child gets no chance to clean up.
    void kill();
    bool waitForExit(int safetyMs = 60000);
    QString output() const { return m_seen.join(QLatin1Char('\n')); }

private:
    // The next line, or the next that equals `wanted` when it is not null.
    QString nextLine(int safetyMs, const QString &wanted);
    QProcess m_process;
    QStringList m_seen;
    QByteArray m_pending;
};

// For the child side: one line to the parent, flushed at once.
void childSay(const char *line);
// For the child side: the next line from the parent ("" at end of input).
QString childHear();
// The same while the child's event loop runs, as a program's runs while
// nobody touches it. Not to be mixed with childHear in one child.
QString childHearWhileIdle();

// A test main() that also serves the child modes: "--child ..." goes to
// childMain(arguments after "--child") and the tests run otherwise.
#define KORVEL_TEST_MAIN_WITH_CHILD(TestObject, childMain)                                  \
    int main(int argc, char *argv[])                                                       \
    {                                                                                      \
        QCoreApplication app(argc, argv);                                                  \
        if (argc > 1 && qstrcmp(argv[1], "--child") == 0)                                  \
            return childMain(app.arguments().mid(2));                                      \
        TestObject tc;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                         \
        return QTest::qExec(&tc, argc, argv);                                              \
    }

// What a Data Folder change says while another program (a child holding the
// company) has the company open; a company on a server has a Data Path.
inline QString dataFolderChangeRefusedText(const QString &company, bool onServer)
{
    const QString what = onServer ? QStringLiteral("Data Path") : QStringLiteral("Data Folder");
    return QStringLiteral("The %2 of %1 cannot be changed now: another program has the company open (on this "
                          "computer, or on another one that shares its data). Nothing was changed.\r\nClose the "
                          "company there (close the program, or select another company in it), then change the %2 "
                          "again.")
        .arg(company, what);
}
