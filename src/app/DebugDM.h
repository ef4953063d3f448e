#pragma once

#include <QObject>
#include <QStringList>

class TKVAcctDM;

// The debug log that long operations pass their steps to (kept in memory,
// and only while logging is on), and the check that tries to open every
// table of the open company.
class TDebugDM : public QObject
{
    Q_OBJECT
public:
    explicit TDebugDM(TKVAcctDM &kvacct, QObject *parent = nullptr);
    ~TDebugDM() override;
    // The instance of the run (the first one created), or nullptr.
    static TDebugDM *instance();

    QStringList Problems;
    QStringList DebugLines;

    // Appends the line while TKVAcctDM::LoggingOn is set; never fails.
    void AddDebugLine(const QString &line);
    // Whether AddDebugLine keeps lines now.
    bool Logging() const;
    // Rebuilds Problems: one line for each table that cannot be opened.
    void TableCheck();
    // What "Table Structures" shows: a fresh check, then the program's and
    // the open company's data version.
    QStringList TableStructureLines();

private:
    TKVAcctDM &m_kvacct;
};
