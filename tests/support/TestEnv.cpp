#include "TestEnv.h"

#include <QtGlobal>

TestEnv::TestEnv()
{
    m_hadHome = qEnvironmentVariableIsSet("KORVEL_HOME");
    m_oldHome = qgetenv("KORVEL_HOME");
    qputenv("KORVEL_HOME", m_dir.path().toLocal8Bit());
}

TestEnv::~TestEnv()
{
    if (m_hadHome)
        qputenv("KORVEL_HOME", m_oldHome);
    else
        qunsetenv("KORVEL_HOME");
}
