#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

namespace db {

// Where some tables of a database stood at one moment
// (Database::tablesMark), to learn later whether any of them was written
// since, by this program or another (Database::tablesUnchangedSince).
// - On a SQLite file: this connection's own statements that wrote each
//   table, and the commits of every other connection (the file's
//   data_version). The programs that write the file count the tables each
//   commit wrote in a small table of the file (korvel_table_changes): when
//   only such programs committed since, their counts tell which tables
//   they wrote; a commit of any other writer (the sqlite3 shell, an older
//   program) counts as a change to every table.
// - On a server: the count of the statements that wrote each table, kept
//   by the server itself in the company's schema as each commits (every
//   connection's, every program's).
// Either way a statement that changes tables themselves (made, dropped,
// altered) counts as a change to every table.
struct TablesMark
{
    QString connection;        // Database::connectionName; empty: vouches for nothing
    QStringList tables;        // lower case, as asked
    QVector<qint64> counts;    // one for each of `tables`
    qint64 othersCommits = -1; // a file's data_version; unused on a server
    qint64 ownSchemaWrites = -1;
    // A file's counts of the programs' commits: for each of `tables`, of
    // every commit (fileCommits) and of those that changed tables
    // themselves (fileEvery), with this connection's own commits among them
    // (ownCommits), and this connection's own commits that wrote each of
    // `tables` (ownFileCounts). fileCommits is -1 when the file keeps none.
    QVector<qint64> fileCounts;
    QVector<qint64> ownFileCounts;
    qint64 fileCommits = -1;
    qint64 fileEvery = -1;
    qint64 ownCommits = -1;
    bool valid() const { return !connection.isEmpty(); }
};

// The writes of one save or posting, as seen by the connection that made
// them: the marks of the tables it writes taken inside its transaction,
// at its start and just before its commit. A view that took its mark
// before `before` learns from it whether the save's was the only write
// since (Database::tablesChangedOnlyBy).
struct WriteSpan
{
    TablesMark before;
    TablesMark after;
};

} // namespace db

Q_DECLARE_METATYPE(db::WriteSpan)
