#pragma once

#include "billing/ArContext.h"
#include "billing/ArRptDM.h"

#include <QWidget>
#include <optional>

class QLabel;
class QTableView;
namespace db { class RecordTableModel; struct GridColumn; }

// What the receivables views share: their own data module, the header of
// links with "Close" at the right, and a read-only row-select grid.
//
// A view follows the company's currencies while it is open: on the notice
// of a change (multi-currency switched, a currency added, changed or
// deleted, a client given another currency), and again whenever it reads
// its rows, it takes the settings now in force and shows what a view
// opened now would show: its columns, labels and figures. A view opened as
// the multi-currency member and one opened as the plain member are alike
// once the switch is what it is now.
class TArViewBase : public QWidget
{
    Q_OBJECT
public:
    TArRptDM ArRptDM;
    QLabel *AdvPanel1;
    QLabel *HTMLabel1;

    virtual void AdvPanel1AnchorClick(const QString &anchor) = 0;

    // The company's currencies changed: the view takes them and shows its
    // rows anew, its dates, its client and its selected row kept.
    void FollowCurrencies();

protected:
    TArViewBase(const ArContext &context, const QString &caption, int helpContext,
                const QList<QPair<QString, QString>> &links, QWidget *parent = nullptr);

    QTableView *makeGrid(const QString &name, const QVector<db::GridColumn> &columns);
    // An amount column, right-aligned in the company's money format.
    static db::GridColumn moneyColumn(const QString &field, const QString &title);
    void help();

    // With the multi-currency switch on, as the view was last shaped.
    bool withCurrency() const { return m_ctx.billing.multiCurrency; }
    // Takes the settings now in force, and gives the view its shape for them
    // (shapeForCurrencies) when they differ from those it was shaped for.
    // Each read of a view's rows asks this first.
    void takeCurrencies();
    // The columns and labels that depend on the currencies, for the
    // settings now taken (withCurrency(), m_ctx.billing).
    virtual void shapeForCurrencies() = 0;
    // Reads the rows again for what the view shows now (the read taking
    // the currencies first), keeping its selected row; nothing when the
    // view has shown nothing yet.
    virtual void rereadKeepingPlace() = 0;

    // The grid's current row by a field of its model's table, and back
    // (false when no row holds it, a null key included).
    QVariant currentKey(QTableView *grid, const QString &field) const;
    bool selectKey(QTableView *grid, const QString &field, const QVariant &key);

    ArContext m_ctx;
    db::RecordTableModel *m_model = nullptr;

private:
    // What the columns and labels were made for: the switch and the local
    // currency's name (a rate or another currency changes no column).
    struct Shape
    {
        bool multiCurrency = false;
        QString localCurrency;
        bool operator==(const Shape &) const = default;
    };
    std::optional<Shape> m_shapedFor;
};
