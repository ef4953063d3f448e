/*
 * Shows one client's unbilled time and expenses up to a cutoff, grouped by project, then hours and
 * expenses, with task totals when sorted by task. LoadFor fills the header, has the data module
 * build WorkDtlMem and calls RefreshDetail. walkDetail holds the breaks and sums once and drives
 * either the grid (GridOut) or the printout (PrintOut) through DetailOutput, so the two always
 * show the same groups and totals. Changing the sort re-sorts WorkDtlMem before redrawing; Export
 * writes what the grid holds; Print walks the table again into the print object set up in the
 * constructor.
 */
#include "billing/forms/InvoiceWorksheetDetailForm.h"

#include "app/KVAcctDM.h"
#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"
#include "billing/InvoiceCodes.h"
#include "billing/InvoiceDM.h"
#include "billing/forms/CellGrid.h"
#include "platform/ui/FormUtils.h"
#include "platform/report/WordWrap.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/SendKeys.h"
#include "print/PrintHelper.h"
#include "platform/print/PrintObject.h"
#include "print/forms/ExportGridsForm.h"
#include "platform/ui/LinkHeader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// A line's hours or units, with the decimals at which they times its rate
// are its amount.
QString optionalQuantity(const db::Row &r)
{
    const double v = r.real(QStringLiteral("UnitsBilled"));
    // Zero units show blank; otherwise the line's rate and amount set the decimals.
    return v == 0.0 ? QString()
                    : FormatHoursAt(v, r.real(QStringLiteral("RateBilled")), r.money(QStringLiteral("AmtBilled")));
}

// A rate with the decimals it was used with, as every rate shows.
QString optionalRate(double v)
{
    return v == 0.0 ? QString() : FormatRate(v);
}

// The amount and tax summed together at each level of totals.
struct Pair
{
    Money amt, tax;
};

// What the walk over the lines writes: the grid or the printout.
struct DetailOutput
{
    // walkDetail calls these in reading order: a project heading, a section heading, then items,
    // with totals as each group closes.
    virtual ~DetailOutput() = default;
    virtual void projectHeading(const QString &text) = 0;
    virtual void sectionHeading(const QString &text) = 0;
    virtual void item(int row) = 0;
    enum Total { TaskTotal, SectionTotal, ProjectTotal, GrandTotal };
    virtual void total(Total kind, const QString &label, const Pair &sums) = 0;
};

} // namespace

TInvoiceWorksheetDetailForm::TInvoiceWorksheetDetailForm(TKVAcctDM &kvacct, QWidget *parent)
    : QDialog(parent), m_kvacct(kvacct), m_dm(std::make_unique<TInvoiceDM>(kvacct)),
      m_prn(std::make_unique<TPrintObject>())
{
    setWindowTitle(QStringLiteral("Unbilled Time and Expenses (Detail)"));
    ui::setHelpContext(this, HelpContext);
    // The header record must exist before LoadFor writes CutoffDate into InvHdrMem.
    m_dm->NewInvoiceHeader();
    // Fills ClientsTbl, where LoadFor finds the client's name.
    m_dm->refreshClients();
    // prn points into m_prn, which the form owns; PrintOut writes through it.
    prn = m_prn.get();
    // The job's title names a PDF printed from the preview.
    prn->Title = windowTitle();
    prn->Preview = true;
    prn->ShowPrintDialog = true;
    prn->PrintPageNumbers = true;
    prn->ShowTotalPages = true;
    prn->Orientation = poLandscape;
    // Within the main window of a first start, over which it opens.
    resize(780, 560);

    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    AdvPanel1 = new ui::LinkLabel(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setText(QStringLiteral("<a href=\"print\">Print</a>&nbsp;&nbsp;<a href=\"export\">Export</a>"
                                      "&nbsp;&nbsp;<a href=\"help\">Help</a>"));
    HTMLabel1 = new ui::LinkLabel(QStringLiteral("<a href=\"close\">Close</a>"), this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    header->addWidget(AdvPanel1, 1);
    header->addWidget(HTMLabel1);
    layout->addLayout(header);
    connect(AdvPanel1, &QLabel::linkActivated, this, [this](const QString &a) {
        if (a == QLatin1String("print"))
            PrintDetail();
        else if (a == QLatin1String("export"))
            ExportDetail();
        else if (a == QLatin1String("help") && !SendKey(vk::F1))
            ui::showHelpFor(this);
    });
    connect(HTMLabel1, &QLabel::linkActivated, this, [this] { reject(); });

    auto *grid = new QGridLayout;
    CltNameEdit = new QLineEdit(this);
    CltNameEdit->setObjectName(QStringLiteral("CltNameEdit"));
    ui::makeReadOnlyBox(CltNameEdit);
    CutoffDateEdit = new QLineEdit(this);
    CutoffDateEdit->setObjectName(QStringLiteral("CutoffDateEdit"));
    CutoffDateEdit->setReadOnly(true);
    SortByComboBox = new QComboBox(this);
    SortByComboBox->setObjectName(QStringLiteral("SortByComboBox"));
    // SortByTask reads index 0 as the task sort, so this order must be kept.
    SortByComboBox->addItems({QStringLiteral("Task, Date"), QStringLiteral("Date")});
    ShowDescrCheckBox = new QCheckBox(QStringLiteral("Show Descriptions from the Time Logs"), this);
    ShowDescrCheckBox->setObjectName(QStringLiteral("ShowDescrCheckBox"));
    ShowDescrCheckBox->setChecked(true);
    grid->addWidget(new QLabel(QStringLiteral("Client:"), this), 0, 0);
    grid->addWidget(CltNameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cutoff Date:"), this), 1, 0);
    grid->addWidget(CutoffDateEdit, 1, 1);
    auto *sortLabel = new QLabel(QStringLiteral("&Sort By:"), this);
    sortLabel->setBuddy(SortByComboBox);
    grid->addWidget(sortLabel, 0, 2);
    grid->addWidget(SortByComboBox, 0, 3);
    grid->addWidget(ShowDescrCheckBox, 1, 2, 1, 2);
    layout->addLayout(grid);

    DataGrid = new TCellGrid(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    const Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter, R = Qt::AlignRight | Qt::AlignVCenter;
    QStringList titles{QStringLiteral("Project / Description"), QStringLiteral("Date"), QStringLiteral("Hours / Units"),
                       QStringLiteral("Rate"), QStringLiteral("Amount"), QStringLiteral("Tax"),
                       QStringLiteral("Amount to Bill"), QStringLiteral("Emp.")};
    QVector<Qt::Alignment> aligns{L, L, R, R, R, R, R, L};
    // Pads titles and alignments to 16 columns; columns 8 to 15 have no title and are
    // left-aligned.
    for (int c = 8; c < 16; ++c) {
        titles << QString();
        aligns << L;
    }
    DataGrid->setColumns(titles, {241, 71, 60, 72, 93, 72, 92, 33}, aligns, 8);
    FitColumnToDates(DataGrid, 1);
    // A project's name and a description wrap in their column, which
    // grows with the window, and each row is as high as its text.
    DataGrid->setWrapsText();
    KeepGridColumnsStretched(DataGrid);
    layout->addWidget(DataGrid, 1);
    // Never shown: its font and width are what PrintOut::item measures descriptions against when
    // wrapping them.
    DescrMemo = new ui::MemoEdit(this);
    DescrMemo->setObjectName(QStringLiteral("DescrMemo"));
    DescrMemo->setFont(QFont(QStringLiteral("Arial"), 8));
    DescrMemo->setFixedWidth(321);
    DescrMemo->hide();

    connect(SortByComboBox, &QComboBox::currentIndexChanged, this, [this] {
        // walkDetail breaks wherever a project, section or task changes between neighbouring rows,
        // so the rows must be re-sorted before the grid is filled again.
        m_dm->SortWorkDetail(SortByTask());
        RefreshDetail();
    });
    // Only itemText changes with this box, so no re-sort is needed.
    connect(ShowDescrCheckBox, &QCheckBox::clicked, this, [this] { RefreshDetail(); });
}

TInvoiceWorksheetDetailForm::~TInvoiceWorksheetDetailForm() = default;

bool TInvoiceWorksheetDetailForm::SortByTask() const
{
    return SortByComboBox->currentIndex() == 0;
}

void TInvoiceWorksheetDetailForm::LoadFor(int clientId, const QDate &cutoff)
{
    // Kept for ExportDetail, which looks up the client's billing currency.
    m_cltId = clientId;
    m_dm->InvHdrMem.setValue("CutoffDate", cutoff);
    CutoffDateEdit->setText(dateentry::toText(cutoff));
    const int at = m_dm->ClientsTbl.locate({QStringLiteral("ID")}, {clientId});
    // locate gives -1 for a client that is not in the table, and the name is then left blank.
    CltNameEdit->setText(at >= 0 ? m_dm->ClientsTbl.at(at).text(QStringLiteral("CltName")) : QString());
    m_dm->BuildWorkDetail(clientId, false, cutoff, SortByTask());
    RefreshDetail();
}

void TInvoiceWorksheetDetailForm::ShowFor(int clientId, const QDate &cutoff)
{
    LoadFor(clientId, cutoff);
    ui::execModal(this);
}

QString TInvoiceWorksheetDetailForm::itemText(int row) const
{
    const db::Row r = m_dm->WorkDtlMem.at(row);
    const QString task = r.text(QStringLiteral("TaskDescr"));
    // Only time logs with a task, sorted by task, show the task, with the description on the next
    // line while the box is ticked; expenses and the date sort always show the description.
    if (SortByTask() && r.id(QStringLiteral("TypeRecord")) == invoicecodes::RecordTimeLog && !task.isEmpty())
        return ShowDescrCheckBox->isChecked() ? task + QStringLiteral("\r\n") + r.text(QStringLiteral("Descr")) : task;
    return r.text(QStringLiteral("Descr"));
}

namespace {

// The breaks and sums shared by the grid and the printout.
void walkDetail(const db::MemTable &work, bool byTask, DetailOutput &out)
{
    // Seeded with -1 so the first row opens a project; the i > 0 test below keeps totals from
    // being written before any row.
    int prevFlag = -1, prevJob = -1, prevSection = -1;
    QString prevJobName, prevTask;
    Pair task, section, project, grand;
    const auto taskTotal = [&] {
        // A task total is written only when the group just closed was hours; after expenses the
        // task sums are cleared without output.
        if (prevSection == 1)
            out.total(DetailOutput::TaskTotal, QStringLiteral("Total ") + prevTask + QStringLiteral(": "), task);
        task = Pair();
    };
    const auto sectionTotal = [&] {
        out.total(DetailOutput::SectionTotal,
                  prevSection == 1 ? QStringLiteral("Total for Hours: ") : QStringLiteral("Total for Expenses: "),
                  section);
        section = Pair();
    };
    const auto projectTotal = [&] {
        out.total(DetailOutput::ProjectTotal,
                  prevJob <= 0 ? QStringLiteral("Total for \"No Project Assigned\": ")
                               : QStringLiteral("Total for ") + prevJobName + QStringLiteral(": "),
                  project);
        project = Pair();
    };
    for (int i = 0; i < work.count(); ++i) {
        const db::Row r = work.at(i);
        const int flag = r.id(QStringLiteral("JobNoJobFlag"));
        const int job = r.id(QStringLiteral("SortJobNo"));
        // Time logs form section 1; every other record type goes to section 2, expenses.
        const int sectionOf = r.id(QStringLiteral("TypeRecord")) == invoicecodes::RecordTimeLog ? 1 : 2;
        const QString taskDescr = r.text(QStringLiteral("TaskDescr"));
        const QString sectionHeading = sectionOf == 1 ? QStringLiteral("    Hours:") : QStringLiteral("    Expenses:");
        // Example sorted by task: project 5 with hours tasks A and B, then an expense, then
        // project 7 with one hour gives project 5's heading, Hours heading, item, total A, item,
        // total B, Hours total, Expenses heading, item, Expenses total, project 5 total, then
        // project 7's heading, Hours heading, item, task total, Hours total, project total, and
        // last the total to bill.
        if (flag == prevFlag && job == prevJob) {
            if (sectionOf == prevSection) {
                if (byTask && taskDescr != prevTask)
                    taskTotal();
            } else {
                if (byTask)
                    taskTotal();
                sectionTotal();
                out.sectionHeading(sectionHeading);
            }
        } else {
            if (i > 0) {
                if (byTask)
                    taskTotal();
                sectionTotal();
                projectTotal();
            }
            out.projectHeading(flag == 0 ? QStringLiteral("No Project Assigned")
                                         : QStringLiteral("Project: ") + r.text(QStringLiteral("JobName")));
            out.sectionHeading(sectionHeading);
        }
        // Updated after the breaks, so each total's label names the group it closes.
        prevFlag = flag;
        prevJob = job;
        prevJobName = r.text(QStringLiteral("JobName"));
        prevSection = sectionOf;
        prevTask = taskDescr;
        // The item is written before its sums are added, but every total comes later and so
        // includes it.
        out.item(i);
        const Money amt = r.money(QStringLiteral("AmtBilled"));
        const Money tax = r.money(QStringLiteral("TaxAmtBilled"));
        // Each row adds to all four levels; each lambda clears only its own level when it writes.
        for (Pair *p : {&task, &section, &project, &grand}) {
            p->amt += amt;
            p->tax += tax;
        }
    }
    // An empty table writes no totals, not even the total to bill.
    if (work.count() > 0) {
        if (byTask)
            taskTotal();
        sectionTotal();
        projectTotal();
        out.total(DetailOutput::GrandTotal, QStringLiteral("Total to Bill: "), grand);
    }
}

} // namespace

void TInvoiceWorksheetDetailForm::RefreshDetail()
{
    struct GridOut : DetailOutput
    {
        TInvoiceWorksheetDetailForm *f;
        bool byTask;
        void projectHeading(const QString &text) override
        {
            f->DataGrid->setCell(f->DataGrid->nextRow(), 0, text, TCellGrid::Bold);
        }
        void sectionHeading(const QString &text) override
        {
            f->DataGrid->setCell(f->DataGrid->nextRow(), 0, text, TCellGrid::Bold);
        }
        void item(int i) override
        {
            const db::Row r = f->m_dm->WorkDtlMem.at(i);
            TCellGrid *g = f->DataGrid;
            const int row = g->nextRow();
            const Money amt = r.money(QStringLiteral("AmtBilled"));
            const Money tax = r.money(QStringLiteral("TaxAmtBilled"));
            // The text cells show formatted figures; setNumber below adds the stored values beside
            // them.
            g->setCell(row, 0, f->itemText(i));
            g->setCell(row, 1, dateentry::toText(r.date(QStringLiteral("LogDate"))));
            g->setCell(row, 2, optionalQuantity(r));
            g->setCell(row, 3, optionalRate(r.real(QStringLiteral("RateBilled"))));
            // An export writes the numbers as stored, all their decimals.
            g->setNumber(row, 2, r.real(QStringLiteral("UnitsBilled")));
            g->setNumber(row, 3, r.real(QStringLiteral("RateBilled")));
            g->setCell(row, 4, FormatAmount(amt));
            // The amount is always shown, the tax only when not zero; Amount to Bill is their sum.
            if (!tax.isZero())
                g->setCell(row, 5, FormatAmount(tax));
            g->setCell(row, 6, FormatAmount(amt + tax));
            g->setCell(row, 7, r.text(QStringLiteral("Initials")));
        }
        void total(Total kind, const QString &label, const Pair &s) override
        {
            TCellGrid *g = f->DataGrid;
            const int row = g->nextRow();
            g->setCell(row, 0, label, TCellGrid::RightBold);
            g->setCell(row, 4, FormatAmount(s.amt), TCellGrid::RightBold);
            if (!s.tax.isZero())
                g->setCell(row, 5, FormatAmount(s.tax), TCellGrid::RightBold);
            g->setCell(row, 6, FormatAmount(s.amt + s.tax), TCellGrid::RightBold);
            // A blank row follows each project total, and each section total only when sorted by
            // task.
            if ((kind == SectionTotal && byTask) || kind == ProjectTotal)
                g->nextRow();
        }
    } out;
    out.f = this;
    out.byTask = SortByTask();
    DataGrid->beginFill(1000);
    walkDetail(m_dm->WorkDtlMem, SortByTask(), out);
    DataGrid->endFill(DataGrid->rowsWritten() > 1 ? DataGrid->rowsWritten() + 1 : -1);
}

void TInvoiceWorksheetDetailForm::PrintDetail()
{
    ui::BusyCursor busy;
    TPrintHelper ph(prn);
    ph.SetLandscapePage();
    ph.SetBodyFont(QStringLiteral("Arial"), 8);
    ph.SetColumnGap(1);
    ph.SetPageHeadings(m_kvacct.CoName.toUpper(), QStringLiteral("Arial"), 12, fsBold,
                       QStringLiteral("UNBILLED TIME AND EXPENSES (DETAIL)"), QStringLiteral("Arial"), 10, fsBold);
    ph.SetColumn(1, 1, 55, 0, QStringLiteral("Project / Description"));
    ph.AddColumn(2, 10, 0, QStringLiteral("Date"));
    ph.AddColumn(3, 10, 2, QStringLiteral("Hours /"), QStringLiteral("Units"));
    ph.AddColumn(4, 10, 2, QStringLiteral("Rate"));
    ph.AddColumn(5, 12, 2, QStringLiteral("Amount"));
    ph.AddColumn(6, 10, 2, QStringLiteral("Tax"));
    ph.AddColumn(7, 12, 2, QStringLiteral("Amount"), QStringLiteral("to Bill"));
    ph.AddColumn(8, 10, 0, QStringLiteral("Employee"), QStringLiteral("Initials"));
    ph.SetHeadingColumns(1, 8);

    struct PrintOut : DetailOutput
    {
        TInvoiceWorksheetDetailForm *f;
        TPrintHelper *ph;
        bool byTask;
        // False until the first room() call, which writes the first page's heading without
        // starting a new page.
        bool started = false;
        void bold(const std::function<void()> &write)
        {
            f->prn->SaveCurrentFont();
            f->prn->SetFont(QStringLiteral("Arial"), 8, fsBold);
            write();
            f->prn->RestoreCurrentFont();
        }
        void room(int lines)
        {
            // Later calls start a new page only when the block does not fit; each new page repeats
            // the client and cutoff line and the column headings.
            if (started && !ph->NeedNewPageForBlock(lines))
                return;
            if (started)
                f->prn->NewPage();
            started = true;
            for (int i = 0; i < 3; ++i)
                f->prn->NextLine();
            bold([&] {
                ph->WriteColumn(1, QStringLiteral("Client: ") + f->CltNameEdit->text() + QStringLiteral("   Cutoff: ") +
                                       f->CutoffDateEdit->text());
            });
            f->prn->NextLine();
            f->prn->NextLine();
            ph->PrintColumnHeadings();
            ph->LineUnderEachColumn(1, 8, 1);
            f->prn->NextLine();
            f->prn->NextLine();
        }
        // A bold text in the first column, on as many lines as it takes;
        // the current line is its last.
        void boldLines(const QString &text)
        {
            bold([&] {
                const QStringList lines = ph->FitToColumn(1, text);
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    if (i > 0)
                        f->prn->NextLine();
                    ph->WriteColumn(1, lines.at(i));
                }
            });
        }
        void projectHeading(const QString &text) override
        {
            // Asks for six lines, so a heading goes to a new page unless some lines after it fit
            // too.
            room(6);
            boldLines(text);
            f->prn->NextLine();
        }
        void sectionHeading(const QString &text) override
        {
            room(6);
            boldLines(text);
            f->prn->NextLine();
        }
        void item(int i) override
        {
            const db::Row r = f->m_dm->WorkDtlMem.at(i);
            const QFontMetricsF metrics(f->DescrMemo->font());
            // Wrapped to the hidden memo's width less 8, measured in its font, so the printout
            // breaks lines the same way whatever the grid's width.
            const QStringList lines = WrapText(f->itemText(i), f->DescrMemo->width() - 8,
                                               [&](const QString &t) { return metrics.horizontalAdvance(t); });
            // Room for every wrapped line plus four, so a short item is not split across pages.
            room(int(lines.size()) + 4);
            const Money amt = r.money(QStringLiteral("AmtBilled"));
            const Money tax = r.money(QStringLiteral("TaxAmtBilled"));
            // The first line sits beside the figures; further lines follow on their own lines,
            // indented by five spaces.
            ph->WriteColumn(1, lines.value(0));
            // Lines without a date leave the Date column empty.
            if (r.date(QStringLiteral("LogDate")).isValid())
                ph->WriteColumn(2, dateentry::toText(r.date(QStringLiteral("LogDate"))));
            ph->WriteFigure(3, optionalQuantity(r));
            ph->WriteFigure(4, optionalRate(r.real(QStringLiteral("RateBilled"))));
            ph->WriteAmount(5, amt);
            if (!tax.isZero())
                ph->WriteAmount(6, tax);
            ph->WriteAmount(7, amt + tax);
            ph->WriteColumn(8, r.text(QStringLiteral("Initials")));
            f->prn->NextLine();
            for (int l = 1; l < lines.size(); ++l) {
                room(1); // a description taller than the page goes on over the next
                ph->WriteColumn(1, QStringLiteral("     ") + lines.at(l));
                f->prn->NextLine();
            }
        }
        void total(Total kind, const QString &label, const Pair &s) override
        {
            // A rule over the Amount, Tax and Amount to Bill columns sits above each total.
            ph->LineAcrossColumns(5, 7, 1);
            f->prn->NextHalfLine();
            boldLines(label);
            bold([&] {
                ph->WriteAmount(5, s.amt);
                if (!s.tax.isZero())
                    ph->WriteAmount(6, s.tax);
                ph->WriteAmount(7, s.amt + s.tax);
            });
            // Task and project totals are followed by two line feeds, section totals by two when
            // sorted by task and one otherwise, and the total to bill by one.
            const int feeds = kind == TaskTotal || kind == ProjectTotal ? 2
                              : kind == SectionTotal                    ? (byTask ? 2 : 1)
                                                                        : 1;
            for (int i = 0; i < feeds; ++i)
                f->prn->NextLine();
        }
    } out;
    out.f = this;
    out.ph = &ph;
    out.byTask = SortByTask();
    walkDetail(m_dm->WorkDtlMem, SortByTask(), out);
    // Preview and the print dialog were turned on in the constructor.
    prn->EndReport();
}

void TInvoiceWorksheetDetailForm::ExportDetail()
{
    TExportGridsForm form;
    // Columns 2 and 3 carry the stored numbers set with setNumber.
    form.AddNumericColumn(2);
    form.AddNumericColumn(3);
    // Every amount, totals included, is in the client's currency, which the
    // grid leaves unsaid (a company of one currency has nothing to say).
    const BillingCurrency *currency = m_dm->ClientBillingCurrency(m_cltId);
    for (int col = 4; col <= 6; ++col)
        form.AddAmountColumn(col, currency ? currency->shownTemplate() : QString(), TExportDM::CurrencyNaming::Always);
    form.ExecuteExport(DataGrid, QStringLiteral("Time Logs"));
}

void TInvoiceWorksheetDetailForm::keyPressEvent(QKeyEvent *event)
{
    // With EnterAsTab set, Enter moves to the next field instead of reaching QDialog, which would
    // treat it as accepting the dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_kvacct.EnterAsTab) {
        SendTabKey();
        return;
    }
    QDialog::keyPressEvent(event);
}
