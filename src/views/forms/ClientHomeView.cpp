#include "views/forms/ClientHomeView.h"

#include "app/KVAcctDM.h"
#include "app/ParamsDM.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "time/forms/HtmlCellDelegate.h"
#include "views/ViewsDM.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
enum Kind { Heading = 0, Item = 1, Total = 2 };
const QString KindField = QStringLiteral("Kind");
const QStringList AmountFields{QStringLiteral("WipAmt"), QStringLiteral("AmtBilled"), QStringLiteral("ArBalance")};
const QString CentreBold = QStringLiteral("<p align=\"center\"><b>%1</b></p>");
const QString RightBold = QStringLiteral("<p align=\"right\"><b>%1</b></p>");
} // namespace

TClientHomeView::TClientHomeView(TKVAcctDM &kvacct, Measures measures, QWidget *parent)
    : QWidget(parent), m_kvacct(kvacct), m_stretchVisible(measures.stretchVisible)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Client Home View"));
    ui::setHelpContext(this, HelpContext);
    m_dm = new TViewsDM(kvacct, this);
    m_params = new TParamsDM(kvacct.KVAcctDatabase, kvacct.DateMask, this);
    const QDate today = QDate::currentDate();
    m_params->ParamsMem.setValue(QStringLiteral("FromDate"), QDate(today.year(), 1, 1));
    m_params->ParamsMem.setValue(QStringLiteral("ThruDate"), today);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QWidget(this);
    header->setFixedHeight(40);
    auto *headerLayout = new QHBoxLayout(header);
    AdvPanel1 = new QLabel(header);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setTextFormat(Qt::RichText);
    AdvPanel1->setText(QStringLiteral("<b><font color=\"navy\" size=\"4\">Client Home View</font></b>"
                                      "&nbsp;&nbsp;<a href=\"refresh\">Refresh</a>"
                                      "&nbsp;&nbsp;<a href=\"help\">Help</a>"));
    HTMLabel1 = new QLabel(QStringLiteral("<a href=\"close\">Close</a>"), header);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    headerLayout->addWidget(AdvPanel1, 1);
    headerLayout->addWidget(HTMLabel1);
    connect(AdvPanel1, &QLabel::linkActivated, this, [this](const QString &a) { AdvPanel1AnchorClick(a); });
    connect(HTMLabel1, &QLabel::linkActivated, this, [this] { close(); });
    layout->addWidget(header);

    auto *criteria = new QWidget(this);
    auto *grid = new QGridLayout(criteria);
    const auto dateRow = [&](int col, QLabel *&label, const QString &text, const char *labelName, QDateEdit *&edit,
                             QToolButton *&btn, const char *name) {
        label = new QLabel(text, criteria);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new QDateEdit(criteria);
        edit->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
        edit->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
        edit->setDate(m_params->ParamsMem.date(QString::fromLatin1(name)));
        edit->installEventFilter(this);
        btn = new QToolButton(criteria);
        btn->setObjectName(QString::fromLatin1(name) + QStringLiteral("Btn"));
        btn->setText(QStringLiteral("..."));
        btn->setFocusPolicy(Qt::NoFocus);
        label->setBuddy(edit);
        grid->addWidget(label, 0, col);
        grid->addWidget(edit, 0, col + 1);
        grid->addWidget(btn, 0, col + 2);
    };
    dateRow(0, Label6, QStringLiteral("From:"), "Label6", FromDateEdit, FromDateBtn, "FromDate");
    dateRow(3, Label2, QStringLiteral("Thru:"), "Label2", ThruDateEdit, ThruDateBtn, "ThruDate");
    grid->setColumnStretch(6, 1);
    // The edits write through to the parameters as they change, so
    // "Refresh" builds for the dates on screen.
    connect(FromDateEdit, &QDateEdit::dateChanged, this, [this] { datesToParams(); });
    connect(ThruDateEdit, &QDateEdit::dateChanged, this, [this] { datesToParams(); });
    connect(FromDateBtn, &QToolButton::clicked, this, [this] { pickDate(FromDateEdit); });
    connect(ThruDateBtn, &QToolButton::clicked, this, [this] { pickDate(ThruDateEdit); });
    layout->addWidget(criteria);

    DataGrid = new QTableView(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid->horizontalHeader()->hide();
    DataGrid->verticalHeader()->hide();
    DataGrid->verticalHeader()->setDefaultSectionSize(measures.rowHeight);
    DataGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DataGrid->setFont(QFont(QStringLiteral("Arial"), 8));
    DataGrid->setItemDelegate(new THtmlCellDelegate(DataGrid));
    m_model = new db::RecordTableModel(this);
    const auto markup = [](const Record &r) {
        switch (r.integer(KindField)) {
        case Heading: return CentreBold;
        case Total: return RightBold;
        default: return QStringLiteral("%1");
        }
    };
    QVector<db::GridColumn> cols;
    cols << db::GridColumn(QStringLiteral("CltName"), QStringLiteral("Clients"));
    for (const QString &f : AmountFields) {
        db::GridColumn c(f, QString(), Qt::AlignRight | Qt::AlignVCenter);
        c.format = [this, f](const Record &r) {
            return r.integer(KindField) == Heading ? r.text(f) : amountText(r, f);
        };
        cols << c;
    }
    for (db::GridColumn &c : cols) {
        c.html = true;
        c.rowMarkup = markup;
    }
    m_model->setColumns(cols);
    DataGrid->setModel(m_model);
    for (int i = 0; i < measures.widths.size(); ++i)
        DataGrid->setColumnWidth(i, measures.widths[i]);
    layout->addWidget(DataGrid, 1);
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
    for (int i = 0; i < home.count(); ++i) {
        Record r = rows.newRecord();
        for (const QString &f : home.fields())
            r.setValue(f, home.at(i).value(f));
        r.setValue(KindField, int(i == home.count() - 1 ? Total : Item));
        rows.append(r);
    }
    m_model->setTable(rows);
    if (rows.count() > 1)
        DataGrid->selectRow(1);
}

QDate TClientHomeView::FromDate() const
{
    return m_params->ParamsMem.date(QStringLiteral("FromDate"));
}

QDate TClientHomeView::ThruDate() const
{
    return m_params->ParamsMem.date(QStringLiteral("ThruDate"));
}

int TClientHomeView::RowCount() const
{
    return m_model->rowCount();
}

QString TClientHomeView::CellText(int row, int col) const
{
    return m_model->data(m_model->index(row, col), db::RecordTableModel::PlainTextRole).toString();
}

bool TClientHomeView::CellIsBold(int row, int col) const
{
    return m_model->data(m_model->index(row, col)).toString().contains(QLatin1String("<b>"));
}

Qt::Alignment TClientHomeView::CellAlignment(int row, int col) const
{
    const QString html = m_model->data(m_model->index(row, col)).toString();
    if (html.startsWith(QLatin1String("<p align=\"center\">")))
        return Qt::AlignHCenter;
    if (html.startsWith(QLatin1String("<p align=\"right\">")) || col > 0)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

void TClientHomeView::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("refresh"))
        LoadHomeView();
    else if (anchor == QLatin1String("help"))
        SendKey(vk::F1);
}

void TClientHomeView::datesToParams()
{
    m_params->ParamsMem.setValue(QStringLiteral("FromDate"), FromDateEdit->date());
    m_params->ParamsMem.setValue(QStringLiteral("ThruDate"), ThruDateEdit->date());
}

bool TClientHomeView::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QDateEdit *>(watched);
    if (!edit)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->text() == QLatin1String("+") || k->text() == QLatin1String("-")) {
            stepDate(edit, k->text() == QLatin1String("+") ? 1 : -1);
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_kvacct.EnterAsTab) {
            SendTabKey();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            datesToParams();
            LoadHomeView();
        }
    }
    return false;
}

void TClientHomeView::stepDate(QDateEdit *edit, int days)
{
    edit->setDate(edit->date().addDays(days));
    datesToParams();
    if (edit->hasFocus())
        SendShiftEndKeys();
}

void TClientHomeView::pickDate(QDateEdit *edit)
{
    if (const std::optional<QDate> d = ui::selectADate(this))
        edit->setDate(*d);
    edit->setFocus();
    edit->selectAll();
    datesToParams();
    LoadHomeView();
}

void TClientHomeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_stretchVisible)
        StretchVisibleGridColumns(0, DataGrid);
    else
        StretchGridColumns(0, DataGrid);
}
