#include "views/forms/EmployeeDayRecapViewForm.h"

#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "app/ParamsDM.h"
#include "platform/core/NumberMask.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "platform/db/RecordTableModel.h"
#include "time/forms/HtmlCellDelegate.h"
#include "views/EmpTimeDM.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString hoursText(double hours)
{
    return FormatRealMask(hours, QStringLiteral("##,###,##0.00"));
}
} // namespace

TEmployeeDayRecapViewForm::TEmployeeDayRecapViewForm(TKVAcctDM &kvacct, QWidget *parent)
    : QWidget(parent), m_kvacct(kvacct), m_dm(new TEmpTimeDM(kvacct, this)),
      m_params(new TParamsDM(kvacct.KVAcctDatabase, kvacct.DateMask, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Employee Daily Recap View"));
    ui::setHelpContext(this, HelpContext);
    const QDate today = QDate::currentDate();
    m_params->ParamsMem.setValue(QStringLiteral("FromDate"), QDate(today.year(), today.month(), 1));
    m_params->ParamsMem.setValue(QStringLiteral("ThruDate"), today);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *header = new QWidget(this);
    header->setFixedHeight(40);
    auto *headerLayout = new QHBoxLayout(header);
    AdvPanel1 = new QLabel(QStringLiteral("<a href=\"refresh\">Refresh</a>&nbsp;&nbsp;<a href=\"help\">Help</a>"), header);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    HTMLabel1 = new QLabel(QStringLiteral("<a href=\"close\">Close</a>"), header);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    headerLayout->addWidget(AdvPanel1, 1);
    headerLayout->addWidget(HTMLabel1);
    connect(AdvPanel1, &QLabel::linkActivated, this, &TEmployeeDayRecapViewForm::AdvPanel1AnchorClick);
    connect(HTMLabel1, &QLabel::linkActivated, this, [this] { close(); });
    layout->addWidget(header);

    auto *criteria = new QWidget(this);
    auto *grid = new QGridLayout(criteria);
    const auto dateRow = [&](int col, const QString &text, QDateEdit *&edit, QToolButton *&btn, const char *name) {
        edit = new QDateEdit(criteria);
        edit->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
        edit->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
        edit->setDate(m_params->ParamsMem.date(QString::fromLatin1(name)));
        edit->installEventFilter(this);
        btn = new QToolButton(criteria);
        btn->setObjectName(QString::fromLatin1(name) + QStringLiteral("Btn"));
        btn->setText(QStringLiteral("..."));
        btn->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(new QLabel(text, criteria), 0, col);
        grid->addWidget(edit, 0, col + 1);
        grid->addWidget(btn, 0, col + 2);
        connect(btn, &QToolButton::clicked, this, [this, e = edit] {
            if (const std::optional<QDate> d = ui::selectADate(this))
                e->setDate(*d);
            e->setFocus();
            e->selectAll();
            datesToParams();
            LoadDayRecap();
        });
    };
    dateRow(0, QStringLiteral("From:"), FromDateEdit, FromDateBtn, "FromDate");
    dateRow(3, QStringLiteral("Thru:"), ThruDateEdit, ThruDateBtn, "ThruDate");
    grid->setColumnStretch(6, 1);
    layout->addWidget(criteria);

    DataGrid = new QTableWidget(100, 4, this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid->horizontalHeader()->hide();
    DataGrid->verticalHeader()->hide();
    DataGrid->verticalHeader()->setDefaultSectionSize(19);
    DataGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DataGrid->setFont(QFont(QStringLiteral("Arial"), 8));
    DataGrid->setItemDelegate(new THtmlCellDelegate(DataGrid));
    const int widths[] = {203, 77, 77, 76};
    for (int i = 0; i < 4; ++i)
        DataGrid->setColumnWidth(i, widths[i]);
    layout->addWidget(DataGrid, 1);

    LoadDayRecap();
    const char *headings[] = {"Employee", "Date", "Hours", "Billings"};
    for (int i = 0; i < 4; ++i)
        setCell(0, i, HtmlBold(QString::fromLatin1(headings[i])), Qt::AlignHCenter);
}

void TEmployeeDayRecapViewForm::setCell(int row, int col, const QString &text, Qt::Alignment align)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    if (text.startsWith(QLatin1String("<")))
        item->setData(db::RecordTableModel::HtmlRole, true);
    DataGrid->setItem(row, col, item);
}

void TEmployeeDayRecapViewForm::LoadDayRecap()
{
    const QDate from = m_params->ParamsMem.date(QStringLiteral("FromDate"));
    const QDate thru = m_params->ParamsMem.date(QStringLiteral("ThruDate"));
    if (from == m_lastFrom && thru == m_lastThru)
        return;
    m_lastFrom = from;
    m_lastThru = thru;
    ui::BusyCursor busy;
    m_dm->BuildDayRecap(from, thru);

    const QString symbol = m_kvacct.BaseCurrencySymbol;
    for (int r = 1; r < DataGrid->rowCount(); ++r)
        for (int c = 0; c < 4; ++c)
            delete DataGrid->takeItem(r, c);
    int r = 0;
    int currentId = -1;
    QString currentName;
    bool newGroup = true;
    double hours = 0;
    Money total;
    const auto grow = [&] {
        if (DataGrid->rowCount() < r + 1)
            DataGrid->setRowCount(r + 1);
    };
    const auto totals = [&] {
        newGroup = true;
        ++r;
        grow();
        const QString label = currentId <= 0 ? QStringLiteral("Company Totals     ")
                                             : QStringLiteral("Totals for ") + currentName + QStringLiteral("     ");
        setCell(r, 0, HtmlRightBold(label.toHtmlEscaped()), Qt::AlignRight);
        setCell(r, 2, HtmlRightBold(hoursText(hours)), Qt::AlignRight);
        setCell(r, 3, HtmlRightBold(FormatAmount(symbol, total).toHtmlEscaped()), Qt::AlignRight);
        ++r;
        hours = 0;
        total = Money();
    };
    for (const Record &row : m_dm->DayRecapMem) {
        const int id = row.id(QStringLiteral("EmpId"));
        if (id != currentId && currentId >= 0)
            totals();
        currentId = id;
        currentName = row.text(QStringLiteral("EmpName"));
        ++r;
        grow();
        if (newGroup) {
            setCell(r, 0, HtmlBold(id < 1 ? QStringLiteral("Company Recap") : currentName.toHtmlEscaped()));
            newGroup = false;
        }
        setCell(r, 1, QLocale::c().toString(row.date(QStringLiteral("LogDate")), QStringLiteral("dd-MMM-yyyy ddd")));
        const double h = row.real(QStringLiteral("NoHoursBilled"));
        const Money a = row.money(QStringLiteral("AmtBilled"));
        if (h != 0)
            setCell(r, 2, hoursText(h), Qt::AlignRight);
        if (!a.isZero())
            setCell(r, 3, FormatAmount(symbol, a), Qt::AlignRight);
        hours += h;
        total += a;
    }
    if (currentId >= 0)
        totals();
    DataGrid->setRowCount(r + 1);
    if (r + 1 > 1)
        DataGrid->selectRow(1);
}

void TEmployeeDayRecapViewForm::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("refresh"))
        LoadDayRecap();
    else if (anchor == QLatin1String("help"))
        SendKey(vk::F1);
}

void TEmployeeDayRecapViewForm::datesToParams()
{
    m_params->ParamsMem.setValue(QStringLiteral("FromDate"), FromDateEdit->date());
    m_params->ParamsMem.setValue(QStringLiteral("ThruDate"), ThruDateEdit->date());
}

bool TEmployeeDayRecapViewForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QDateEdit *>(watched);
    if (!edit)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->text() == QLatin1String("+") || k->text() == QLatin1String("-")) {
            edit->setDate(edit->date().addDays(k->text() == QLatin1String("+") ? 1 : -1));
            SendShiftEndKeys();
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
            LoadDayRecap();
        }
    }
    return false;
}

void TEmployeeDayRecapViewForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    StretchVisibleGridColumns(0, DataGrid);
}
