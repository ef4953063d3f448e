#include "ChildProcess.h"

#include <cstdio>
#include <iostream>
#include <string>

ChildProcess::~ChildProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool ChildProcess::start(const QStringList &args)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    return m_process.waitForStarted(30000);
}

bool ChildProcess::waitForLine(const QString &line, int safetyMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        int nl;
        while ((nl = m_pending.indexOf('\n')) >= 0) {
            const QString got = QString::fromUtf8(m_pending.left(nl)).trimmed();
            m_pending.remove(0, nl + 1);
            m_seen << got;
            if (got == line)
                return true;
        }
        if (m_process.state() == QProcess::NotRunning || timer.elapsed() > safetyMs) {
            m_pending += m_process.readAllStandardOutput();
            if (m_pending.indexOf('\n') >= 0)
                continue;
            return false;
        }
        if (m_process.waitForReadyRead(100))
            m_pending += m_process.readAllStandardOutput();
    }
}

void ChildProcess::send(const QString &line)
{
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten(10000);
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
    std::fflush(stdout);
}

QString childHear()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return QString();
    return QString::fromStdString(line).trimmed();
}
