#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace db {
class FolderDatabase;
}

// A data version read as three numbers ("1.0.10" is 1, 0, 10; "1.1" is
// 1, 1, 0). Text that is not up to three dot-separated numbers is not valid.
struct DataVersion
{
    int major = 0;
    int minor = 0;
    int release = 0;
    bool valid = false;

    static DataVersion parse(const QString &text);
    int compare(const DataVersion &other) const;
    bool operator<(const DataVersion &o) const { return compare(o) < 0; }
};

// What one conversion step changes, as data: groups of columns added to a
// table (each group inside one savepoint, so it lands whole or not at all),
// tables created when missing, and indexes built.
struct ConvertGroup
{
    enum class Kind { Columns, EnsureTable, RecreateTable, Index };
    Kind kind = Kind::Columns;
    QString table;
    QStringList columns;            // Columns: added, types from the registry; Index: the index name
    QStringList assignments;        // Columns: "Col = value" written to every row after the add
    bool recreateWhenEmpty = true;  // EnsureTable
    bool skipWhenCreated = false;   // Columns: not for a table this step created
    std::function<void(class TConvertDM &)> after;  // Columns: more work in the same savepoint
};

struct ConvertStep
{
    int number = 0;
    QString name;
    QString failMessage;    // empty: the failing table's own message
    DataVersion upTo;       // the step runs for data older than this
    QVector<ConvertGroup> groups;
};

// Brings the tables of an older company to today's shape and stamps the
// program version into `Version` once every needed step has succeeded and the
// tables match the registry.
class TConvertDM
{
public:
    explicit TConvertDM(db::FolderDatabase &database);

    static const QVector<ConvertStep> &steps();
    static QString programVersion();

    // The first `Version` row's text; empty when the table is missing,
    // empty or cannot be read.
    QString ReadDataVersion();
    // Why a company of that data version cannot be updated (data of a newer
    // program, or a version that cannot be read), or empty when it can.
    static QString RefusalFor(const QString &dataVersion);
    // Numbers of the steps a data version needs, in order. Raises AppError
    // with RefusalFor's text when it cannot be updated.
    static QVector<int> StepsFor(const QString &dataVersion);

    void ConvertJobsInvoices();
    void ConvertToVersion110();
    void AddCurrencySymbolAndCleared();
    void AddInvoiceTypesAndMisc();
    void AddInvoiceJobId();
    void AddCodeBillingColumns();
    void AddInvoiceComments();
    void AddStartStopColumns();
    void AddInvoiceFont();

    void RunStep(int number);
    // Raises AppError naming what is missing when the tables differ from
    // the registry.
    void CheckShape();
    void StampVersion();

    // The whole update: read the data version, run its steps, check and
    // stamp. Returns the steps that ran. Any failure raises AppError and
    // leaves the version as it was.
    QVector<int> Upgrade();

    db::FolderDatabase &database() const { return m_database; }

private:
    void runGroup(const ConvertStep &step, const ConvertGroup &group, QStringList *created);

    db::FolderDatabase &m_database;
};
