/*
 * Shows the summary aging for a cutoff date. ParamsDS holds the cutoff in a parameters record
 * bound to AgingDateEdit. Rebuild reads the cutoff, has ArRptDM build AgingMem, and hands that
 * table to the grid's model. Entering a date, picking one or stepping it with keys leads back to
 * Rebuild, and m_shown keeps the cutoff last read so that an unchanged date builds nothing again.
 * The grid's columns are made on the first shapeForCurrencies and only retitled after that, and
 * spare width is shared out again on every rebuild and resize. Double-click, Return and the "view"
 * link open the current client's A/R view.
 */
#include "billing/forms/ViewArSummaryAgingForm.h"

#include "app/ViewTables.h"

#include "platform/core/Formats.h"
#include "billing/forms/PrintArDetailAgingForm.h"
#include "billing/forms/PrintArSummaryAgingForm.h"
#include "billing/forms/ViewClientArForm.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HtmlCellDelegate.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "platform/ui/LinkHeader.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>

namespace {
// Wraps a cell's text, put in at %1, in a right-aligned bold paragraph. Only the "TOTAL:" row gets
// it.
const QString kTotalMarkup = QStringLiteral("<p align=\"right\"><b>%1</b></p>");
}

// AdvPanel1AnchorClick handles the anchors listed here, "view", "printsummary", "printdetail" and
// "help", together with "close".
TViewArSummaryAgingForm::TViewArSummaryAgingForm(const ArContext &context, QWidget *parent)
    : TArViewBase(context, QStringLiteral("A/R Summary Aging"), 52000,
                  {{"view", "View Client A/R"}, {"printsummary", "Print Summary A/R"},
                   {"printdetail", "Print Detail A/R"}, {"help", "Help"}},
                  parent),
      ParamsDM(*context.companyDb, context.billing.dateMask)
{
    ParamsDS = new ui::RecordSource(ParamsDM.ParamsMem, this);
    // The database is reached through a lambda, so it is looked up when m_shown needs it rather
    // than once here.
    m_shown.watch([this]() -> db::Database & { return m_ctx.companyDb->db(); }, viewtables::receivables());
    // The cutoff starts at today. It is set before the edit is bound and before the first Rebuild
    // at the end of the constructor.
    ParamsDS->setValue(QStringLiteral("CutoffDate"), QDate::currentDate());

    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Cutoff:"), this);
    AgingDateEdit = new ui::DateEdit(this);
    AgingDateEdit->setObjectName(QStringLiteral("AgingDateEdit"));
    AgingDateEdit->setEditMask(ParamsDM.editMask(QStringLiteral("CutoffDate")));
    ui::setTag(AgingDateEdit, 1);
    ui::setDataField(AgingDateEdit, QStringLiteral("CutoffDate"));
    // The filter lets eventFilter turn the edit's step keys into whole-day moves.
    AgingDateEdit->installEventFilter(this);
    // The list ages again as the date is entered: left, or Enter pressed.
    connect(AgingDateEdit, &ui::DateEdit::dateEntered, this, [this] {
        // differs compares the entered date with the one m_shown last read, so leaving the edit
        // with the date unchanged rebuilds nothing.
        if (m_shown.differs({AgingDateEdit->date()}))
            Rebuild();
    });
    label->setBuddy(AgingDateEdit);
    CutoffDateBtn = new QToolButton(this);
    CutoffDateBtn->setObjectName(QStringLiteral("CutoffDateBtn"));
    ui::makeDateButton(CutoffDateBtn);
    row->addWidget(label);
    row->addWidget(AgingDateEdit);
    row->addWidget(CutoffDateBtn);
    row->addStretch();
    static_cast<QBoxLayout *>(layout())->addLayout(row);

    AgingGrid = makeGrid(QStringLiteral("AgingGrid"), {});
    ui::setTag(AgingGrid, 2);
    // The columns start at their designed widths and share what the window
    // gives beyond them (resizeEvent), none taking it all; each keeps room
    // for its heading and for the amounts it shows.
    AgingGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    AgingGrid->horizontalHeader()->setStretchLastSection(false);
    // Wrapping lets a client name longer than its column run onto more lines within its row, as
    // Rebuild expects.
    if (auto *cells = qobject_cast<THtmlCellDelegate *>(AgingGrid->itemDelegate()))
        cells->setWrapsText(true);
    FitVisibleRowsToText(AgingGrid);
    connect(AgingGrid, &QTableView::doubleClicked, this, [this] { OpenClientAr(); });
    ui::openRowsOnReturn(AgingGrid);

    CurrencyLbl = new QLabel(this);
    CurrencyLbl->setTextFormat(Qt::PlainText); // the currency's description as typed
    CurrencyLbl->setObjectName(QStringLiteral("CurrencyLbl"));
    layout()->addWidget(CurrencyLbl);
    takeCurrencies();

    // The date edit carries tag 1 and the grid tag 2, so the grid stays out of this binding to
    // ParamsDS.
    SetDataSourceByTag(this, ParamsDS, 1);
    connect(CutoffDateBtn, &QToolButton::clicked, this, [this] {
        // A picked date rebuilds at once, with no differs check. Cancelling the picker leaves both
        // the date and the grid as they were.
        if (const std::optional<QDate> d = ui::selectADate(this)) {
            AgingDateEdit->setDate(*d);
            Rebuild();
        }
        AgingDateEdit->setFocus();
        AgingDateEdit->selectAll();
    });
    Rebuild();
}

void TViewArSummaryAgingForm::shapeForCurrencies()
{
    // With currencies the Total Due heading gets "**", which points to the note that CurrencyLbl
    // shows.
    const bool multi = withCurrency();
    QVector<db::GridColumn> columns;
    const auto column = [&](const QString &field, const QString &title, Qt::Alignment align) {
        db::GridColumn c(field, title, align | Qt::AlignVCenter);
        c.html = true;
        // The "TOTAL:" row (the last) stands out in bold at the right.
        c.rowMarkup = [](const db::Row &r) {
            // A row counts as the total only when its CltID is null and its name is "TOTAL:". "%1"
            // leaves every other row's text as it is.
            return r.isNull(QStringLiteral("CltID")) && r.text(QStringLiteral("CltName")) == QLatin1String("TOTAL:")
                       ? kTotalMarkup
                       : QStringLiteral("%1");
        };
        columns << c;
    };
    column(QStringLiteral("CltName"), QStringLiteral("Client"), Qt::AlignLeft);
    column(QStringLiteral("TotalArStr"), multi ? QStringLiteral("Total Due**") : QStringLiteral("Total Due"),
           Qt::AlignRight);
    column(QStringLiteral("CurrentStr"), QStringLiteral("Current"), Qt::AlignRight);
    column(QStringLiteral("Days31to60Str"), QStringLiteral("31 - 60 Days"), Qt::AlignRight);
    column(QStringLiteral("Days61to90Str"), QStringLiteral("61 - 90 Days"), Qt::AlignRight);
    column(QStringLiteral("Days91PlusStr"), QStringLiteral("91+ Days"), Qt::AlignRight);
    // The model has no columns only on the first call, so the designed widths are set just once.
    // They come to 161 + 4 x 80 + 79 = 560 pixels, and then each amount column is fitted to
    // 99999999.99 as FormatAmount shows it.
    if (m_model->columnCount() == 0) {
        m_model->setColumns(columns);
        const int widths[] = {161, 80, 80, 80, 80, 79};
        for (int i = 0; i < 6; ++i)
            AgingGrid->setColumnWidth(i, widths[i]);
        for (int i = 1; i < 6; ++i)
            FitColumnToSample(AgingGrid, i, FormatAmount(QString(), Money::fromDouble(99999999.99)));
    } else {
        // The widths the columns were given (or the person gave them) stay.
        for (int i = 0; i < columns.size(); ++i)
            m_model->setColumnTitle(i, columns.at(i).title);
    }
    // The headings are fitted again every time, since the Total Due title can change with the
    // currency setting.
    FitColumnHeadings(AgingGrid->horizontalHeader());

    QString descr;
    // The note shows only with currencies and only when the context finds a local currency
    // description. Otherwise it is emptied and hidden.
    const bool named = multi && m_ctx.localCurrencyDescr(&descr);
    CurrencyLbl->setText(named ? QStringLiteral("** Denotes Amounts in Local Currency (") + descr + QLatin1Char(')')
                               : QString());
    CurrencyLbl->setVisible(named);
}

void TViewArSummaryAgingForm::rereadKeepingPlace()
{
    // The client the person was on, or the "TOTAL:" row, which has none.
    const int at = AgingGrid->currentIndex().isValid() ? AgingGrid->currentIndex().row() : -1;
    // The row must be in range and must have no CltID to count as the total.
    const bool onTotal = at >= 0 && at < m_model->rowCount() && m_model->record(at).isNull(QStringLiteral("CltID"));
    // The client key is read before Rebuild, because Rebuild replaces the table and selects row 0.
    const QVariant client = currentKey(AgingGrid, QStringLiteral("CltID"));
    Rebuild();
    // The total row has no key to find it by, so it is chosen again as the last row. Any other
    // place is found again by its CltID.
    if (onTotal && m_model->rowCount() > 0)
        AgingGrid->selectRow(m_model->rowCount() - 1);
    else
        selectKey(AgingGrid, QStringLiteral("CltID"), client);
}

QDate TViewArSummaryAgingForm::CutoffDate() const
{
    // The cutoff comes from the bound record, not straight from the edit.
    return ParamsDS->record().date(QStringLiteral("CutoffDate"));
}

void TViewArSummaryAgingForm::Rebuild()
{
    takeCurrencies();
    // The cutoff is recorded before the build, so later date entries are compared with the date
    // this table was built for.
    m_shown.read({CutoffDate()});
    ArRptDM.BuildAging(true, CutoffDate());
    m_model->setTable(ArRptDM.AgingMem);
    // Every client's name is read whole: the names' column keeps room for
    // the longest word of a name, and a longer name wraps in its row.
    const QFontMetrics fm = AgingGrid->fontMetrics();
    // Static, so the pattern is compiled only once across all rebuilds.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString widest;
    for (const db::Row &r : ArRptDM.AgingMem)
        for (const QString &word : r.text(QStringLiteral("CltName")).split(blanks, Qt::SkipEmptyParts))
            if (fm.horizontalAdvance(word) > fm.horizontalAdvance(widest))
                widest = word;
    // Column 0 is fitted to the widest single word of any name plus two spaces. For example, "Acme
    // International Ltd" offers "International" as its sample if that word is the widest.
    FitColumnToSample(AgingGrid, 0, widest + QStringLiteral("  "));
    // Width the window gives beyond the columns is spread again for the new contents.
    StretchGridColumns(0, AgingGrid);
    // Selecting row 0 gives the link and key actions a current row as soon as a build is done.
    if (m_model->rowCount() > 0)
        AgingGrid->selectRow(0);
}

void TViewArSummaryAgingForm::OpenClientAr()
{
    // An empty aging has no row to open.
    if (ArRptDM.AgingMem.isEmpty())
        return;
    // With no current row the first is used. This relies on the model's rows matching AgingMem's
    // rows one for one, as Rebuild sets them.
    const int row = AgingGrid->currentIndex().isValid() ? AgingGrid->currentIndex().row() : 0;
    const db::Row r = ArRptDM.AgingMem.at(row);
    // The "TOTAL:" row belongs to no client (every client row has an id,
    // 0 included).
    if (r.isNull(QStringLiteral("CltID")))
        return;
    // The member for the switch as it is now.
    m_ctx.billing.followSettings();
    auto *view = m_ctx.billing.multiCurrency ? new TViewClientArWithCurrencyForm(m_ctx) : new TViewClientArForm(m_ctx);
    // The client, the cutoff and the row's total are handed over, so the view shows this aging's
    // total, not one of its own.
    view->ShowFor(r.id(QStringLiteral("CltID")), CutoffDate(), r.money(QStringLiteral("TotalAr")));
    // A total that cannot be held is said so there too, not shown as none.
    if (r.isNull(QStringLiteral("TotalAr")))
        view->TotalDueEdit->setText(r.text(QStringLiteral("TotalArStr")));
}

// The form has no parent and is shown for the cutoff currently in the record.
void TViewArSummaryAgingForm::PrintSummaryAging()
{
    (new TPrintArSummaryAgingForm(m_ctx))->ShowFor(CutoffDate());
}

// 0 stands where the Client A/R view passes a client id.
void TViewArSummaryAgingForm::PrintDetailAging()
{
    (new TPrintArDetailAgingForm(m_ctx))->ShowFor(0, CutoffDate());
}

void TViewArSummaryAgingForm::AdvPanel1AnchorClick(const QString &anchor)
{
    // Any anchor not named here does nothing.
    if (anchor == QLatin1String("view"))
        OpenClientAr();
    else if (anchor == QLatin1String("printsummary"))
        PrintSummaryAging();
    else if (anchor == QLatin1String("printdetail"))
        PrintDetailAging();
    else if (anchor == QLatin1String("help"))
        help();
    else if (anchor == QLatin1String("close"))
        close();
}

bool TViewArSummaryAgingForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == AgingDateEdit) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // stepOf gives a nonzero number of days for a step key and 0 for any other key. A step
            // moves the date by that many days, and returning true keeps the key from the edit.
            if (const int days = AgingDateEdit->stepOf(k)) {
                AgingDateEdit->setDate(AgingDateEdit->date().addDays(days));
                // With focus, Shift+End is sent so that the text is selected from the cursor to
                // its end after the change.
                if (AgingDateEdit->hasFocus())
                    SendShiftEndKeys();
                return true;
            }
        }
    }
    return TArViewBase::eventFilter(watched, event);
}

void TViewArSummaryAgingForm::resizeEvent(QResizeEvent *event)
{
    // The base handles the resize first, so the stretch uses the new width.
    TArViewBase::resizeEvent(event);
    StretchGridColumns(0, AgingGrid);
}

TViewArSummaryAgingForm::~TViewArSummaryAgingForm()
{
    ui::forgetDateEntries(this);
}
