#pragma once

#include "billing/ArContext.h"
#include "billing/ArRptDM.h"

#include <QWidget>

class QLabel;
class QTableView;
namespace db { class RecordTableModel; struct GridColumn; }

// What the receivables views share: their own data module, the header of
// links with "Close" at the right, and a read-only row-select grid.
class TArViewBase : public QWidget
{
    Q_OBJECT
public:
    TArRptDM ArRptDM;
    QLabel *AdvPanel1;
    QLabel *HTMLabel1;

    virtual void AdvPanel1AnchorClick(const QString &anchor) = 0;

protected:
    TArViewBase(const ArContext &context, const QString &caption, int helpContext,
                const QList<QPair<QString, QString>> &links, QWidget *parent = nullptr);

    QTableView *makeGrid(const QString &name, const QVector<db::GridColumn> &columns);
    // An amount column, right-aligned in the company's money format.
    static db::GridColumn moneyColumn(const QString &field, const QString &title);
    void help();

    ArContext m_ctx;
    db::RecordTableModel *m_model = nullptr;
};
