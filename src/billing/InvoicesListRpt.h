#pragma once

#include "platform/core/Money.h"
#include "platform/print/PrintObject.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <memory>

class TInvViewsDM;
class TPrintHelper;
namespace db { class Row; }

// The printed invoice list of the Invoices view: the rows of InvListMem in
// the order the view loaded them, with the subtotals of the member's
// grouping and final totals, into the print preview. One member per sort
// order of the view; it is created by class name and handed the view's
// data module through PrintReport.
class TInvoicesListRpt : public QObject
{
    Q_OBJECT
public:
    enum class Kind { ByDate, ByNo, ByClientDate, ByClientJob };

    ~TInvoicesListRpt() override;

    // invViewsDM is the view's TInvViewsDM; anything else prints nothing.
    Q_INVOKABLE void PrintReport(QObject *invViewsDM);
    void PrintReport(TInvViewsDM &views);

    static const QString FontName;
    TPrintObject prn;

protected:
    TInvoicesListRpt(Kind kind, QObject *owner);

private:
    using Totals = std::array<Money, 4>; // time, expenses, tax, balance
    enum Level { Project, Client, Final, Date, LevelCount };

    void defineColumns();
    void detailLine(const db::Row &r);
    void totalsLine(Level level, const QString &label, int labelCol);
    void pageTop();
    QStringList wrap(const QString &text) const;
    bool groupedByClient() const { return m_kind == Kind::ByClientDate || m_kind == Kind::ByClientJob; }
    int amountCol() const { return groupedByClient() ? 4 : 5; }

    Kind m_kind;
    double m_wrapWidth;
    std::unique_ptr<TPrintHelper> m_ph;
    bool m_multiCurrency = false;
    QString m_baseSymbol;
    bool m_firstPage = true;
    bool m_clientDue = true;
    bool m_projectDue = true;
    QString m_cltName;
    std::array<Totals, LevelCount> m_totals{};
};

class TInvoicesByDateRptForm : public TInvoicesListRpt
{
    Q_OBJECT
public:
    explicit TInvoicesByDateRptForm(QObject *owner = nullptr) : TInvoicesListRpt(Kind::ByDate, owner) {}
};

class TInvoicesByNoRptForm : public TInvoicesListRpt
{
    Q_OBJECT
public:
    explicit TInvoicesByNoRptForm(QObject *owner = nullptr) : TInvoicesListRpt(Kind::ByNo, owner) {}
};

class TInvoicesByClientDateRptForm : public TInvoicesListRpt
{
    Q_OBJECT
public:
    explicit TInvoicesByClientDateRptForm(QObject *owner = nullptr) : TInvoicesListRpt(Kind::ByClientDate, owner) {}
};

class TInvoicesByClientJobRptForm : public TInvoicesListRpt
{
    Q_OBJECT
public:
    explicit TInvoicesByClientJobRptForm(QObject *owner = nullptr) : TInvoicesListRpt(Kind::ByClientJob, owner) {}
};
