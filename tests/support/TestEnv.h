#pragma once

#include <QString>
#include <QTemporaryDir>

// Gives each test a fresh program folder: KORVEL_HOME points into a temporary
// folder that is removed when the object goes away.
class TestEnv
{
public:
    TestEnv();
    ~TestEnv();
    QString home() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_hadHome = false;
};
