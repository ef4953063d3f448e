#include "billing/forms/ArViewBase.h"

#include "app/forms/Guarded.h"

#include "platform/core/Formats.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/SendKeys.h"
#include "platform/ui/HtmlCellDelegate.h"
#include "platform/ui/LinkHeader.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

TArViewBase::TArViewBase(const ArContext &context, const QString &caption, int helpContext,
                         const QList<QPair<QString, QString>> &links, QWidget *parent)
    : QWidget(parent), ArRptDM(*context.companyDb, context.billing), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    ui::setHelpContext(this, helpContext);
    auto *layout = new QVBoxLayout(this);
    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    AdvPanel1 = new ui::LinkLabel(header);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    const QString heading = QStringLiteral("Client A/R");
    ui::setHeading(this, heading);
    QString html = QStringLiteral("<b><font color=\"navy\">%1</font></b>").arg(heading);
    for (const auto &l : links)
        html += QStringLiteral("&nbsp;&nbsp;<a href=\"%1\">%2</a>").arg(l.first, l.second);
    AdvPanel1->setTextFormat(Qt::RichText);
    AdvPanel1->setText(html);
    HTMLabel1 = new ui::LinkLabel(QStringLiteral("<a href=\"close\">Close</a>"), header);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    headerLayout->addWidget(AdvPanel1, 1);
    headerLayout->addWidget(HTMLabel1);
    layout->addWidget(header);
    connect(AdvPanel1, &QLabel::linkActivated, this, [this](const QString &a) { AdvPanel1AnchorClick(a); });
    connect(HTMLabel1, &QLabel::linkActivated, this, [this] { close(); });
    // The context handed over may be older than the settings: a view
    // opened from one made before a change is made for the change.
    m_ctx.billing.followSettings();
    ArRptDM.FollowSettings();
    m_ctx.billing.settings.whenCurrenciesChange(this, guarded([this] { FollowCurrencies(); }));
}

void TArViewBase::takeCurrencies()
{
    m_ctx.billing.followSettings();
    ArRptDM.FollowSettings();
    Shape now{m_ctx.billing.multiCurrency, {}};
    m_ctx.localCurrencyDescr(&now.localCurrency);
    if (m_shapedFor == now)
        return;
    m_shapedFor = now;
    shapeForCurrencies();
}

void TArViewBase::FollowCurrencies()
{
    // The place is taken before the columns change (which unselects), the
    // read takes the currencies first; a view that has read nothing yet
    // is shaped for them all the same.
    rereadKeepingPlace();
    takeCurrencies();
}

QVariant TArViewBase::currentKey(QTableView *grid, const QString &field) const
{
    const QModelIndex at = grid->currentIndex();
    if (!at.isValid() || at.row() >= m_model->rowCount())
        return {};
    return m_model->record(at.row()).value(field);
}

bool TArViewBase::selectKey(QTableView *grid, const QString &field, const QVariant &key)
{
    if (!key.isValid() || key.isNull())
        return false;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->record(row).value(field) == key) {
            grid->selectRow(row);
            return true;
        }
    return false;
}

namespace {
// About the rows a screen shows.
constexpr int kRowsMeasured = 40;
} // namespace

QTableView *TArViewBase::makeGrid(const QString &name, const QVector<db::GridColumn> &columns)
{
    auto *grid = new QTableView(this);
    grid->setObjectName(name);
    m_model = new db::RecordTableModel(grid);
    m_model->setColumns(columns);
    grid->setModel(m_model);
    grid->setItemDelegate(new THtmlCellDelegate(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::tabLeavesGrid(grid);
    grid->verticalHeader()->hide();
    // One line a row, as in the other lists.
    grid->verticalHeader()->setDefaultSectionSize(21);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Columns as wide as their headings and the rows in sight need; the
    // last (the comments) takes what is left. Only about a screenful of rows
    // is measured: before the grid is shown Qt would otherwise lay out every
    // cell of a column, and an aging lists every client.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setResizeContentsPrecision(kRowsMeasured);
    grid->horizontalHeader()->setStretchLastSection(true);
    layout()->addWidget(grid);
    return grid;
}

void TArViewBase::help()
{
    setFocus();
    SendKey(vk::F1);
}

db::GridColumn TArViewBase::moneyColumn(const QString &field, const QString &title)
{
    db::GridColumn c(field, title, Qt::AlignRight | Qt::AlignVCenter);
    c.format = [field](const db::Row &r) { return FormatAmount(QString(), r.money(field)); };
    return c;
}
