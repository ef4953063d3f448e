/*
 * A base widget for views driven by a From..Thru date range: a header row of links with a Close
 * link, a row of date edits with calendar buttons, and the dates kept in a TParamsDM. Edits write
 * dates through to the parameters as they change, and entering or picking a date reloads through
 * the virtual reloadForDates only when the dates shown differ from those last read. readBegins
 * records the dates each read uses, and when the view comes to the front with the data changed
 * since, TViewReads reads again. Subclasses add their grid with setUpGrid and setStretchGrid,
 * which resizeEvent uses to stretch column 0.
 */
#include "views/forms/DateRangeView.h"

#include "platform/ui/BusyCursor.h"

#include "app/KVAcctDM.h"
#include "app/ViewTables.h"
#include "platform/ui/ReadsWhenFronted.h"
#include "app/ParamsDM.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "platform/ui/HtmlCellDelegate.h"
#include "platform/ui/LinkHeader.h"
#include "views/forms/ViewReads.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// "daily" becomes "Daily Recap"; any other anchor gets its first letter in upper case, for example
// "refresh" becomes "Refresh".
QString anchorCaption(const QString &anchor)
{
    QString c = anchor;
    if (anchor == QLatin1String("daily"))
        return QStringLiteral("Daily Recap");
    c[0] = c[0].toUpper();
    return c;
}
} // namespace

TDateRangeView::TDateRangeView(TKVAcctDM &kvacct, const Frame &frame, QWidget *parent)
    : QWidget(parent), Label6(nullptr), Label2(nullptr), m_kvacct(kvacct)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(frame.caption);
    ui::setHeading(this, frame.title);
    ui::setHelpContext(this, frame.helpContext);
    m_params = new TParamsDM(kvacct.KVAcctDatabase, kvacct.DateMask, this);
    // TViewReads calls reread when a read is needed and readBegins as each read starts, so the
    // dates stored in m_datesShown match the data shown.
    m_reads = new TViewReads(kvacct, [this] { reread(); }, this);
    m_datesShown.watch([this]() -> db::Database & { return m_kvacct.KVAcctDatabase.db(); }, viewtables::work());
    m_reads->setReadBegins([this] { readBegins(); });
    // The parameters are set before the edits are built, since dateRow gives each edit its date
    // from them.
    m_params->ParamsMem.setValue(QStringLiteral("FromDate"), frame.fromDate);
    m_params->ParamsMem.setValue(QStringLiteral("ThruDate"), QDate::currentDate());

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (frame.tightLayout)
        m_layout->setSpacing(0);
    auto *header = new QWidget(this);
    header->setFixedHeight(40);
    auto *headerLayout = new QHBoxLayout(header);
    AdvPanel1 = new ui::LinkLabel(header);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    QString html;
    // The title is HTML-escaped; each anchor becomes a link, with two non-breaking spaces between
    // items.
    if (!frame.title.isEmpty())
        html = QStringLiteral("<b><font color=\"navy\" size=\"4\">%1</font></b>").arg(frame.title.toHtmlEscaped());
    for (const QString &a : frame.anchors) {
        if (!html.isEmpty())
            html += QStringLiteral("&nbsp;&nbsp;");
        html += QStringLiteral("<a href=\"%1\">%2</a>").arg(a, anchorCaption(a));
    }
    AdvPanel1->setTextFormat(Qt::RichText);
    AdvPanel1->setText(html);
    HTMLabel1 = new ui::LinkLabel(QStringLiteral("<a href=\"close\">Close</a>"), header);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    headerLayout->addWidget(AdvPanel1, 1);
    headerLayout->addWidget(HTMLabel1);
    connect(AdvPanel1, &QLabel::linkActivated, this, [this](const QString &a) { AdvPanel1AnchorClick(a); });
    connect(HTMLabel1, &QLabel::linkActivated, this, [this] { close(); });
    m_layout->addWidget(header);

    auto *criteria = new QWidget(this);
    auto *grid = new QGridLayout(criteria);
    // Puts label, edit and button in grid columns col to col + 2: From uses 0–2 and Thru uses 3–5.
    const auto dateRow = [&](int col, QLabel *&label, const QString &text, const char *labelName, ui::DateEdit *&edit,
                             QToolButton *&btn, const char *name) {
        label = new QLabel(text, criteria);
        edit = new ui::DateEdit(criteria);
        edit->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
        edit->setEditMask(m_params->editMask(QString::fromLatin1(name)));
        edit->setDate(m_params->ParamsMem.date(QString::fromLatin1(name)));
        // The filter takes the step keys and Enter for the edit; see eventFilter.
        edit->installEventFilter(this);
        connect(edit, &ui::DateEdit::dateEntered, this, [this] { datesEntered(); });
        btn = new QToolButton(criteria);
        btn->setObjectName(QString::fromLatin1(name) + QStringLiteral("Btn"));
        ui::makeDateButton(btn);
        if (frame.namedLabels) {
            label->setObjectName(QString::fromLatin1(labelName));
            label->setBuddy(edit);
        }
        grid->addWidget(label, 0, col);
        grid->addWidget(edit, 0, col + 1);
        grid->addWidget(btn, 0, col + 2);
    };
    dateRow(0, Label6, QStringLiteral("From:"), "Label6", FromDateEdit, FromDateBtn, "FromDate");
    dateRow(3, Label2, QStringLiteral("Thru:"), "Label2", ThruDateEdit, ThruDateBtn, "ThruDate");
    // Column 6 takes all the spare width, which keeps both date groups at the left.
    grid->setColumnStretch(6, 1);
    // The edits write through to the parameters as they change, so a link
    // ("Refresh", "Print") clicked while an edit keeps the focus works on
    // the dates on screen; only leaving an edit (or Enter) reloads.
    connect(FromDateEdit, &ui::DateEdit::dateChanged, this, [this] { datesToParams(); });
    connect(ThruDateEdit, &ui::DateEdit::dateChanged, this, [this] { datesToParams(); });
    connect(FromDateBtn, &QToolButton::clicked, this, [this] { pickDate(FromDateEdit); });
    connect(ThruDateBtn, &QToolButton::clicked, this, [this] { pickDate(ThruDateEdit); });
    m_layout->addWidget(criteria);
}

TDateRangeView::~TDateRangeView()
{
    ui::forgetDateEntries(this);
}

void TDateRangeView::readBegins()
{
    // The dates are taken from the edits, which datesToParams keeps equal to the parameters.
    m_datesShown.read({FromDateEdit->date(), ThruDateEdit->date()});
}

void TDateRangeView::readWhenFronted()
{
    new ui::ReadsWhenFronted(this, [this] {
        // Nothing is read again while a read is running, with no company open, or when nothing the
        // view reads was written since the last read.
        if (!m_reads->reading() && m_kvacct.CompanyIsOpen() && m_datesShown.dataChanged())
            m_reads->FollowCurrencies();
    });
}

void TDateRangeView::datesEntered()
{
    datesToParams();
    // A date entered as it was (a click into From and out again) reads
    // nothing again while nothing the view reads was written since: the
    // view shows these dates as stored.
    if (!m_datesShown.differs({FromDateEdit->date(), ThruDateEdit->date()}))
        return;
    readBegins();
    const ui::BusyCursor hourglass;
    reloadForDates();
}

void TDateRangeView::followCurrencies(QTableView *grid, QVector<int> nameColumns)
{
    m_reads->followCurrencies(grid, std::move(nameColumns));
}

void TDateRangeView::setUpGrid(QTableView *grid, int rowHeight)
{
    grid->setObjectName(QStringLiteral("DataGrid"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::tabLeavesGrid(grid);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setFont(QFont(QStringLiteral("Arial"), 8));
    grid->setItemDelegate(new THtmlCellDelegate(grid));
}

void TDateRangeView::setStretchGrid(QTableView *grid, bool visibleOnly)
{
    m_stretchGrid = grid;
    m_stretchVisible = visibleOnly;
}

QDate TDateRangeView::FromDate() const
{
    return m_params->ParamsMem.date(QStringLiteral("FromDate"));
}

QDate TDateRangeView::ThruDate() const
{
    return m_params->ParamsMem.date(QStringLiteral("ThruDate"));
}

void TDateRangeView::datesToParams()
{
    m_params->ParamsMem.setValue(QStringLiteral("FromDate"), FromDateEdit->date());
    m_params->ParamsMem.setValue(QStringLiteral("ThruDate"), ThruDateEdit->date());
}

bool TDateRangeView::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<ui::DateEdit *>(watched);
    if (!edit)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // stepOf gives a nonzero day count for a stepping key; the date moves, but nothing is
        // reloaded until the edit is left or Enter is pressed.
        if (const int days = edit->stepOf(k)) {
            stepDate(edit, days);
            return true;
        }
        // With EnterAsTab, Enter moves the focus on as a Tab would, and leaving the edit is what
        // enters the date.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_kvacct.EnterAsTab) {
            SendTabKey();
            return true;
        }
    }
    return false;
}

void TDateRangeView::stepDate(ui::DateEdit *edit, int days)
{
    edit->setDate(edit->date().addDays(days));
    datesToParams();
    // Selects from the cursor to the end of the text, as if the user had pressed Shift+End in the
    // edit.
    if (edit->hasFocus())
        SendShiftEndKeys();
}

void TDateRangeView::pickDate(ui::DateEdit *edit)
{
    // A cancelled pick keeps the date, and datesEntered then returns early if the dates match
    // those shown.
    if (const std::optional<QDate> d = ui::selectADate(this))
        edit->setDate(*d);
    edit->setFocus();
    edit->selectAll();
    datesEntered();
}

void TDateRangeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Nothing is stretched until a subclass calls setStretchGrid.
    if (!m_stretchGrid)
        return;
    if (m_stretchVisible)
        StretchVisibleGridColumns(0, m_stretchGrid);
    else
        StretchGridColumns(0, m_stretchGrid);
}
