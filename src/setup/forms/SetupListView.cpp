/*
 * Implements the shared base of the docked reference lists. The constructor builds a header from
 * the title and the subclass's links, a "Close" link and a read-only grid backed by a
 * RecordTableModel. Header links, double-click and Return are routed to the subclass's
 * anchorClick, editCurrent and refresh, each wrapped by guarded. A subclass supplies columns
 * through setColumns and data through showRows, which also re-selects a row by its ID field.
 */
#include "setup/forms/SetupListView.h"

#include "app/forms/Guarded.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/SendKeys.h"
#include "platform/ui/LinkHeader.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

SetupListView::SetupListView(const QString &title, const QVector<Link> &links, int helpContext, QWidget *parent)
    : QWidget(parent), m_model(new db::RecordTableModel(this))
{
    setWindowTitle(title);
    ui::setHelpContext(this, helpContext);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    QStringList anchors;
    for (const Link &l : links)
        anchors << QStringLiteral("<a href=\"%1\">%2</a>").arg(l.anchor, l.caption.toHtmlEscaped());
    AdvPanel1 = new ui::LinkLabel(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setTextFormat(Qt::RichText);
    AdvPanel1->setText(QStringLiteral("<b>%1</b>&nbsp;&nbsp;&nbsp;%2")
                           .arg(title.toHtmlEscaped(), anchors.join(QStringLiteral("&nbsp;&nbsp;"))));
    connect(AdvPanel1, &QLabel::linkActivated, this, &SetupListView::AdvPanel1AnchorClick);

    HTMLabel1 = new ui::LinkLabel(QStringLiteral("<a href=\"close\">Close</a>"), this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setTextFormat(Qt::RichText);
    connect(HTMLabel1, &QLabel::linkActivated, this, &SetupListView::HTMLabel1AnchorClick);

    DataGrid = new QTableView(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setModel(m_model);
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DataGrid->verticalHeader()->hide();
    connect(DataGrid, &QTableView::doubleClicked, this, [this] { DataGridDblClick(); });
    ui::openRowsOnReturn(DataGrid);
    // Insert and Delete give the list's own "New ..." and "Delete ..." links.
    QHash<int, QString> keys;
    for (const Link &l : links) {
        if (l.anchor.startsWith(QLatin1String("new")))
            keys.insert(Qt::Key_Insert, l.anchor);
        else if (l.anchor.startsWith(QLatin1String("delete")))
            keys.insert(Qt::Key_Delete, l.anchor);
    }
    ui::keysGiveLinks(DataGrid, AdvPanel1, keys);

    auto *top = new QHBoxLayout;
    top->addWidget(AdvPanel1, 1);
    top->addWidget(HTMLabel1);
    m_body = new QVBoxLayout(this);
    m_body->addLayout(top);
    m_body->addWidget(DataGrid, 1);
}

void SetupListView::setColumns(const QVector<db::GridColumn> &columns)
{
    m_model->setColumns(columns);
}

void SetupListView::AdvPanel1AnchorClick(const QString &anchor)
{
    // guarded returns a wrapped callable that is invoked at once, so an uncaught error in a
    // command ends in the application's error box.
    guarded([this, anchor] {
        if (anchor == QLatin1String("help")) {
            DataGrid->setFocus();
            // If the F1 key cannot be sent, help for this view is opened directly.
            if (!SendKey(vk::F1))
                ui::showHelpFor(this);
        } else if (anchor == QLatin1String("refresh")) {
            refresh();
        } else {
            anchorClick(anchor);
        }
    })();
}

void SetupListView::HTMLabel1AnchorClick(const QString &)
{
    close();
}

void SetupListView::DataGridDblClick()
{
    guarded([this] { editCurrent(); })();
}

int SetupListView::rowCount() const
{
    return m_model->rowCount();
}

Record SetupListView::currentRecord() const
{
    const int row = DataGrid->currentIndex().row();
    // A missing or out-of-range current index gives an empty Record rather than a row.
    if (row < 0 || row >= m_model->rowCount())
        return Record();
    return m_model->record(row).toRecord();
}

void SetupListView::showRows(const RecordSet &rows, qint64 id)
{
    m_model->setRecords(rows);
    locate(id);
    // Columns are stretched again because new rows may change the layout.
    StretchGridColumns(0, DataGrid);
}

void SetupListView::locate(qint64 id)
{
    if (m_model->rowCount() == 0)
        return;
    // No search is made for an id of 0 or less. A failed search gives -1, which falls back to row
    // 0.
    const int found = id > 0 ? m_model->table().locate({QStringLiteral("ID")}, {id}) : -1;
    DataGrid->setCurrentIndex(m_model->index(found >= 0 ? found : 0, 0));
}

void SetupListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    StretchGridColumns(0, DataGrid);
}
