#include "views/forms/ClientHomeView.h"

#include "app/KVAcctDM.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/SendKeys.h"
#include "views/ViewsDM.h"

#include <QTableView>

namespace {
const QStringList AmountFields{QStringLiteral("WipAmt"), QStringLiteral("AmtBilled"), QStringLiteral("ArBalance")};

TDateRangeView::Frame homeFrame()
{
    TDateRangeView::Frame f;
    f.caption = QStringLiteral("Client Home View");
    f.helpContext = TClientHomeView::HelpContext;
    f.title = QStringLiteral("Client Home View");
    f.anchors = QStringList{QStringLiteral("refresh"), QStringLiteral("help")};
    f.fromDate = QDate(QDate::currentDate().year(), 1, 1);
    return f;
}
} // namespace

TClientHomeView::TClientHomeView(TKVAcctDM &kvacct, Measures measures, QWidget *parent)
    : TRecordGridView(kvacct, homeFrame(), measures.rowHeight, parent)
{
    m_dm = new TViewsDM(kvacct, this);

    QVector<db::GridColumn> cols;
    cols << db::GridColumn(QStringLiteral("CltName"), QStringLiteral("Clients"));
    for (const QString &f : AmountFields) {
        db::GridColumn c(f, QString(), Qt::AlignRight | Qt::AlignVCenter);
        c.format = [this, f](const db::Row &r) {
            return r.integer(KindField) == Heading ? r.text(f) : amountText(r, f);
        };
        cols << c;
    }
    setColumns(cols, measures.widths);
    setStretchGrid(DataGrid, measures.stretchVisible);
}

void TClientHomeView::LoadHomeView()
{
    ui::BusyCursor busy;
    m_dm->BuildClientHomeView(true, FromDate(), ThruDate());
    const db::MemTable &home = m_dm->CltHomeMem;
    db::MemTable rows(home.fields() + QStringList{KindField});
    Record h = rows.newRecord();
    h.setValue(QStringLiteral("CltName"), QStringLiteral("Client"));
    h.setValue(QStringLiteral("WipAmt"), QStringLiteral("Unbilled Time"));
    h.setValue(QStringLiteral("AmtBilled"), QStringLiteral("Billed Time"));
    h.setValue(QStringLiteral("ArBalance"), QStringLiteral("A/R"));
    h.setValue(KindField, int(Heading));
    rows.append(h);
    // Field by field in position: a large company has thousands of clients.
    const int fields = int(home.fields().size()), kind = rows.fieldIndex(KindField);
    for (int i = 0; i < home.count(); ++i) {
        const int row = rows.appendRow();
        for (int f = 0; f < fields; ++f)
            rows.setValue(row, f, home.valueAt(i, f));
        rows.setValue(row, kind, int(i == home.count() - 1 ? Total : Item));
    }
    m_model->setTable(rows);
    if (rows.count() > 1)
        DataGrid->selectRow(1);
}

void TClientHomeView::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("refresh"))
        LoadHomeView();
    else if (anchor == QLatin1String("help"))
        SendKey(vk::F1);
}
