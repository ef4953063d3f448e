/*
 * Prints a project's notes as a report. PrintLines wraps the text to the memo's width and font.
 * PrintJobNotes looks up the project and its client in its own TSetupDM, sets up the form's
 * TPrintObject through a TPrintHelper, and writes each line into one column. It starts a page with
 * the client and project heading whenever the helper reports the column is full. The hidden
 * FontLbl supplies the font family for every report font.
 */
#include "setup/forms/PrintJobCommentsForm.h"

#include "platform/print/PrintObject.h"
#include "platform/print/ReportCompany.h"
#include "platform/report/WordWrap.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Messages.h"
#include "print/PrintHelper.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>

#include <algorithm>

namespace {
// The notes memo: 549 pixels wide, 8-point Arial.
constexpr double MemoWidthPx = 549;
} // namespace

TPrintJobCommentsForm::TPrintJobCommentsForm(const SetupContext &context, QWidget *parent)
    : QWidget(parent), prn(std::make_unique<TPrintObject>()), m_setup(std::make_unique<TSetupDM>(context))
{
    setObjectName(QStringLiteral("PrintJobCommentsForm"));
    FontLbl = new QLabel(this);
    FontLbl->setObjectName(QStringLiteral("FontLbl"));
    FontLbl->setFont(QFont(QStringLiteral("Arial"), 10));
    FontLbl->hide();
}

TPrintJobCommentsForm::~TPrintJobCommentsForm() = default;

QStringList TPrintJobCommentsForm::PrintLines(const QString &notes)
{
    // A 1×1 image set to the print object's screen resolution (inches to meters by 0.0254) makes
    // the font metrics measure at that resolution.
    QImage measuring(1, 1, QImage::Format_RGB32);
    measuring.setDotsPerMeterX(qRound(TPrintObject::ScreenDpi / 0.0254));
    measuring.setDotsPerMeterY(qRound(TPrintObject::ScreenDpi / 0.0254));
    const QFontMetricsF fm(QFont(QStringLiteral("Arial"), 8), &measuring);
    QString text = notes;
    // Windows line ends become a single newline each before wrapping.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return WrapText(text, MemoWidthPx, [&fm](const QString &s) { return fm.horizontalAdvance(s); });
}

void TPrintJobCommentsForm::PrintJobNotes(qint64 jobId, const QString &jobName, const QString &notes)
{
    // A key of 0 or less is not looked up and is reported as not found.
    const std::optional<Record> job = jobId > 0 ? m_setup->JobsTbl.row(jobId) : std::nullopt;
    if (!job) {
        ui::Messages::error(QStringLiteral("Could not find \"") + jobName + QStringLiteral(" to print."));
        return;
    }
    const std::optional<Record> client = m_setup->ClientsTbl.row(job->integer(QStringLiteral("CltID")));
    // A project whose client row is missing prints with an empty client name.
    const QString cltName = client ? client->text(QStringLiteral("CltName")) : QString();
    const QStringList lines = PrintLines(notes);
    const QString arial = FontLbl->font().family();

    ui::BusyCursor busy;
    prn->Title.clear();
    prn->Preview = true;
    prn->ShowPrintDialog = true;
    prn->ShowTotalPages = true;
    prn->PrintPageNumbers = true;
    prn->AutomaticPaging = false;
    prn->PaperSize = Letter;
    prn->Orientation = poPortrait;
    auto helper = std::make_unique<TPrintHelper>(prn.get());
    helper->SetPortraitPage();
    helper->SetBodyFont(arial, 10);
    helper->SetColumnGap(1.0);
    helper->SetPageHeadings(ReportCompanyName(), arial, 12, fsBold, QStringLiteral("PROJECT COMMENTS"), arial, 10,
                            fsBold);
    // 95 characters wide, or as many as the page holds from where it starts.
    const double room = (8.25 - helper->LeftMargin()) / prn->GetTextWidth(QStringLiteral("X")) - 7;
    helper->SetColumn(1, 7, std::min(95.0, room), 0);
    helper->SetHeadingColumns(1, 1);

    bool firstPage = true;
    auto pageTop = [&] {
        // Every call after the first starts a new page.
        if (!firstPage)
            prn->NewPage();
        firstPage = false;
        // Six blank lines go above the heading.
        for (int i = 0; i < 6; ++i)
            prn->NextLine();
        // The bold heading font is saved and restored around the names, so body lines keep the
        // body font.
        prn->SaveCurrentFont();
        prn->SetFont(arial, 10, fsBold);
        // Names as long as they come, on as many lines as they take.
        for (const QString &text : {QStringLiteral("Client: ") + cltName,
                                    QStringLiteral("Project: ") + job->text(QStringLiteral("JobName"))}) {
            for (const QString &line : helper->FitToColumn(1, text)) {
                helper->WriteColumn(1, line);
                prn->NextLine();
            }
            prn->NextLine();
        }
        prn->RestoreCurrentFont();
        helper->LineUnderEachColumn(1, 1, 2);
        prn->NextLine();
        prn->NextLine();
    };
    for (int i = 0; i < lines.size(); ++i) {
        // A page holds as many lines as fit; the rest go on the next one.
        if (i == 0 || helper->NeedNewPage(1))
            pageTop();
        helper->WriteColumn(1, lines.at(i));
        prn->NextLine();
    }
    // Empty notes still print one page with the heading.
    if (lines.isEmpty())
        pageTop();
    busy.restore();
    prn->EndReport();
    // The helper was given prn's raw pointer, so it is freed here after EndReport while prn stays
    // with the form.
    helper.reset();
}
