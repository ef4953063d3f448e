/*
 * Shows one row per client with its unbilled time, time billed in the From..Thru range and
 * receivable balance, plus a heading row on top and a total row at the bottom. TViewsDM builds
 * CltHomeMem, and showHomeMem copies it under a heading into the grid's model, tagging each row as
 * heading, item or total so that the cell format can tell them apart. The grid's measures and the
 * way amounts are written follow m_multi, which is taken again from the company whenever its
 * currencies change. LoadHomeView reads anew for the dates, while FollowCurrencies reads again
 * only when the figures would differ, and it keeps the selected client and the scroll position.
 */
#include "views/forms/ClientHomeView.h"

#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "platform/core/NumberMask.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/SendKeys.h"
#include "views/ViewsDM.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace {
// The three amount columns, in grid order after the client name; both the columns and the heading
// row follow this order.
const QStringList AmountFields{QStringLiteral("WipAmt"), QStringLiteral("AmtBilled"), QStringLiteral("ArBalance")};

// Column widths (name first, then the three amounts), the default row height, and whether only the
// visible columns are stretched on resize.
struct Measures
{
    QVector<int> widths;
    int rowHeight;
    bool stretchVisible;
};
const Measures SingleCurrency{{204, 77, 77, 76}, 21, false};
const Measures MultiCurrency{{203, 77, 77, 76}, 19, true};

// The From date starts on January 1 of the current year; TDateRangeView sets Thru to today.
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

// The base class first gets the single-currency row height, then takeShape resets it from m_multi.
// That is why m_multi must be set in the initializer list before the body runs.
TClientHomeView::TClientHomeView(TKVAcctDM &kvacct, QWidget *parent)
    : TRecordGridView(kvacct, homeFrame(), SingleCurrency.rowHeight, parent), m_multi(kvacct.MultiCurrencyFlag)
{
    m_dm = new TViewsDM(kvacct, this);

    QVector<db::GridColumn> cols;
    cols << db::GridColumn(QStringLiteral("CltName"), QStringLiteral("Clients"));
    for (const QString &f : AmountFields) {
        db::GridColumn c(f, QString(), Qt::AlignRight | Qt::AlignVCenter);
        // The heading row holds caption text in the amount fields, so it is shown as it is; every
        // other row goes through amountText.
        c.format = [this, f](const db::Row &r) {
            return r.integer(KindField) == Heading ? r.text(f) : amountText(r, f);
        };
        cols << c;
    }
    setColumns(cols, SingleCurrency.widths);
    // takeShape comes after setColumns, so that the widths for the shape in force replace the
    // single-currency ones passed to setColumns.
    takeShape();
    connect(&kvacct, &TKVAcctDM::CurrenciesChanged, this, &TClientHomeView::FollowCurrencies);
    LoadHomeView();
    readWhenFronted();
}

void TClientHomeView::takeShape()
{
    // Multi-currency narrows the name column by one pixel (203 against 204), lowers rows from 21
    // to 19, and stretches only the visible columns.
    const Measures &m = m_multi ? MultiCurrency : SingleCurrency;
    DataGrid->verticalHeader()->setDefaultSectionSize(m.rowHeight);
    for (int i = 0; i < m.widths.size(); ++i)
        DataGrid->setColumnWidth(i, m.widths[i]);
    setStretchGrid(DataGrid, m.stretchVisible);
    if (m.stretchVisible)
        StretchVisibleGridColumns(0, DataGrid);
    else
        StretchGridColumns(0, DataGrid);
}

QString TClientHomeView::amountText(const db::Row &row, const QString &field) const
{
    // Multi-currency: two decimals in the base currency's template, 0.00 for
    // a client without such figures; otherwise whole units, or nothing.
    if (m_multi)
        return FormatAmount(m_kvacct.BaseCurrencySymbol, row.money(field));
    if (row.isNull(field))
        return QString();
    return FormatRealMask(row.money(field).toDouble(), QStringLiteral("###,###,##0"));
}

// Builds with the total row, so the last CltHomeMem row is the total that showHomeMem marks. Row 0
// is the heading, so row 1, when it exists, is the first client.
void TClientHomeView::LoadHomeView()
{
    ui::BusyCursor busy;
    readBegins();
    m_dm->BuildClientHomeView(true, FromDate(), ThruDate());
    showHomeMem();
    if (RowCount() > 1)
        DataGrid->selectRow(1);
}

// The model's table is replaced whole on each call, and rows are numbered as shown: heading at 0,
// then the clients in CltHomeMem order.
void TClientHomeView::showHomeMem()
{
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
            // A null cell is left unset, so amountText can still tell a client without such
            // figures apart.
            if (from.isNull(f))
                continue;
            if (f == name)
                rows.setText(row, f, from.text(f));
            else
                rows.setInteger(row, f, from.integer(f));
        }
        // Every caller here builds with addTotalRow true, so the last CltHomeMem row is always the
        // total.
        rows.setInteger(row, kind, i == home.count() - 1 ? Total : Item);
    }
    m_model->setTable(rows);
}

void TClientHomeView::FollowCurrencies()
{
    if (!m_kvacct.CompanyIsOpen())
        return;
    // The client the person was on, and the place scrolled to, stay.
    const QModelIndex current = DataGrid->currentIndex();
    // Row 0 is the heading and is never remembered as a client.
    const int row = current.isValid() ? current.row() : -1;
    const QString client = row > 0 ? CellText(row, 0) : QString();
    const int scrolled = DataGrid->verticalScrollBar()->value();

    m_multi = m_kvacct.MultiCurrencyFlag;
    takeShape();
    // The figures are read again only when they would read otherwise (the
    // switch, a rate); a changed template is the same figures written anew.
    const AcctContext read = m_dm->context();
    m_dm->FollowSettings();
    if (!read.readsAlike(m_dm->context())) {
        ui::BusyCursor busy;
        readBegins();
        m_dm->BuildClientHomeView(true, FromDate(), ThruDate());
    }
    // The grid is refilled even when nothing was read again, because amountText now writes the
    // same figures in the new shape.
    showHomeMem();
    FitVisibleRowsNow(DataGrid);

    // The remembered row wins if it still holds the same client name. Otherwise the name is
    // searched from row 1 down: if "Baker" was at row 5 and a client now sorts before it, the
    // search finds it at row 6. If the name is gone, the first client is selected.
    int select = row > 0 && row < RowCount() && CellText(row, 0) == client ? row : -1;
    for (int r = 1; select < 0 && row > 0 && r < RowCount(); ++r)
        if (CellText(r, 0) == client)
            select = r;
    if (select < 0 && RowCount() > 1)
        select = 1;
    if (select > 0)
        DataGrid->selectRow(select);
    // The scroll position is set after selectRow, which may itself scroll, so the old position is
    // what stays.
    DataGrid->verticalScrollBar()->setValue(scrolled);
}

void TClientHomeView::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("refresh"))
        LoadHomeView();
    else if (anchor == QLatin1String("help"))
        SendKey(vk::F1);
}
