/*
 * Shows one company's unbilled time and expenses dated on or before a cutoff, summed by client, by
 * client and project, or by client, project and task, and lets the user print, export or open one
 * client's detail. walk() makes a single pass over the rows that TInvViewsDM::BuildUnbilledWork
 * leaves in WorkDtlMem, closing a task, project or client whenever its id changes, and sends every
 * heading and sum to a TWorksheetOutput. GridOutput writes those calls as rows of DataGrid,
 * tagging each with its client id, and PrintOutput writes them to a paged printout. Export and the
 * client detail read the client id back from the grid, and m_shown remembers which cutoff and data
 * the grid was built from.
 */
#include "billing/forms/InvoiceWorksheetForm.h"

#include "app/ViewTables.h"

#include "app/KVAcctDM.h"
#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"
#include "app/ParamsDM.h"
#include "billing/InvViewsDM.h"
#include "billing/InvoiceCodes.h"
#include "billing/forms/CellGrid.h"
#include "billing/forms/InvoiceWorksheetDetailForm.h"
#include "platform/report/WordWrap.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/LinkHeader.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"
#include "print/PrintHelper.h"
#include "platform/print/PrintObject.h"
#include "print/forms/ExportGridsForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shown in place of a project name that is empty.
const QString kNoProject = QStringLiteral("NO Project Assigned");

QString projectName(const QString &name)
{
    return name.isEmpty() ? kNoProject : name;
}

} // namespace

// Running sums for one task, project, client or the grand total; total always gains amount plus
// tax for each row added.
struct WsSums
{
    Money time, expenses, tax, total;
};

// Where the walk over the unbilled work writes its lines: the grid or the
// printout.
class TWorksheetOutput
{
public:
    virtual ~TWorksheetOutput() = default;
    // walk calls clientHeading only at levels 1 and 2, and projectHeading, taskLine and
    // expenseLine only at level 2; clientLine comes once per client at every level, and grandLine
    // once at the end, only when some row passed the cutoff.
    virtual void clientHeading(int cltId, const QString &name) = 0;
    virtual void projectHeading(int cltId, const QString &name) = 0;
    virtual void taskLine(int cltId, const QString &task, const WsSums &s) = 0;
    virtual void expenseLine(int cltId, const QDate &date, const QString &descr, Money amt, Money tax) = 0;
    virtual void projectLine(int cltId, const QString &name, const WsSums &s) = 0;
    // The client's sums; `currencyTemplate` is the client's currency's when
    // the company bills in several currencies, so the line says which
    // currency its figures are in.
    virtual void clientLine(int cltId, const QString &name, const WsSums &s, const QString &currencyTemplate) = 0;
    // The grand sums; `currencyTemplate` is the local currency's when the
    // sums are in it (clients billed in several currencies).
    virtual void grandLine(const WsSums &s, const QString &currencyTemplate) = 0;
};

namespace {

// Writes each call as a grid row: column 0 the label, 1 time, 2 expenses, 3 tax, 4 total. L is the
// Summarize By index: 0 client, 1 client and project, 2 client, project and task.
class GridOutput : public TWorksheetOutput
{
public:
    GridOutput(TCellGrid *grid, int level) : g(grid), L(level) {}

    void clientHeading(int cltId, const QString &name) override { label(cltId, name, TCellGrid::Bold); }
    void projectHeading(int cltId, const QString &name) override
    {
        label(cltId, QStringLiteral("  ") + projectName(name), TCellGrid::Bold);
    }
    // A task's sums hold time only, so its Expenses cell stays empty; tax is written only when
    // nonzero.
    void taskLine(int cltId, const QString &task, const WsSums &s) override
    {
        const int r = label(cltId, QStringLiteral("      ") + task, TCellGrid::Plain);
        g->setCell(r, 1, FormatAmount(s.time));
        if (!s.tax.isZero())
            g->setCell(r, 3, FormatAmount(s.tax));
        g->setCell(r, 4, FormatAmount(s.total));
    }
    // The amount goes in the Expenses column and the total is amount plus tax: 40 with tax 2 shows
    // 42.
    void expenseLine(int cltId, const QDate &date, const QString &descr, Money amt, Money tax) override
    {
        const int r = label(cltId,
                            QStringLiteral("      (") + dateentry::toText(date) +
                                QStringLiteral(") ") + descr,
                            TCellGrid::Plain);
        g->setCell(r, 2, FormatAmount(amt));
        if (!tax.isZero())
            g->setCell(r, 3, FormatAmount(tax));
        g->setCell(r, 4, FormatAmount(amt + tax));
    }
    // At level 1 the project is a plain summary row of its own; at level 2 it is a bold right-hand
    // total closing the heading and lines above it. Project rows get no currency template.
    void projectLine(int cltId, const QString &name, const WsSums &s) override
    {
        if (L == 1)
            sums(label(cltId, QStringLiteral("  ") + projectName(name), TCellGrid::Plain), s, TCellGrid::Plain);
        else
            sums(label(cltId, QStringLiteral("  Total for ") + projectName(name) + QStringLiteral(": "),
                       TCellGrid::RightBold),
                 s, TCellGrid::RightBold);
    }
    // At level 0 each client is one plain row; otherwise a bold total follows, then an empty row
    // that still carries the client id, so selecting it opens the same client.
    void clientLine(int cltId, const QString &name, const WsSums &s, const QString &currencyTemplate) override
    {
        if (L == 0) {
            sums(label(cltId, name, TCellGrid::Plain), s, TCellGrid::Plain, currencyTemplate);
            return;
        }
        sums(label(cltId, QStringLiteral("Total for ") + name + QStringLiteral(": "), TCellGrid::RightBold), s,
             TCellGrid::RightBold, currencyTemplate);
        label(cltId, QString(), TCellGrid::Plain);
    }
    void grandLine(const WsSums &s, const QString &currencyTemplate) override
    {
        // Client id 0 leaves CltIdCol empty, so the detail view ignores this row and export gives
        // it the local currency.
        sums(label(0, QStringLiteral("Total to Bill: "), TCellGrid::RightBold), s, TCellGrid::RightBold,
             currencyTemplate);
    }

private:
    // Appends a row and returns its index; any nonzero client id is stored in CltIdCol so later
    // actions can find the row's client.
    int label(int cltId, const QString &text, TCellGrid::Style style)
    {
        const int r = g->nextRow();
        g->setCell(r, 0, text, style);
        if (cltId != 0)
            g->setCell(r, TInvoiceWorksheetForm::CltIdCol, QString::number(cltId));
        return r;
    }
    void sums(int r, const WsSums &s, TCellGrid::Style style, const QString &currencyTemplate = QString())
    {
        g->setCell(r, 1, FormatAmount(currencyTemplate, s.time), style);
        g->setCell(r, 2, FormatAmount(currencyTemplate, s.expenses), style);
        g->setCell(r, 3, FormatAmount(currencyTemplate, s.tax), style);
        g->setCell(r, 4, FormatAmount(currencyTemplate, s.total), style);
    }

    TCellGrid *g;
    int L;
};

// Writes the same calls to the printer through TPrintHelper, whose columns are one to the right of
// the grid's: 1 label, 2 time, 3 expenses, 4 tax, 5 total. Total labels go in column 6, set up by
// PrintWorksheet.
class PrintOutput : public TWorksheetOutput
{
public:
    // Expense descriptions are wrapped by the measured width of their text in wrapFont, not by a
    // character count.
    PrintOutput(TPrintHelper &helper, const QDate &cutoff, const QFont &wrapFont, int wrapWidth)
        : ph(helper), prn(*helper.Printer()), m_cutoff(cutoff), m_metrics(wrapFont), m_wrapWidth(wrapWidth)
    {
    }

    void clientHeading(int, const QString &name) override
    {
        // Asks for five lines so a client heading is not left alone at a page's foot.
        room(5);
        bold([&] { lines(1, name); });
    }
    void projectHeading(int, const QString &name) override
    {
        // Asks for no room of its own, so it can fall at the foot of a page.
        bold([&] { lines(1, QStringLiteral("  ") + projectName(name)); });
    }
    void taskLine(int, const QString &task, const WsSums &s) override
    {
        room(5);
        ph.WriteColumn(1, QStringLiteral("      ") + task);
        ph.WriteAmount(2, s.time);
        if (!s.tax.isZero())
            ph.WriteAmount(4, s.tax);
        ph.WriteAmount(5, s.total);
        prn.NextLine();
    }
    void expenseLine(int, const QDate &date, const QString &descr, Money amt, Money tax) override
    {
        // Wraps "(date) description" to the measured width; amounts are printed beside the first
        // piece only.
        const QStringList lines = WrapText(
            QStringLiteral("(") + dateentry::toText(date) + QStringLiteral(") ") + descr,
            m_wrapWidth, [this](const QString &t) { return m_metrics.horizontalAdvance(t); });
        // Room for every wrapped piece plus two: a description in three pieces asks for five
        // lines.
        room(int(lines.size()) + 2);
        for (int i = 0; i < lines.size(); ++i) {
            ph.WriteColumn(1, QStringLiteral("      ") + lines.at(i));
            if (i == 0) {
                ph.WriteAmount(3, amt);
                if (!tax.isZero())
                    ph.WriteAmount(4, tax);
                ph.WriteAmount(5, amt + tax);
            }
            prn.NextLine();
        }
    }
    void projectLine(int, const QString &name, const WsSums &s) override
    {
        // Level 1 prints the project as a plain line with its figures; level 2 prints a ruled bold
        // total and a blank line after it.
        if (m_level == 1) {
            room(5);
            labelled(1, QStringLiteral("  ") + projectName(name), [&] { sums(s); });
            return;
        }
        total(QStringLiteral("  Total for ") + projectName(name) + QStringLiteral(": "), s);
        prn.NextLine();
    }
    void clientLine(int, const QString &name, const WsSums &s, const QString &currencyTemplate) override
    {
        // Level 0 prints one plain line per client; other levels close the client with a ruled
        // bold total and two blank lines.
        if (m_level == 0) {
            room(5);
            labelled(1, name + currencyOf(currencyTemplate), [&] { sums(s); });
            return;
        }
        total(QStringLiteral("Total for ") + name + currencyOf(currencyTemplate) + QStringLiteral(": "), s);
        prn.NextLine();
        prn.NextLine();
    }
    void grandLine(const WsSums &s, const QString &currencyTemplate) override
    {
        // No line follows, as nothing is printed after the grand total.
        total(QStringLiteral("Total to Bill") + currencyOf(currencyTemplate) + QStringLiteral(": "), s);
    }

    // The Summarize By index, set by the caller after construction.
    int m_level = 0;

private:
    // The first call always starts the first page, with no page break; each later call breaks only
    // when TPrintHelper reports the lines will not fit. Either way the page begins with the bold
    // cutoff, the column headings and a rule under columns 1 to 5.
    void room(int lines)
    {
        if (m_started && !ph.NeedNewPage(lines))
            return;
        if (m_started)
            prn.NewPage();
        m_started = true;
        prn.NextLine();
        prn.NextLine();
        bold([&] { ph.WriteColumn(1, QStringLiteral("Cutoff: ") + dateentry::toText(m_cutoff)); });
        prn.NextLine();
        prn.NextLine();
        ph.PrintColumnHeadings();
        ph.LineUnderEachColumn(1, 5, 1);
        prn.NextLine();
        prn.NextLine();
    }
    void bold(const std::function<void()> &write)
    {
        // Saves and restores the current font, so text written after write() returns to the body
        // font.
        prn.SaveCurrentFont();
        prn.SetFont(ph.BodyFont().name, 8, fsBold);
        write();
        prn.RestoreCurrentFont();
    }
    // The currency of a line's figures, said once in its label (" (€)"):
    // the figures stay plain numbers in their columns.
    static QString currencyOf(const QString &currencyTemplate)
    {
        // Drops every '%' and trims: a template "€ %" gives "€", so the label gains " (€)"; an
        // empty result adds nothing.
        QString name = currencyTemplate;
        name.remove(QLatin1Char('%'));
        name = name.trimmed();
        return name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')');
    }
    void sums(const WsSums &s)
    {
        // The four sums go to print columns 2 to 5 in order.
        const Money values[] = {s.time, s.expenses, s.tax, s.total};
        for (int i = 0; i < 4; ++i)
            ph.WriteAmount(2 + i, values[i]);
    }
    // Each line of `text` that its column holds (a long name takes more),
    // one a line.
    void lines(int column, const QString &text)
    {
        // FitToColumn splits the text into the pieces the column holds.
        for (const QString &line : ph.FitToColumn(column, text)) {
            ph.WriteColumn(column, line);
            prn.NextLine();
        }
    }
    // A label with the figures of its line beside its first line.
    void labelled(int column, const QString &label, const std::function<void()> &figures)
    {
        // Moves down between pieces and once after the last: a label in two pieces takes two
        // lines, the figures on the first.
        const QStringList parts = ph.FitToColumn(column, label);
        for (int i = 0; i < parts.size(); ++i) {
            ph.WriteColumn(column, parts.at(i));
            if (i == 0)
                figures();
            if (i + 1 < parts.size())
                prn.NextLine();
        }
        prn.NextLine();
    }
    // The rules over the figures, half a line, the bold label and figures;
    // the line after the figures is the caller's.
    void total(const QString &label, const WsSums &s)
    {
        // Rules go over the figure columns 2 to 5 only, not the label column.
        ph.LineOverEachColumn(2, 5, 1);
        prn.NextHalfLine();
        bold([&] {
            const QStringList parts = ph.FitToColumn(6, label);
            // All but the last piece of the label get their own lines, so the last sits beside the
            // figures.
            for (int i = 0; i + 1 < parts.size(); ++i) {
                ph.WriteColumn(6, parts.at(i));
                prn.NextLine();
            }
            ph.WriteColumn(6, parts.last());
            sums(s);
        });
    }

    TPrintHelper &ph;
    TPrintObject &prn;
    QDate m_cutoff;
    QFontMetricsF m_metrics;
    int m_wrapWidth;
    // False until room() prints the first page start.
    bool m_started = false;
};

} // namespace

TInvoiceWorksheetForm::TInvoiceWorksheetForm(TKVAcctDM &kvacct, QWidget *parent)
    : QWidget(parent), m_kvacct(kvacct), m_prn(std::make_unique<TPrintObject>())
{
    // The window deletes itself when closed; closeEvent sets m_closing before that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Unbilled Time and Expenses"));
    ui::setHelpContext(this, HelpContext);
    // prn is a plain pointer to the print object m_prn owns, valid as long as the form lives.
    prn = m_prn.get();
    // The job's title names a PDF printed from the preview.
    prn->Title = windowTitle();
    prn->Preview = true;
    prn->ShowPrintDialog = true;
    prn->PrintPageNumbers = true;
    prn->ShowTotalPages = true;
    prn->Orientation = poPortrait;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QWidget(this);
    header->setFixedHeight(40);
    auto *headerLayout = new QHBoxLayout(header);
    AdvPanel1 = new ui::LinkLabel(header);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setTextFormat(Qt::RichText);
    AdvPanel1->setText(QStringLiteral(
        "<b><font color=\"#000080\" size=\"4\">Unbilled Time and Expenses</font></b>&nbsp;&nbsp;&nbsp;&nbsp;"
        "<a href=\"print\">Print</a>&nbsp;&nbsp;<a href=\"export\">Export</a>&nbsp;&nbsp;"
        "<a href=\"viewdtl\">View Client Detail</a>&nbsp;&nbsp;<a href=\"help\">Help</a>"));
    HTMLabel1 = ui::addLinksAndClose(
        this, headerLayout, AdvPanel1, [this](const QString &anchor) { AdvPanel1AnchorClick(anchor); },
        [this](const QString &anchor) { return AdvPanel1AnchorHint(anchor); });
    layout->addWidget(header);

    auto *criteria = new QWidget(this);
    auto *row = new QHBoxLayout(criteria);
    CutoffDateEdit = new ui::DateEdit(criteria);
    CutoffDateEdit->setObjectName(QStringLiteral("CutoffDateEdit"));
    CutoffDateBtn = new QToolButton(criteria);
    CutoffDateBtn->setObjectName(QStringLiteral("CutoffDateBtn"));
    ui::makeDateButton(CutoffDateBtn);
    auto *cutoffLabel = new QLabel(QStringLiteral("Cutoff:"), criteria);
    cutoffLabel->setBuddy(CutoffDateEdit);
    TotalByComboBox = new QComboBox(criteria);
    TotalByComboBox->setObjectName(QStringLiteral("TotalByComboBox"));
    TotalByComboBox->addItems({QStringLiteral("Client"), QStringLiteral("Client / Project"),
                               QStringLiteral("Client / Project / Task")});
    // Index 1, summing by client and project, is selected first; walk reads the index as its
    // level.
    TotalByComboBox->setCurrentIndex(1);
    auto *totalLabel = new QLabel(QStringLiteral("Summarize By:"), criteria);
    totalLabel->setBuddy(TotalByComboBox);
    row->addWidget(cutoffLabel);
    row->addWidget(CutoffDateEdit);
    row->addWidget(CutoffDateBtn);
    row->addSpacing(20);
    row->addWidget(totalLabel);
    row->addWidget(TotalByComboBox);
    row->addStretch(1);
    layout->addWidget(criteria);

    DataGrid = new TCellGrid(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    const Qt::Alignment Lft = Qt::AlignLeft | Qt::AlignVCenter, R = Qt::AlignRight | Qt::AlignVCenter;
    QStringList titles{QStringLiteral("Client / Project"), QStringLiteral("Time"), QStringLiteral("Expenses"),
                       QStringLiteral("Tax"), QStringLiteral("Total to Invoice")};
    QVector<Qt::Alignment> aligns{Lft, R, R, R, R};
    // Eight untitled columns, indexes 5 to 12, follow the five titled ones; CltIdCol is handed to
    // setColumns and label() writes client ids there.
    for (int c = 5; c < 13; ++c) {
        titles << QString();
        aligns << Lft;
    }
    DataGrid->setColumns(titles, {330, 103, 101, 95, 101}, aligns, CltIdCol);
    // The amounts take their room from what is listed, as in the other
    // views (their columns widened where the grid has it, else drawn
    // smaller): room kept for the widest amount a currency's template could
    // make would leave the names a syllable a line.
    DataGrid->setWrapsText();
    layout->addWidget(DataGrid, 1);
    // Double-clicking a row opens that row's client detail.
    connect(DataGrid, &QTableView::doubleClicked, this, [this] { ViewClientDetail(); });
    ui::openRowsOnReturn(DataGrid);

    auto *footer = new QLabel(QStringLiteral("To view Client detail, click on one your Clients in the view above and "
                                             "then select \"View Client Detail\"."),
                              this);
    footer->setStyleSheet(QStringLiteral("color: blue; font-weight: bold; font-family: Arial;"));
    layout->addWidget(footer);
    DescrMemo = new ui::MemoEdit(this);
    DescrMemo->setObjectName(QStringLiteral("DescrMemo"));
    DescrMemo->setFont(QFont(QStringLiteral("Arial"), 8));
    // The memo is hidden but its fixed width sets the wrap width of printed descriptions: 321 less
    // 8 gives 313.
    DescrMemo->setFixedWidth(321);
    DescrMemo->hide();

    m_views = new TInvViewsDM(kvacct, this);
    // Watches the work tables in the company database so PrintWorksheet can tell whether they
    // changed since the grid was filled.
    m_shown.watch([this]() -> db::Database & { return m_kvacct.KVAcctDatabase.db(); }, viewtables::work());
    m_params = new TParamsDM(kvacct.KVAcctDatabase, kvacct.DateMask, this);
    // CutoffDate in ParamsMem is what Cutoff() returns; the dateChanged connection below keeps it
    // equal to the edit's date.
    m_params->ParamsMem.setValue("CutoffDate", QDate::currentDate());
    CutoffDateEdit->setEditMask(m_params->editMask(QStringLiteral("CutoffDate")));
    CutoffDateEdit->setDate(QDate::currentDate());
    connect(CutoffDateEdit, &ui::DateEdit::dateChanged, this,
            [this](QDate d) { m_params->ParamsMem.setValue("CutoffDate", d); });
    // Refreshes even when no date is picked, leaving the edit focused and selected.
    connect(CutoffDateBtn, &QToolButton::clicked, this, [this] {
        if (const std::optional<QDate> d = ui::selectADate(this))
            CutoffDateEdit->setDate(*d);
        CutoffDateEdit->setFocus();
        CutoffDateEdit->selectAll();
        RefreshWorksheet();
    });
    connect(TotalByComboBox, &QComboBox::activated, this, [this] { RefreshWorksheet(); });
    CutoffDateEdit->installEventFilter(this);
    // A typed date refreshes only when it differs from the one m_shown read at the last fill.
    connect(CutoffDateEdit, &ui::DateEdit::dateEntered, this, [this] {
        if (m_shown.differs({CutoffDateEdit->date()}))
            RefreshWorksheet();
    });
    RefreshWorksheet();
    // The lines are in their clients' currencies and the total in the local
    // one: as a worksheet made now would show them.
    connect(&kvacct, &TKVAcctDM::CurrenciesChanged, this, [this] {
        // Skipped while no company is open.
        if (m_kvacct.CompanyIsOpen())
            RefreshWorksheet();
    });
}

TInvoiceWorksheetForm::~TInvoiceWorksheetForm()
{
    // Drops the date entries registered for this form.
    ui::forgetDateEntries(this);
}

QDate TInvoiceWorksheetForm::Cutoff() const
{
    return m_params->ParamsMem.date(QStringLiteral("CutoffDate"));
}

// Sends the worksheet to out in one pass. A group closes whenever its id differs from the previous
// row's, so a client, project or task is summed as one only if its rows are adjacent in
// WorkDtlMem. prevClt starts at -1, so the first row closes nothing.
void TInvoiceWorksheetForm::walk(TWorksheetOutput &out)
{
    // 0 client, 1 client and project, 2 client, project and task.
    const int L = TotalByComboBox->currentIndex();
    const QDate cutoff = Cutoff();
    const bool localTotal = m_views->context().multiCurrency;
    int prevClt = -1, prevJob = -1, prevTask = -1;
    QString prevCltName, prevJobName, prevTaskDescr;
    // `cltLocal`: the client's items each in the local currency, for a
    // client whose line does not convert as one.
    WsSums task, job, clt, cltLocal, grand;
    // A task line is closed only while the previous row's task id is below ExpenseTaskId; higher
    // ids never close one.
    const auto afterTime = [&] { return prevTask < TInvViewsDM::ExpenseTaskId; };
    const auto taskLine = [&] {
        out.taskLine(prevClt, prevTaskDescr, task);
        task = WsSums();
    };
    const auto projectLine = [&] {
        out.projectLine(prevClt, prevJobName, job);
        job = WsSums();
    };
    // Clients may be billed in different currencies: the grand total adds
    // their lines, each in the local currency.
    const auto clientLine = [&] {
        out.clientLine(prevClt, prevCltName, clt, m_views->clientCurrencySymbol(prevClt));
        // Converts the client's sums to the local currency, given both its own figures and the
        // row-by-row converted ones; only the converted parts and total reach grand.
        const ConvertedFigures local = m_views->ClientLineInLocal(
            prevClt, {clt.time, clt.expenses, clt.tax}, {cltLocal.time, cltLocal.expenses, cltLocal.tax});
        grand.time += local.part(0);
        grand.expenses += local.part(1);
        grand.tax += local.part(2);
        grand.total += local.total();
        clt = WsSums();
        cltLocal = WsSums();
    };
    // Fields by position, found once: the work may be tens of thousands of items.
    const db::MemTable &work = m_views->WorkDtlMem;
    const auto at = [&work](const char *name) { return work.fieldIndex(QString::fromLatin1(name)); };
    const int fDate = at("LogDate"), fClt = at("CltID"), fJob = at("JobID"), fTask = at("TaskID");
    const int fCltName = at("CltName"), fJobName = at("JobName"), fTaskDescr = at("TaskDescr"), fDescr = at("Descr");
    const int fAmt = at("AmtBilled"), fTax = at("TaxAmtBilled"), fType = at("TypeRecord");
    const int fCvtAmt = at("CvtAmtBilled"), fCvtTax = at("CvtTaxAmtBilled");
    // Rows dated after the cutoff are skipped but do not end a group.
    for (const db::Row &r : work) {
        if (r.date(fDate) > cutoff)
            continue;
        const int cltId = r.id(fClt);
        const int jobId = r.id(fJob);
        const int taskId = r.id(fTask);
        // Within a client a new project closes the open task line (level 2) and the project, then
        // heads the new one at level 2; a new task alone closes only the task line.
        if (cltId == prevClt) {
            if (L >= 1 && jobId != prevJob) {
                if (L == 2 && afterTime())
                    taskLine();
                projectLine();
                if (L == 2)
                    out.projectHeading(cltId, r.text(fJobName));
            } else if (L == 2 && taskId != prevTask && afterTime()) {
                taskLine();
            }
        } else {
            // A new client closes task, project and client in that order, then heads the new one.
            // At level 1 rows A/job1, A/job2, B/job1 give project job1, project job2, client A,
            // then heading B.
            if (prevClt > 0) {
                if (L == 2 && afterTime())
                    taskLine();
                if (L >= 1)
                    projectLine();
                clientLine();
            }
            if (L >= 1)
                out.clientHeading(cltId, r.text(fCltName));
            if (L == 2)
                out.projectHeading(cltId, r.text(fJobName));
        }
        // The previous values are replaced only after the closings, which use them, and before the
        // sums, so the current row starts the new group.
        prevClt = cltId;
        prevCltName = r.text(fCltName);
        prevJob = jobId;
        prevJobName = r.text(fJobName);
        prevTask = taskId;
        prevTaskDescr = r.text(fTaskDescr);

        const Money amt = r.money(fAmt);
        const Money tax = r.money(fTax);
        const bool time = r.id(fType) == invoicecodes::RecordTimeLog;
        // A task line sums its time logs only: expense rows never reach it,
        // so a project's expenses are not carried into the next task line.
        for (WsSums *s : {&task, &job, &clt}) {
            if (s == &task && !time)
                continue;
            (time ? s->time : s->expenses) += amt;
            s->tax += tax;
            s->total += amt + tax;
        }
        // Converted amounts go only to cltLocal, read once per client by clientLine.
        const Money localAmt = r.money(fCvtAmt);
        const Money localTax = r.money(fCvtTax);
        (time ? cltLocal.time : cltLocal.expenses) += localAmt;
        cltLocal.tax += localTax;
        if (!time && L == 2)
            out.expenseLine(cltId, r.date(fDate), r.text(fDescr), amt, tax);
    }
    // With no row on or before the cutoff nothing closes and no grand line is written.
    if (prevClt > 0) {
        if (L == 2 && afterTime())
            taskLine();
        if (L >= 1)
            projectLine();
        clientLine();
        // The grand line names the local currency only in a multi-currency company.
        out.grandLine(grand, localTotal ? m_views->localCurrencySymbol() : QString());
    }
}

void TInvoiceWorksheetForm::RefreshWorksheet()
{
    // Stops signals arriving after closeEvent from refilling the grid.
    if (m_closing)
        return;
    // Records the cutoff the grid is about to show, which dateEntered and dataChanged later
    // compare against.
    m_shown.read({CutoffDateEdit->date()});
    DataGrid->beginFill(100);
    // Column 0 is titled with the chosen summary, such as "Client / Project".
    DataGrid->setColumnTitle(0, TotalByComboBox->currentText());
    m_views->BuildUnbilledWork();
    GridOutput out(DataGrid, TotalByComboBox->currentIndex());
    walk(out);
    // Keeps at least one written row: none gives endFill(2), ten gives endFill(11).
    DataGrid->endFill(std::max(DataGrid->rowsWritten(), 1) + 1);
    DataGrid->SelectRow(1);
}

void TInvoiceWorksheetForm::PrintWorksheet()
{
    ui::BusyCursor busy;
    // The printout is the worksheet as stored now, as the grid shows it.
    if (m_shown.dataChanged())
        RefreshWorksheet();
    // Print columns match the grid's, with column 6 holding total labels; the level is the combo's
    // at print time.
    TPrintHelper ph(prn);
    ph.SetPortraitPage();
    ph.SetBodyFont(QStringLiteral("Arial"), 8);
    ph.SetColumnGap(1);
    ph.SetPageHeadings(m_kvacct.CoName.toUpper(), QStringLiteral("Arial"), 12, fsBold,
                       QStringLiteral("UNBILLED TIME AND EXPENSES"), QStringLiteral("Arial"), 10, fsBold);
    // 51 characters rather than 55: the five columns then end inside the
    // right margin of a portrait page.
    ph.SetColumn(1, 1, 51, 0, TotalByComboBox->currentText());
    ph.AddColumn(2, 12, 2, QStringLiteral("Time"));
    ph.AddColumn(3, 12, 2, QStringLiteral("Expenses"));
    ph.AddColumn(4, 12, 2, QStringLiteral("Tax"));
    ph.AddColumn(5, 12, 2, QStringLiteral("Total to Invoice"));
    ph.SetColumn(6, 1, 51, 2);
    ph.SetHeadingColumns(1, 5);
    // Wraps expense descriptions in the memo's font and width less 8 pixels.
    PrintOutput out(ph, Cutoff(), DescrMemo->font(), DescrMemo->width() - 8);
    out.m_level = TotalByComboBox->currentIndex();
    walk(out);
    // Finishes the report begun through prn.
    prn->EndReport();
}

void TInvoiceWorksheetForm::ExportWorksheet()
{
    TExportGridsForm form;
    // The four figure columns, grid columns 1 to 4, are exported as amounts.
    for (int col = 1; col <= 4; ++col)
        form.AddAmountColumn(col, QString());
    // Each client's lines are in its own currency and the total to bill in
    // the local one, shown bare or in that currency's template: the export
    // strips exactly the row's template and names the row's currency.
    if (m_views->context().multiCurrency)
        form.SetRowCurrencies([this](int row) {
            // Export rows are one less than grid rows; a row with no client id, such as the grand
            // total, takes the local currency.
            const int cltId = DataGrid->CellInt(row + 1, CltIdCol);
            return cltId > 0 ? m_views->clientCurrencySymbol(cltId) : m_views->localCurrencySymbol();
        });
    form.ExecuteExport(DataGrid, QStringLiteral("Time Logs"));
}

void TInvoiceWorksheetForm::ViewClientDetail()
{
    // Rows without a client id read as 0 and open nothing.
    const int cltId = DataGrid->CellInt(DataGrid->SelectedRow(), CltIdCol);
    if (cltId <= 0)
        return;
    // Any std::exception from loading or showing the detail is dropped, leaving this window as it
    // was.
    try {
        TInvoiceWorksheetDetailForm detail(m_kvacct, this);
        detail.ShowFor(cltId, Cutoff());
    } catch (const std::exception &) {
        // Nothing to show for this row.
    }
}

void TInvoiceWorksheetForm::AdvPanel1AnchorClick(const QString &anchor)
{
    // Anchors are the hrefs of the header links built in the constructor.
    if (anchor == QLatin1String("print"))
        PrintWorksheet();
    else if (anchor == QLatin1String("export"))
        ExportWorksheet();
    else if (anchor == QLatin1String("viewdtl"))
        ViewClientDetail();
    else if (anchor == QLatin1String("help")) {
        DataGrid->setFocus();
        // Sends F1 to the focused grid; if the key cannot be sent, help is opened directly.
        if (!SendKey(vk::F1))
            ui::showHelpFor(this);
    }
}

QString TInvoiceWorksheetForm::AdvPanel1AnchorHint(const QString &anchor) const
{
    // With hints turned off every link has an empty hint.
    if (!m_kvacct.Hints)
        return QString();
    if (anchor == QLatin1String("viewdtl"))
        return QStringLiteral("\"Click\" on one of the Clients in the view below.\r\n\r\nThen, select \"View Client "
                              "Detail\".\r\n\r\nOr, just \"Double Click\" on one the Clients in the view below.");
    if (anchor == QLatin1String("help"))
        return QStringLiteral("Or, press the \"F1\" key");
    return QString();
}

bool TInvoiceWorksheetForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the cutoff edit is filtered; every other object's events pass through.
    if (watched != CutoffDateEdit)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // stepOf gives the days a key moves the date, 0 for any other key; a step is consumed
        // here.
        if (const int days = CutoffDateEdit->stepOf(k)) {
            CutoffDateEdit->setDate(CutoffDateEdit->date().addDays(days));
            if (CutoffDateEdit->hasFocus())
                SendShiftEndKeys();
            return true;
        }
        // With EnterAsTab on, Return or Enter moves focus on as Tab would.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_kvacct.EnterAsTab) {
            SendTabKey();
            return true;
        }
    }
    return false;
}

void TInvoiceWorksheetForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Refits the visible grid columns to the new width, from column 0.
    StretchVisibleGridColumns(0, DataGrid);
}

void TInvoiceWorksheetForm::closeEvent(QCloseEvent *event)
{
    // Set before the base close so no refresh runs while the form is going away.
    m_closing = true;
    QWidget::closeEvent(event);
}
