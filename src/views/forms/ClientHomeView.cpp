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
    // Field by field in position and typed: a large company has thousands
    // of clients, and each date left loads them again.
    const int fields = int(home.fields().size()), kind = rows.fieldIndex(KindField);
    const int name = home.fieldIndex(QStringLiteral("CltName"));
    rows.reserve(home.count() + 1);
    for (int i = 0; i < home.count(); ++i) {
        const int row = rows.appendRow();
        const db::Row from = home.at(i);
        for (int f = 0; f < fields; ++f) {
            if (from.isNull(f))
                continue;
            if (f == name)
                rows.setText(row, f, from.text(f));
            else
                rows.setInteger(row, f, from.integer(f));
        }
        rows.setInteger(row, kind, i == home.count() - 1 ? Total : Item);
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
