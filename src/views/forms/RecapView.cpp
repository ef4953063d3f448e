/*
 * Builds the grid shared by the client and employee recaps: a name column, three hours columns and
 * three billing-text columns, with widths fixed in the constructor. showRecap turns a recap table
 * into the grid's table: two heading rows first, then each recap row, the last one marked Total.
 * It also merges the heading cells and shows or hides the local-currency note. Subclasses read
 * their recap in LoadRecap and pass it here; a date change reloads through reloadForDates.
 */
#include "views/forms/RecapView.h"

#include "views/RecapBuilder.h"
#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/SendKeys.h"
#include "views/forms/ViewReads.h"

#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// From starts on 1 January of the current year; the other frame fields are copied from the setup.
TDateRangeView::Frame recapFrame(const TRecapView::Setup &setup)
{
    TDateRangeView::Frame f;
    f.caption = setup.caption;
    f.helpContext = setup.helpContext;
    f.title = setup.title;
    f.anchors = setup.anchors;
    f.fromDate = QDate(QDate::currentDate().year(), 1, 1);
    return f;
}
} // namespace

TRecapView::TRecapView(TKVAcctDM &kvacct, Setup setup, QWidget *parent)
    : TRecordGridView(kvacct, recapFrame(setup), 21, parent), m_setup(std::move(setup))
{
    QVector<db::GridColumn> cols;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    cols << db::GridColumn(m_setup.nameField, m_setup.nameHeading);
    for (const QString &f : RecapHourFields()) {
        db::GridColumn c(f, QString(), right);
        // Heading rows keep their words in the hours fields ("Hours", "Today"), so only item and
        // total rows go through FormatHours.
        c.format = [f](const db::Row &r) {
            return r.integer(KindField) == Heading ? r.text(f) : FormatHours(r.real(f), true);
        };
        cols << c;
    }
    for (const QString &f : RecapAmountTextFields())
        cols << db::GridColumn(f, QString(), right);
    // Seven widths, one per column in the order name, three hours, three amounts.
    setColumns(cols, {149, 75, 75, 76, 78, 79, 88});
    setStretchGrid(DataGrid, false);

    CurrencyLbl = new QLabel(this);
    CurrencyLbl->setTextFormat(Qt::PlainText); // the currency's description as typed
    CurrencyLbl->setObjectName(QStringLiteral("CurrencyLbl"));
    CurrencyLbl->hide();
    viewLayout()->addWidget(CurrencyLbl);
    // An empty recap with only the name field, so the grid shows just the two heading rows until
    // the first load.
    showRecap(db::MemTable(QStringList{m_setup.nameField}), AcctContext::from(kvacct));
    followCurrencies(DataGrid, {0});
}

void TRecapView::showRecap(const db::MemTable &recap, const AcctContext &ctx)
{
    QStringList fields = QStringList{m_setup.nameField} + RecapHourFields() + RecapAmountTextFields();
    fields << KindField;
    db::MemTable rows(fields);
    const bool multi = ctx.multiCurrency;
    // The base currency is looked up only when multi-currency is on, so the note and the "**"
    // marks appear together.
    const CurrencyInfo *base = multi ? ctx.findCurrency(ctx.baseCurrencyId) : nullptr;
    CurrencyLbl->setText(base ? QStringLiteral("** Denotes Local Currency (") + base->descr + QStringLiteral(")")
                              : QString());
    CurrencyLbl->setVisible(base != nullptr);
    // Texts fill columns by position: 0 is the name, 1–3 hours, 4–6 amounts. Columns past the list
    // stay empty, as in the first heading, which puts "Billings" at column 4.
    const auto heading = [&](const QStringList &texts) {
        Record r = rows.newRecord();
        for (int i = 0; i < texts.size(); ++i)
            r.setValue(i, texts[i]);
        r.setValue(KindField, int(Heading));
        rows.append(r);
    };
    heading({m_setup.nameHeading, QStringLiteral("Hours"), QString(), QString(), QStringLiteral("Billings")});
    const QString stars = multi ? QStringLiteral("**") : QString();
    heading({QString(), QStringLiteral("Today"), QStringLiteral("Month"), QStringLiteral("Period"),
             QStringLiteral("Today") + stars, QStringLiteral("Month") + stars, QStringLiteral("Period") + stars});
    // Fields the recap lacks stay empty. The last recap row always becomes the Total row, even
    // when it is the only row.
    for (int i = 0; i < recap.count(); ++i) {
        Record r = rows.newRecord();
        for (const QString &f : fields)
            if (recap.hasField(f))
                r.setValue(f, recap.at(i).value(f));
        r.setValue(KindField, int(i == recap.count() - 1 ? Total : Item));
        rows.append(r);
    }
    m_model->setTable(rows);
    DataGrid->clearSpans();
    // Row 0 merges columns 1–3 under "Hours" and columns 4–6 under "Billings".
    DataGrid->setSpan(0, 1, 1, 3);
    DataGrid->setSpan(0, 4, 1, 3);
    // The count includes both heading rows: a recap of 5 rows reports 7.
    reads().shown(rows.count());
}

void TRecapView::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("print"))
        PrintRecap();
    else if (anchor == QLatin1String("help"))
        SendKey(vk::F1);
}
