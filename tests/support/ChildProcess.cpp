/*
 * Runs a copy of the test executable with "--child" and talks with it in lines. The parent buffers
 * the child's stdout, splits it at newlines, records each line in m_seen and returns the first
 * wanted one; it writes commands to the child's stdin. The child side writes flushed lines to
 * stdout and reads stdin, either blocking or from an event loop woken by a notifier on stdin. The
 * destructor kills a child still running.
 */
#include "ChildProcess.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

ChildProcess::~ChildProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool ChildProcess::start(const QStringList &args)
{
    // Stderr goes straight to the parent's stderr, so stdout carries only the protocol lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    return m_process.waitForStarted(30000);
}

bool ChildProcess::waitForLine(const QString &line, int safetyMs)
{
    return !nextLine(safetyMs, line).isNull();
}

QString ChildProcess::nextLine(int safetyMs, const QString &wanted)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        int nl;
        // Lines passed over while looking for `wanted` are still recorded, so output() shows them.
        while ((nl = m_pending.indexOf('\n')) >= 0) {
            const QString got = QString::fromUtf8(m_pending.left(nl)).trimmed();
            m_pending.remove(0, nl + 1);
            m_seen << got;
            if (wanted.isNull() || got == wanted)
                return got;
        }
        // Once the child has ended or the wait ran out, one last read drains what it wrote; any
        // complete line left is still delivered before a null string is returned.
        if (m_process.state() == QProcess::NotRunning || timer.elapsed() > safetyMs) {
            m_pending += m_process.readAllStandardOutput();
            if (m_pending.indexOf('\n') >= 0)
                continue;
            return QString();
        }
        // Short waits let the loop recheck the child's state and the timer.
        if (m_process.waitForReadyRead(100))
            m_pending += m_process.readAllStandardOutput();
    }
}

void ChildProcess::send(const QString &line)
{
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten(10000);
}

bool ChildProcess::pause()
{
    // processId() is 0 without a running child; the check keeps ::kill from signalling process 0,
    // which means the whole process group.
    return m_process.processId() > 0 && ::kill(pid_t(m_process.processId()), SIGSTOP) == 0;
}

bool ChildProcess::carryOn()
{
    return m_process.processId() > 0 && ::kill(pid_t(m_process.processId()), SIGCONT) == 0;
}

void ChildProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(30000);
}

bool ChildProcess::waitForExit(int safetyMs)
{
    return m_process.waitForFinished(safetyMs);
}

void childSay(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    // The parent waits for this line; a buffered stdout would hold it back.
    std::fflush(stdout);
}

QString childHear()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return QString();
    return QString::fromStdString(line).trimmed();
}

QString childHearWhileIdle()
{
    // Static, so bytes read after a line stay for the next call.
    static QByteArray pending;
    for (;;) {
        const qsizetype nl = pending.indexOf('\n');
        if (nl >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            return line;
        }
        bool ended = false;
        QEventLoop loop;
        QSocketNotifier input(qintptr(STDIN_FILENO), QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
            char buffer[512];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // A read of 0 (end of input) or an error marks the end; lines already buffered are
            // still returned first.
            if (got <= 0)
                ended = true;
            else
                pending.append(buffer, got);
            loop.quit();
        });
        loop.exec();
        if (ended && pending.indexOf('\n') < 0)
            return QString();
    }
}
