#pragma once

#include "platform/core/MoneyTotal.h"
#include "platform/core/RealTotal.h"
#include "time/TimeDM.h"
#include "time/forms/ItemListView.h"

#include <QHash>

class QCheckBox;
class TFieldSource;

// "Time Logs": the time logs of a date range, narrowed by the filter, in one
// of eight orders with a subtotal after each group and the final totals.
// Two layouts of one behaviour: the narrow one shows client and project in
// one column, the wide one in two.
class TEnterTimeLogsForm : public TItemListView
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 40500;
    static const QStringList &SortItems();
    static QString SortFields(int sortBy);
    static QString ReportClass(int sortBy);

    ~TEnterTimeLogsForm() override;

    QCheckBox *ShowTaskCheckBox;
    QCheckBox *ShowDescrCheckBox;

    TTimeDM &timeDM() const { return *m_dm; }
    // Grid columns of this layout.
    int DescrCol() const { return 4 + m_wide; }
    int HoursCol() const { return 5 + m_wide; }
    int AmountCol() const { return 6 + m_wide; }
    int InvNoCol() const { return 7 + m_wide; }

    Q_INVOKABLE void RefreshTimeLogs();
    // The editors of time logs call this after a save (`write`, the save's
    // writes): time log `id` as stored now takes its place among the rows
    // shown, or leaves them when it is gone or no longer one the view
    // shows; the totals follow. The other rows are not read again, unless
    // anything else the view reads was written since its read: the rows
    // are then read again, as a Refresh reads them.
    Q_INVOKABLE void ShowTimeLog(int id, const db::WriteSpan &write);
    void UpdateFilterText();
    void NewTimeLog();
    void EditSelectedTimeLog();
    void DeleteSelectedTimeLog();
    void ShowFilter();
    void PrintTimeLogReport();
    void ExportTimeLogs();

protected:
    TEnterTimeLogsForm(TKVAcctDM &kvacct, bool wide, QWidget *parent);

    void Reload() override { RefreshTimeLogs(); }
    void NewItem() override { NewTimeLog(); }
    void EditSelected() override { EditSelectedTimeLog(); }
    void DeleteSelected() override { DeleteSelectedTimeLog(); }
    void ShowFilterDialog() override { ShowFilter(); }
    void ExportItems() override { ExportTimeLogs(); }
    void PrintItems() override { PrintTimeLogReport(); }
    void SortChanged(int index) override;
    void ShowForCurrencies() override;

private:
    // Sums of hours and amounts: exact, so that a total kept up to date as
    // logs come and go reads as the same rows summed afresh.
    struct Totals
    {
        RealTotal hours;
        MoneyTotal amount;
    };
    struct Sums;
    struct Key;
    bool IsNewGroup(const Key &row, const Sums &s) const;
    // The grid made from every row of TimeMem; `breathe` as for the read.
    void showTimeMem(const std::function<void()> &breathe = {});
    // Rows `from` to `to` of TimeMem into `rows`, whole groups, each with
    // its total row.
    void layOut(Rows &rows, int from, int to, Sums &s, const std::function<void()> &breathe = {});
    Key keyOf(const db::Row &r, QHash<QString, QDate> &days) const;
    // Whether rows `a` and `b` of TimeMem are of one group.
    bool sameGroup(int a, int b) const;
    // What tells a log's group, for the log as it was before a save.
    struct GroupIds
    {
        qint64 emp, clt, job, task;
        QString day;
    };
    GroupIds idsOf(const Record &log) const;
    GroupIds idsOf(int row) const;
    bool sameGroup(const GroupIds &a, const GroupIds &b) const;
    // A log saved or deleted that stays in, comes into or leaves a group
    // of other logs: its grid row alone changes, with the group's total.
    // False, nothing changed, when groups come, go or split.
    bool showInItsGroup(const TTimeDM::RowMove &move);
    // A log's hours as the totals count them.
    double countedHours(const db::Row &log) const;
    QString hoursTotalText(const Totals &t) const;
    QString amountTotalText(const Totals &t) const;
    void showFinalTotals();
    void AddGroupTotalRow(Rows &rows, Sums &s);
    void AddFinalTotalRow(Rows &rows, const Sums &s);
    void setHdr(const QString &field, const QVariant &value);
    QString descriptionCell(const QString &task, const QString &descr) const;
    // The item rows' cells, made from a time log when they are drawn.
    void setItemCells(QVector<db::GridColumn> &cols, int kindCol) const;
    QString dayText(const QString &storedDate) const;
    QString hoursText(const db::Row &log) const;

    // Where the fields of TTimeDM::TimeMem sit.
    struct TimeFields
    {
        int id = -1, logDate = -1, empId = -1, cltId = -1, jobId = -1, taskId = -1, nonHourly = -1, hours = -1,
            cvt = -1, initials = -1, cltName = -1, jobName = -1, task = -1, descr = -1, amtStr = -1, invNo = -1,
            amt = -1, rate = -1;
    };
    TimeFields m_f;
    int m_sortBy = 0; // the order of the rows shown
    // The final totals shown, kept up to date as logs are saved.
    Totals m_totals;
    // The task and description switches as of the last refresh.
    bool m_showTask = false;
    bool m_showDescr = false;
    // Dates and hours repeat over the rows: each is written out once.
    mutable QHash<QString, QString> m_dayTexts;
    struct HoursKey
    {
        double hours, rate;
        qint64 amount;
        bool operator==(const HoursKey &) const = default;
        friend size_t qHash(const HoursKey &k, size_t seed = 0) { return qHashMulti(seed, k.hours, k.rate, k.amount); }
    };
    mutable QHash<HoursKey, QString> m_hoursTexts;

    int m_wide;
    TTimeDM *m_dm;
    TFieldSource *m_hdr;
};

// The narrow layout, for a main window of 800 pixels or less with the
// outlook bar showing.
class TEnterTimeLogs800Form : public TEnterTimeLogsForm
{
    Q_OBJECT
public:
    explicit TEnterTimeLogs800Form(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TEnterTimeLogsForm(kvacct, false, parent)
    {
    }
};

class TEnterTimeLogsWithCurrencyForm : public TEnterTimeLogsForm
{
    Q_OBJECT
public:
    explicit TEnterTimeLogsWithCurrencyForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TEnterTimeLogsForm(kvacct, true, parent)
    {
    }
};
