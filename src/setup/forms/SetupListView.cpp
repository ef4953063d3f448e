#include "setup/forms/SetupListView.h"

#include "app/forms/Guarded.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/SendKeys.h"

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
    AdvPanel1 = new QLabel(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setTextFormat(Qt::RichText);
    AdvPanel1->setText(QStringLiteral("<b>%1</b>&nbsp;&nbsp;&nbsp;%2")
                           .arg(title.toHtmlEscaped(), anchors.join(QStringLiteral("&nbsp;&nbsp;"))));
    connect(AdvPanel1, &QLabel::linkActivated, this, &SetupListView::AdvPanel1AnchorClick);

    HTMLabel1 = new QLabel(QStringLiteral("<a href=\"close\">Close</a>"), this);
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
    DataGrid->installEventFilter(this);
    connect(DataGrid, &QTableView::doubleClicked, this, [this] { DataGridDblClick(); });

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
    guarded([this, anchor] {
        if (anchor == QLatin1String("help")) {
            DataGrid->setFocus();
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
    if (row < 0 || row >= m_model->rowCount())
        return Record();
    return m_model->record(row).toRecord();
}

void SetupListView::showRows(const RecordSet &rows, qint64 id)
{
    m_model->setRecords(rows);
    locate(id);
    StretchGridColumns(0, DataGrid);
}

void SetupListView::locate(qint64 id)
{
    if (m_model->rowCount() == 0)
        return;
    const int found = id > 0 ? m_model->table().locate({QStringLiteral("ID")}, {id}) : -1;
    DataGrid->setCurrentIndex(m_model->index(found >= 0 ? found : 0, 0));
}

void SetupListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    StretchGridColumns(0, DataGrid);
}

bool SetupListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DataGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DataGridDblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
