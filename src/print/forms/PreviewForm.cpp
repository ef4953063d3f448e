/*
 * Builds and drives the print engine's preview dialog: a toolbar of page and zoom controls above a
 * scroll area whose canvas holds a label showing one rendered page. FormShow picks the start zoom
 * item and page 1, then ApplyZoom sets the print object's zoom and ShowPage renders m_currentPage
 * into m_image and the label, after which AdjustScrollBox places the label. Each of the four page
 * buttons writes a number into the read-only page box and calls PageNumberCheck, which clamps it
 * to the page count and redraws. An event filter on the whole application turns function keys into
 * button clicks and re-places the page when the viewport resizes. Printing sets the zoom to 1.0
 * for the print and restores it afterwards.
 */
#include "print/forms/PreviewForm.h"

#include "platform/core/Errors.h"
#include "platform/print/PrintObject.h"
#include "platform/print/PrintSink.h"
#include "print/forms/PrintReport.h"
#include "print/forms/ReportLayoutPump.h"
#include "platform/ui/HelpWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    // The buttons never take the focus, so a click leaves the focus where it was.
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

TPreviewForm::TPreviewForm(TPrintObject *printer, QWidget *parent) : QDialog(parent), m_prn(printer)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Preview"));
    ui::setHelpContext(this, PreviewHelpContext);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(top);
    bar->setContentsMargins(4, 4, 4, 4);
    PrintBtn = toolButton(top, "PrintBtn", QStringLiteral("Print"), QStringLiteral("Print (F9)"));
    FirstPage = toolButton(top, "FirstPage", QStringLiteral("|<"), QStringLiteral("First page (F2)"));
    PrevPage = toolButton(top, "PrevPage", QStringLiteral("<"), QStringLiteral("Previous Page (F3)"));
    PgNumb = new QLineEdit(top);
    PgNumb->setObjectName(QStringLiteral("PgNumb"));
    // The user cannot type a page; only the buttons and keys change it, and PageNumberCheck still
    // copes with empty or non-numeric text.
    PgNumb->setReadOnly(true);
    PgNumb->setFixedWidth(48);
    PgNumb->setAlignment(Qt::AlignCenter);
    PgNumb->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    // The hint names F3 although the key is F4.
    NextPage = toolButton(top, "NextPage", QStringLiteral(">"), QStringLiteral("Next Page (F3)"));
    LastPage = toolButton(top, "LastPage", QStringLiteral(">|"), QStringLiteral("Last page (F5)"));
    auto *zoomLabel = new QLabel(QStringLiteral("Zoom:"), top);
    zoomLabel->setObjectName(QStringLiteral("Label1"));
    ZoomFactor = new QComboBox(top);
    ZoomFactor->setObjectName(QStringLiteral("ZoomFactor"));
    ZoomFactor->addItems({QStringLiteral("60 %"), QStringLiteral("70 %"), QStringLiteral("80 %"), QStringLiteral("90 %"),
                          QStringLiteral("100 %"), QStringLiteral("110 %"), QStringLiteral("120 %")});
    ExitBtn = new QPushButton(QStringLiteral("&Exit"), top);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    ExitBtn->setToolTip(QStringLiteral("Exit (F12)"));
    ExitBtn->setAutoDefault(false);
    for (QWidget *w : std::initializer_list<QWidget *>{PrintBtn, FirstPage, PrevPage, PgNumb, NextPage, LastPage,
                                                      zoomLabel, ZoomFactor, ExitBtn})
        bar->addWidget(w);
    bar->addStretch();

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The canvas keeps the size AdjustScrollBox gives it, so the scroll bars follow the page image
    // rather than the viewport.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    m_canvas = new QWidget;
    DisplayPage = new QLabel(m_canvas);
    DisplayPage->setObjectName(QStringLiteral("DisplayPage"));
    // A size until the first ShowPage resizes the label to the rendered image.
    DisplayPage->setGeometry(10, 10, 1500, 1500);
    ScrollBox1->setWidget(m_canvas);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(ScrollBox1, 1);

    connect(PrintBtn, &QToolButton::clicked, this, &TPreviewForm::PrintBtnClick);
    connect(FirstPage, &QToolButton::clicked, this, &TPreviewForm::FirstPageClick);
    connect(PrevPage, &QToolButton::clicked, this, &TPreviewForm::PrevPageClick);
    connect(NextPage, &QToolButton::clicked, this, &TPreviewForm::NextPageClick);
    connect(LastPage, &QToolButton::clicked, this, &TPreviewForm::LastPageClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TPreviewForm::ExitBtnClick);
    // A new zoom item re-renders the page; FormShow blocks this signal while it sets the start
    // item, so its own ApplyZoom call draws the page once.
    connect(ZoomFactor, &QComboBox::currentIndexChanged, this, [this] { ApplyZoom(); });

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // The window fills the primary screen less 20 pixels of width and 72 of height, never
        // below 200 by 200: a 1920 by 1080 screen gives 1900 by 1008.
        setGeometry(10, 10, std::max(200, s.width() - 20), std::max(200, s.height() - 72));
    }
    // One report prints at a time.
    connect(&TReportLayoutPump::Shared(), &TReportLayoutPump::PrintingChanged, this,
            [this](bool printing) { PrintBtn->setEnabled(!printing); });
    // The signal reports only changes, so the current state is read once here.
    PrintBtn->setEnabled(!TReportLayoutPump::Shared().Printing());
    // Keys act window-wide, whichever control has the focus.
    qApp->installEventFilter(this);
}

TPreviewForm::~TPreviewForm()
{
    // The filter was installed on the application, which outlives this dialog.
    qApp->removeEventFilter(this);
}

int TPreviewForm::GetWidth() const
{
    // Both sizes are 0 without a print object; only the width shows a message.
    if (!m_prn) {
        ShowPrintMessage(QStringLiteral("An error ocurred in the TPreviewForm.GetWidth function."));
        return 0;
    }
    return m_prn->ScreenPageWidth();
}

int TPreviewForm::GetHeight() const
{
    return m_prn ? m_prn->ScreenPageHeight() : 0;
}

void TPreviewForm::ShowPreview()
{
    FormShow();
    exec();
}

void TPreviewForm::FormShow()
{
    {
        const QSignalBlocker block(ZoomFactor);
        // The print object's start percent is used directly as the combo index.
        ZoomFactor->setCurrentIndex(m_prn ? int(m_prn->StartPercent) : int(P6_Full));
    }
    m_currentPage = 1;
    // Widens the page box to fit the page count as text, e.g. "123" for 123 pages, so every page
    // number fits.
    FitPageBox(PgNumb, QString::number(m_prn ? m_prn->PageCount() : 1));
    PgNumb->setText(QStringLiteral("1"));
    FirstPage->setToolTip(QStringLiteral("Page 1"));
    LastPage->setToolTip(QStringLiteral("Page %1").arg(m_prn ? m_prn->PageCount() : 1));
    ApplyZoom();
}

void TPreviewForm::ApplyZoom()
{
    if (!m_prn)
        return;
    // Maps the item to its factor: item 0, labelled "60 %", renders at 0.52.
    const int item = std::clamp(ZoomFactor->currentIndex(), 0, 6);
    // The label is shown again even when rendering threw, so it never stays hidden.
    DisplayPage->hide();
    m_prn->SetZoom(ZoomFactors[item] / 100.0);
    // ShowPage has already shown its message and rethrown; the exception stops here so the scroll
    // box is still laid out for the new zoom.
    try {
        ShowPage();
    } catch (...) {
        // Already told: the page could not be drawn.
    }
    DisplayPage->show();
    AdjustScrollBox();
}

void TPreviewForm::ShowPage()
{
    try {
        // A null image is taken as a missing page and turned into an error, so it reaches the same
        // message as a failed render.
        m_image = m_prn->RenderPage(m_currentPage, m_prn->Zoom());
        if (m_image.isNull())
            throw AppError(QStringLiteral("There is no page %1.").arg(m_currentPage));
    } catch (...) {
        ShowPrintMessage(QStringLiteral("There was an error displaying the page."));
        // The caller gets the exception as well, after the message.
        throw;
    }
    DisplayPage->setPixmap(QPixmap::fromImage(m_image));
    DisplayPage->resize(m_image.size());
}

void TPreviewForm::AdjustScrollBox()
{
    const QSize view = ScrollBox1->viewport()->size();
    const int w = DisplayPage->width(), h = DisplayPage->height();
    int left = 10;
    // Centres the page when it fits with 30 pixels to spare, else keeps it 10 pixels from the
    // left: a 1000-pixel viewport and an 800-pixel page give (1000 - 800 - 30) / 2 = 85.
    if (w + 30 < view.width())
        left = (view.width() - w - 30) / 2;
    DisplayPage->move(left, 10);
    // The canvas is at least as wide as the viewport and leaves a 40-pixel margin beyond the page,
    // so the scroll range covers the whole page.
    m_canvas->resize(std::max(view.width(), w + 40), h + 40);
}

void TPreviewForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    AdjustScrollBox();
}

void TPreviewForm::PageNumberCheck()
{
    try {
        const int count = m_prn ? m_prn->PageCount() : 1;
        // Empty or non-numeric text becomes 1, then the number is clamped to 1..count: "9" with 5
        // pages shows page 5, and a count of 0 still gives page 1.
        QString text = PgNumb->text().trimmed();
        if (text.isEmpty())
            text = QStringLiteral("1");
        bool ok = false;
        int n = text.toInt(&ok);
        if (!ok)
            n = 1;
        n = std::max(1, std::min(n, count));
        PgNumb->setText(QString::number(n));
        m_currentPage = n;
        ShowPage();
    } catch (const std::exception &e) {
        ShowPrintMessage(QStringLiteral("Error in page number.\n") + QString::fromUtf8(e.what()));
    }
}

void TPreviewForm::FirstPageClick()
{
    PgNumb->setText(QStringLiteral("1"));
    PageNumberCheck();
}

void TPreviewForm::LastPageClick()
{
    PgNumb->setText(QString::number(m_prn ? m_prn->PageCount() : 1));
    PageNumberCheck();
}

void TPreviewForm::NextPageClick()
{
    // Advances only while below the page count; at the last page the same page is redrawn.
    const int n = PgNumb->text().toInt();
    if (m_prn && n < m_prn->PageCount())
        PgNumb->setText(QString::number(n + 1));
    PageNumberCheck();
}

void TPreviewForm::PrevPageClick()
{
    const int n = PgNumb->text().toInt();
    if (n > 1)
        PgNumb->setText(QString::number(n - 1));
    PageNumberCheck();
}

QPrinter &TPreviewForm::Printer()
{
    // Made once and kept, so the settings chosen in the print dialog stay for the next print from
    // this preview.
    if (!m_printer)
        m_printer = MakeReportPrinter(*m_prn);
    return *m_printer;
}

void TPreviewForm::PrintBtnClick()
{
    if (!m_prn)
        return;
    // Pages print at 100 %; the preview's zoom comes back on the normal and the exception path
    // alike.
    const double zoom = m_prn->Zoom();
    m_prn->SetZoom(1.0);
    try {
        PrintReport(*m_prn, Printer(), this);
    } catch (...) {
        m_prn->SetZoom(zoom);
        throw;
    }
    m_prn->SetZoom(zoom);
}

void TPreviewForm::ExitBtnClick()
{
    close();
}

bool TPreviewForm::handleKey(int key)
{
    switch (key) {
    case Qt::Key_F2:
        FirstPage->click();
        return true;
    case Qt::Key_F3:
        PrevPage->click();
        return true;
    case Qt::Key_F4:
        NextPage->click();
        return true;
    case Qt::Key_F5:
        LastPage->click();
        return true;
    case Qt::Key_F9:
        PrintBtn->click();
        return true;
    case Qt::Key_F12:
        ExitBtn->click();
        return true;
    // F10 is consumed with no action.
    case Qt::Key_F10:
        return true;
    }
    return false;
}

bool TPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    // The page is placed by the room the scroll box shows, which it knows
    // only once laid out: at the first showing as after every resize.
    if (event->type() == QEvent::Resize && watched == ScrollBox1->viewport())
        AdjustScrollBox();
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Only keys aimed at a widget of this window are taken; a key handleKey does not know
        // returns false and goes on as usual.
        if (w && w->window() == this)
            return handleKey(static_cast<QKeyEvent *>(event)->key());
    }
    return QDialog::eventFilter(watched, event);
}
