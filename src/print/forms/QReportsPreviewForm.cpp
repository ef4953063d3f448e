/*
 * Builds and drives the preview dialog of a banded report: a tool bar of paging, zoom, Print and
 * Exit controls over a scroll area whose label holds one rendered page. PageAvailable takes the
 * page count as the report reports it. The first notice after FormShow resets the view to page 1
 * at 100 % and renders it; later notices only refresh the caption and the page box. Each paging or
 * zoom click changes m_page or m_zoom, and showPage then asks the print object for a fresh image
 * at that scale. Print goes through PrintReport on a printer made once per window, and the shared
 * layout pump's PrintingChanged signal keeps Print disabled while any report prints.
 */
#include "print/forms/QReportsPreviewForm.h"

#include "platform/print/PrintObject.h"
#include "print/forms/PrintReport.h"
#include "print/forms/ReportLayoutPump.h"
#include "platform/ui/HelpWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Zooming up stops here: a page this large is already 20 megapixels.
constexpr int MaxZoom = 500;

// Makes a tool button with its object name, caption and tooltip; the parent widget owns it and
// deletes it with itself.
QToolButton *previewButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}
} // namespace

// The constructor is private, so this is the way to make the window; a non-null owner deletes it
// as its Qt parent.
TQReportsPreviewForm *TQReportsPreviewForm::CreatePreview(QWidget *owner, TPrintObject *reportPrinter)
{
    return new TQReportsPreviewForm(owner, reportPrinter);
}

TQReportsPreviewForm::TQReportsPreviewForm(QWidget *owner, TPrintObject *reportPrinter)
    : QDialog(owner), m_prn(reportPrinter)
{
    setObjectName(QStringLiteral("QReportsPreviewForm"));
    setWindowTitle(QStringLiteral("Print Preview"));
    ui::setHelpContext(this, PreviewHelpContext);
    // A null print object or an empty title keeps the fixed caption until PageAvailable writes the
    // page count into it.
    if (m_prn && !m_prn->Title.isEmpty())
        setWindowTitle(m_prn->Title);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(top);
    bar->setContentsMargins(4, 4, 4, 4);
    PrintBtn = previewButton(top, "PrintBtn", QStringLiteral("Print"), QStringLiteral("Print"));
    FirstPageBtn = previewButton(top, "FirstPageBtn", QStringLiteral("|<"), QStringLiteral("First Page"));
    PreviousPageBtn = previewButton(top, "PreviousPageBtn", QStringLiteral("<"), QStringLiteral("Previous Page"));
    PageNoEdit = new QLineEdit(top);
    PageNoEdit->setObjectName(QStringLiteral("PageNoEdit"));
    PageNoEdit->setReadOnly(true);
    // This is only the starting width: UpdatePageLabel widens the box to fit the longest page text
    // and never narrows it.
    PageNoEdit->setFixedWidth(110);
    NextPageBtn = previewButton(top, "NextPageBtn", QStringLiteral(">"), QStringLiteral("Next Page"));
    LastPageLast = previewButton(top, "LastPageLast", QStringLiteral(">|"), QStringLiteral("Last Page"));
    auto *zoomLabel = new QLabel(QStringLiteral("Zoom:"), top);
    zoomLabel->setObjectName(QStringLiteral("Label1"));
    ZoomEdit = new QLineEdit(top);
    ZoomEdit->setObjectName(QStringLiteral("ZoomEdit"));
    ZoomEdit->setReadOnly(true);
    ZoomEdit->setFixedWidth(56);
    // A plain widget that stacks the up and down arrow buttons with no gap between them.
    ZoomBtn = new QWidget(top);
    ZoomBtn->setObjectName(QStringLiteral("ZoomBtn"));
    auto *updown = new QVBoxLayout(ZoomBtn);
    updown->setContentsMargins(0, 0, 0, 0);
    updown->setSpacing(0);
    auto *up = new QToolButton(ZoomBtn);
    up->setObjectName(QStringLiteral("ZoomUp"));
    up->setArrowType(Qt::UpArrow);
    auto *down = new QToolButton(ZoomBtn);
    down->setObjectName(QStringLiteral("ZoomDown"));
    down->setArrowType(Qt::DownArrow);
    updown->addWidget(up);
    updown->addWidget(down);
    ExitBtn = new QPushButton(QStringLiteral("&Exit"), top);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    // Not auto-default, so Exit does not become the default button when it has focus.
    ExitBtn->setAutoDefault(false);
    for (QWidget *w : std::initializer_list<QWidget *>{PrintBtn, FirstPageBtn, PreviousPageBtn, PageNoEdit, NextPageBtn,
                                                      LastPageLast, zoomLabel, ZoomEdit, ZoomBtn, ExitBtn})
        bar->addWidget(w);
    bar->addStretch();

    QRPreview = new QScrollArea(this);
    QRPreview->setObjectName(QStringLiteral("QRPreview"));
    QRPreview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QRPreview->setBackgroundRole(QPalette::Dark);
    m_pageLabel = new QLabel;
    // The scroll area takes ownership of the parentless label.
    QRPreview->setWidget(m_pageLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(QRPreview, 1);

    connect(PrintBtn, &QToolButton::clicked, this, &TQReportsPreviewForm::PrintBtnClick);
    connect(FirstPageBtn, &QToolButton::clicked, this, &TQReportsPreviewForm::FirstPageBtnClick);
    connect(PreviousPageBtn, &QToolButton::clicked, this, &TQReportsPreviewForm::PreviousPageBtnClick);
    connect(NextPageBtn, &QToolButton::clicked, this, &TQReportsPreviewForm::NextPageBtnClick);
    connect(LastPageLast, &QToolButton::clicked, this, &TQReportsPreviewForm::LastPageLastClick);
    connect(up, &QToolButton::clicked, this, &TQReportsPreviewForm::ZoomUpClick);
    connect(down, &QToolButton::clicked, this, &TQReportsPreviewForm::ZoomDownClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TQReportsPreviewForm::ExitBtnClick);

    // Print stays off until the first PageAvailable shows a page. After that, the lambda turns it
    // on only when no report is printing and this window's pages are shown.
    PrintBtn->setEnabled(false);
    // One report prints at a time.
    connect(&TReportLayoutPump::Shared(), &TReportLayoutPump::PrintingChanged, this,
            [this](bool printing) { PrintBtn->setEnabled(!printing && m_printable); });
    // Centres the window on the primary screen, 48 pixels in from each edge and at least 200×200.
    // On a 1920×1080 screen at the origin it is 1824×984 at (48,48).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        const QSize size(std::max(200, s.width() - 96), std::max(200, s.height() - 96));
        setGeometry(QRect(s.center() - QPoint(size.width() / 2, size.height() / 2), size));
    }
}

TQReportsPreviewForm::~TQReportsPreviewForm() = default;

void TQReportsPreviewForm::FormShow()
{
    m_firstPage = true;
}

// Treats the report as fully laid out: it resets the view, posts the full page count as Finished,
// then blocks in exec until the window closes.
void TQReportsPreviewForm::ShowModalPreview()
{
    FormShow();
    PageAvailable(m_prn ? m_prn->PageCount() : 0, Status::Finished);
    exec();
}

void TQReportsPreviewForm::PageAvailable(int pages, Status status)
{
    m_pages = pages;
    if (m_firstPage) {
        m_zoom = 100;
        m_page = 1;
        m_printable = true;
        // Print is enabled only if no report is printing at this moment; the constructor's
        // connection keeps it in step afterwards.
        PrintBtn->setEnabled(!TReportLayoutPump::Shared().Printing());
        PrintBtn->show();
        showPage();
        UpdatePageLabel();
        UpdateZoomLabel();
        m_firstPage = false;
    }
    const QString title = m_prn ? m_prn->Title : QString();
    // Example: title "SALES" with 3 pages while Busy reads "SALES - 3 pages BUSY"; a single page
    // reads "- 1 page".
    QString caption = pages == 1 ? title + QStringLiteral(" - 1 page")
                                 : title + QStringLiteral(" - ") + QString::number(pages) + QStringLiteral(" pages");
    switch (status) {
    case Status::Ready:
        caption += QStringLiteral(" READY");
        break;
    case Status::Busy:
        caption += QStringLiteral(" BUSY");
        break;
    case Status::Finished:
        caption += QStringLiteral(" FINISHED");
        break;
    }
    setWindowTitle(caption);
    UpdatePageLabel();
}

// Runs after every page move and every page notice, because the count can grow while a layout
// runs.
void TQReportsPreviewForm::UpdatePageLabel()
{
    // The widest it will read: the last page of as many pages.
    FitPageBox(PageNoEdit, QStringLiteral("Page %1 of %1").arg(m_pages));
    PageNoEdit->setText(QStringLiteral("Page %1 of %2").arg(m_page).arg(m_pages));
}

void TQReportsPreviewForm::UpdateZoomLabel()
{
    ZoomEdit->setText(QString::number(m_zoom) + QLatin1Char('%'));
}

void TQReportsPreviewForm::showPage()
{
    // With no print object, or with a page outside 1..m_pages, the label keeps the image it had.
    // With zero pages, that means no image at all.
    if (!m_prn || m_page < 1 || m_page > m_pages)
        return;
    // The zoom is passed as a scale, so 130 % asks for 1.3. The label takes the image's size so
    // the scroll area can scroll over the whole page.
    m_image = m_prn->RenderPage(m_page, m_zoom / 100.0);
    m_pageLabel->setPixmap(QPixmap::fromImage(m_image));
    m_pageLabel->resize(m_image.size());
}

void TQReportsPreviewForm::FirstPageBtnClick()
{
    // Pending events are handled before the page is rendered again.
    QCoreApplication::processEvents();
    m_page = 1;
    showPage();
    UpdatePageLabel();
}

void TQReportsPreviewForm::PreviousPageBtnClick()
{
    QCoreApplication::processEvents();
    // On page 1 nothing moves, but the label is refreshed either way.
    if (m_page > 1) {
        --m_page;
        showPage();
    }
    UpdatePageLabel();
}

void TQReportsPreviewForm::NextPageBtnClick()
{
    QCoreApplication::processEvents();
    if (m_page < m_pages) {
        ++m_page;
        showPage();
    }
    UpdatePageLabel();
}

void TQReportsPreviewForm::LastPageLastClick()
{
    QCoreApplication::processEvents();
    // With no pages m_page becomes 1, and showPage then leaves the image as it is.
    m_page = std::max(m_pages, 1);
    showPage();
    UpdatePageLabel();
}

void TQReportsPreviewForm::ZoomUpClick()
{
    QCoreApplication::processEvents();
    // The zoom starts at 100 and moves in steps of 10, so the cap is reached exactly at 500.
    m_zoom = std::min(m_zoom + 10, MaxZoom);
    showPage();
    UpdateZoomLabel();
}

void TQReportsPreviewForm::ZoomDownClick()
{
    QCoreApplication::processEvents();
    // The zoom never drops below 10; a click at 10 leaves it there but still renders the page.
    if (m_zoom > 10)
        m_zoom -= 10;
    showPage();
    UpdateZoomLabel();
}

QPrinter &TQReportsPreviewForm::Printer()
{
    // Requires a non-null m_prn. The printer is made on first use and kept for the window's life,
    // so a paper or orientation chosen in the dialog carries over to the next Print here.
    if (!m_printer)
        m_printer = MakeReportPrinter(*m_prn);
    return *m_printer;
}

void TQReportsPreviewForm::PrintBtnClick()
{
    // A missing print object, or one that is not Active, prints nothing.
    if (!m_prn || !m_prn->Active())
        return;
    // The printer set-up dialog comes first; Cancel prints nothing.
    const bool withDialog = m_prn->ShowPrintDialog;
    // The flag is forced on only for this call and restored afterwards, so the report's own
    // setting holds for prints started elsewhere.
    m_prn->ShowPrintDialog = true;
    PrintReport(*m_prn, Printer(), this);
    m_prn->ShowPrintDialog = withDialog;
}

void TQReportsPreviewForm::ExitBtnClick()
{
    close();
}
