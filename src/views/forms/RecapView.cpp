#include "views/forms/RecapView.h"

#include "app/KVAcctDM.h"
#include "app/ParamsDM.h"
#include "platform/core/NumberMask.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "time/forms/HtmlCellDelegate.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
enum Kind { Heading = 0, Item = 1, Total = 2 };
const QString KindField = QStringLiteral("Kind");
const QStringList HourFields{QStringLiteral("HoursToday"), QStringLiteral("HoursMtd"), QStringLiteral("HoursYtd")};
const QStringList AmountFields{QStringLiteral("AmtTodayStr"), QStringLiteral("AmtMtdStr"), QStringLiteral("AmtYtdStr")};
const QString CentreBold = QStringLiteral("<p align=\"center\"><b>%1</b></p>");
const QString RightBold = QStringLiteral("<p align=\"right\"><b>%1</b></p>");

QString anchorCaption(const QString &anchor)
{
    QString c = anchor;
    if (anchor == QLatin1String("daily"))
        return QStringLiteral("Daily Recap");
    c[0] = c[0].toUpper();
    return c;
}
} // namespace

TRecapView::TRecapView(TKVAcctDM &kvacct, Setup setup, QWidget *parent)
    : QWidget(parent), m_kvacct(kvacct), m_setup(std::move(setup))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_setup.caption);
    ui::setHelpContext(this, m_setup.helpContext);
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
    QString html = QStringLiteral("<b><font color=\"navy\" size=\"4\">%1</font></b>").arg(m_setup.title.toHtmlEscaped());
    for (const QString &a : m_setup.anchors)
        html += QStringLiteral("&nbsp;&nbsp;<a href=\"%1\">%2</a>").arg(a, anchorCaption(a));
    AdvPanel1->setTextFormat(Qt::RichText);
    AdvPanel1->setText(html);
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
    DataGrid->verticalHeader()->setDefaultSectionSize(21);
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
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    cols << db::GridColumn(m_setup.nameField, m_setup.nameHeading);
    for (const QString &f : HourFields) {
        db::GridColumn c(f, QString(), right);
        c.format = [f](const Record &r) {
            return r.integer(KindField) == Heading ? r.text(f)
                                                   : FormatRealMask(r.real(f), QStringLiteral("##,##0.00"));
        };
        cols << c;
    }
    for (const QString &f : AmountFields)
        cols << db::GridColumn(f, QString(), right);
    for (db::GridColumn &c : cols) {
        c.html = true;
        c.rowMarkup = markup;
    }
    m_model->setColumns(cols);
    DataGrid->setModel(m_model);
    const QVector<int> widths{149, 75, 75, 76, 78, 79, 88};
    for (int i = 0; i < widths.size(); ++i)
        DataGrid->setColumnWidth(i, widths[i]);
    layout->addWidget(DataGrid, 1);

    CurrencyLbl = new QLabel(this);
    CurrencyLbl->setObjectName(QStringLiteral("CurrencyLbl"));
    CurrencyLbl->hide();
    layout->addWidget(CurrencyLbl);
    if (kvacct.MultiCurrencyFlag)
        if (const TCurrencyRow *base = kvacct.CurrencyMem.find(kvacct.BaseCurrencyId)) {
            CurrencyLbl->setText(QStringLiteral("** Denotes Local Currency (") + base->Descr + QStringLiteral(")"));
            CurrencyLbl->show();
        }
    showRecap(db::MemTable(QStringList{m_setup.nameField}));
}

void TRecapView::showRecap(const db::MemTable &recap)
{
    QStringList fields = QStringList{m_setup.nameField} + HourFields + AmountFields;
    fields << KindField;
    db::MemTable rows(fields);
    const bool multi = m_kvacct.MultiCurrencyFlag;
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
    DataGrid->setSpan(0, 1, 1, 3);
    DataGrid->setSpan(0, 4, 1, 3);
}

QDate TRecapView::FromDate() const
{
    return m_params->ParamsMem.date(QStringLiteral("FromDate"));
}

QDate TRecapView::ThruDate() const
{
    return m_params->ParamsMem.date(QStringLiteral("ThruDate"));
}

int TRecapView::RowCount() const
{
    return m_model->rowCount();
}

QString TRecapView::CellText(int row, int col) const
{
    return m_model->data(m_model->index(row, col), db::RecordTableModel::PlainTextRole).toString();
}

bool TRecapView::CellIsBold(int row, int col) const
{
    return m_model->data(m_model->index(row, col)).toString().contains(QLatin1String("<b>"));
}

Qt::Alignment TRecapView::CellAlignment(int row, int col) const
{
    const QString html = m_model->data(m_model->index(row, col)).toString();
    if (html.startsWith(QLatin1String("<p align=\"center\">")))
        return Qt::AlignHCenter;
    if (html.startsWith(QLatin1String("<p align=\"right\">")) || col > 0)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

void TRecapView::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("print"))
        PrintRecap();
    else if (anchor == QLatin1String("help"))
        SendKey(vk::F1);
}

void TRecapView::datesToParams()
{
    m_params->ParamsMem.setValue(QStringLiteral("FromDate"), FromDateEdit->date());
    m_params->ParamsMem.setValue(QStringLiteral("ThruDate"), ThruDateEdit->date());
}

bool TRecapView::eventFilter(QObject *watched, QEvent *event)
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
            LoadRecap();
        }
    }
    return false;
}

void TRecapView::stepDate(QDateEdit *edit, int days)
{
    edit->setDate(edit->date().addDays(days));
    datesToParams();
    if (edit->hasFocus())
        SendShiftEndKeys();
}

void TRecapView::pickDate(QDateEdit *edit)
{
    if (const std::optional<QDate> d = ui::selectADate(this))
        edit->setDate(*d);
    edit->setFocus();
    edit->selectAll();
    datesToParams();
    LoadRecap();
}

void TRecapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    StretchGridColumns(0, DataGrid);
}
