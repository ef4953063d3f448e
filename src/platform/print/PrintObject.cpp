/*
 * Lays out a report and then draws it. Between BeginReport and EndReport each layout call updates
 * the current position, font, margins, columns or headers and records a command on the current
 * page. Pages break on NewPage or, with AutomaticPaging, when a line would pass the detail bottom.
 * Drawing replays a page's commands through the same calls with recording off, so one code path
 * paints to an image (RenderPage), a traced measuring device (TracePage) or a paged device such as
 * a PDF or a printer (PrintPages). m_out holds the current device, painter, resolution,
 * unprintable offsets and page size in pixels. Every draw method goes back to the measuring image
 * when it is done.
 */
#include "platform/print/PrintObject.h"

#include "platform/core/Errors.h"
#include "platform/core/FreedMemory.h"
#include "platform/print/PageDump.h"
#include "platform/print/PrintFonts.h"
#include "platform/print/PrintSink.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
// NUL characters are removed both for drawing and for measuring, so the width used in layout
// matches the text that is drawn.
QString withoutNul(QString text)
{
    return text.remove(QChar(0));
}

// The font each report starts in and each replayed page starts from.
const TPrintFont DefaultFont{QStringLiteral("Arial"), 10, {}};

// Dots per meter that a QImage needs to report `dpi` as its logical dpi.
int dotsPerMeter(double dpi)
{
    // 96 dpi gives 96 / 0.0254, about 3779.5, which is stored as 3780.
    return int(std::lround(dpi / 0.0254));
}

bool isCode(double value, double code)
{
    // Compares with marker values such as -1 or -9999 using a tolerance, because the coordinate
    // arrives as a double.
    return std::fabs(value - code) < 1e-9;
}

// Applies a page-number format such as "Page %d" to one integer the way the
// original formatting routine did: %d (with flags, width and precision),
// %u and %%; anything else, or a second argument, is an error.
bool formatPageNumber(const QString &format, int n, QString *out)
{
    // "%-5d|" with 42 gives "42   |", and "%5.3d" with -7 gives " -007": the precision pads the
    // digits with zeros, then the sign is added, then the width pads with blanks.
    QString s;
    bool used = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            s += c;
            continue;
        }
        // A lone '%' at the end makes the whole format invalid.
        if (++i >= format.size())
            return false;
        if (format[i] == QLatin1Char('%')) {
            s += QLatin1Char('%');
            continue;
        }
        // [index:][-][width][.prec]conv
        int j = i;
        while (j < format.size() && format[j].isDigit())
            ++j;
        // An index prefix is accepted only when it is 0, since there is only one argument: "%0:d"
        // works and "%1:d" fails.
        if (j < format.size() && format[j] == QLatin1Char(':')) {
            if (format.mid(i, j - i).toInt() != 0)
                return false;
            i = j + 1;
        }
        bool left = false;
        if (i < format.size() && format[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0;
        while (i < format.size() && format[i].isDigit())
            width = width * 10 + format[i++].digitValue();
        // -1 means no precision was given; "%.d" gives a precision of 0, which pads nothing.
        int prec = -1;
        if (i < format.size() && format[i] == QLatin1Char('.')) {
            prec = 0;
            ++i;
            while (i < format.size() && format[i].isDigit())
                prec = prec * 10 + format[i++].digitValue();
        }
        // A format that ends before its conversion letter, such as "%5", is invalid.
        if (i >= format.size())
            return false;
        const QChar conv = format[i].toLower();
        // Only d or u, in either case, and only once: "%d of %d" fails.
        if ((conv != QLatin1Char('d') && conv != QLatin1Char('u')) || used)
            return false;
        used = true;
        QString num = QString::number(std::abs(n));
        if (prec > num.size())
            num = num.rightJustified(prec, QLatin1Char('0'));
        if (n < 0)
            num.prepend(QLatin1Char('-'));
        s += left ? num.leftJustified(width, QLatin1Char(' ')) : num.rightJustified(width, QLatin1Char(' '));
    }
    *out = s;
    // A format with no conversion is still valid: "Page" gives "Page" on every page.
    return true;
}

// The message shown when replaying a command of this code throws; an unknown code gives an empty
// message.
const char *replayMessage(unsigned char code)
{
    switch (code) {
    case TMWPrintCommand::Line: return "Error in Line Drawing command.";
    case TMWPrintCommand::NextLine: return "Error in Next Line command.";
    case TMWPrintCommand::Graphic: return "Error in Graphics Drawing routine.";
    case TMWPrintCommand::PageNumberMarker: return "Error writing page number information.";
    case TMWPrintCommand::Detail: return "Error in Setting Detail Top/Bottom settings.";
    case TMWPrintCommand::Font: return "Error in Changing Font information";
    case TMWPrintCommand::HeaderInf: return "Error in Setting Header Information.";
    case TMWPrintCommand::Margins: return "Error in Setting Margins.";
    case TMWPrintCommand::PageNumber: return "Error Setting Page Number Information.";
    case TMWPrintCommand::TopOfPage: return "Error Setting Top of Page.";
    case TMWPrintCommand::SetY: return "Error Setting Vertical Position.";
    case TMWPrintCommand::Text: return "Error Writing Line of Text.";
    case TMWPrintCommand::Column: return "Error Storing Column Setting.";
    }
    return "";
}
} // namespace

// The measuring image is one pixel: only its dpi matters, because it is used for font metrics and
// never drawn on.
TPrintObject::TPrintObject()
    : m_measure(1, 1, QImage::Format_RGB32), m_font(DefaultFont), m_startFont(DefaultFont)
{
    m_measure.setDotsPerMeterX(dotsPerMeter(ScreenDpi));
    m_measure.setDotsPerMeterY(dotsPerMeter(ScreenDpi));
    useMeasuringImage();
}

// A layout still in progress gets its LayoutEnded before the object goes.
TPrintObject::~TPrintObject()
{
    endLayout();
    m_imagePainter.reset();
}

// Letter is 8.5 by 11 inches and Legal 8.5 by 14; landscape swaps width and height.
double TPrintObject::PageWidthInches() const
{
    const double h = PaperSize == Legal ? 14.0 : 11.0;
    return Orientation == poLandscape ? h : 8.5;
}

double TPrintObject::PageHeightInches() const
{
    const double h = PaperSize == Legal ? 14.0 : 11.0;
    return Orientation == poLandscape ? 8.5 : h;
}

// Truncated to whole pixels: at 96 dpi, Letter portrait gives 816 by 1056.
int TPrintObject::ScreenPageWidth() const
{
    return int(ScreenDpi * PageWidthInches());
}

int TPrintObject::ScreenPageHeight() const
{
    return int(ScreenDpi * PageHeightInches());
}

// ---- report life ------------------------------------------------------------

void TPrintObject::BeginReport()
{
    // An active report is cancelled first, so its pages and settings never leak into the new one.
    if (m_active)
        CancelReport();
    m_active = true;
    m_onScreen = true;
    m_widthsByFont.clear();
    m_widths = nullptr;
    // The report starts with one empty page, so commands recorded before the first NewPage have a
    // page to go to.
    m_pages = std::make_unique<TMWPages>();
    m_pages->AddPage();
    m_pages->FirstPrintPage = 1;
    m_pages->LastPrintPage = 1;
    m_recording = true;
    m_pageCount = 1;
    m_zoom = 1.0;
    m_fontDepth = 0;
    m_font = m_startFont = DefaultFont;
    ClearReportSettings();
    useMeasuringImage();
    m_pageNumber.format.clear();
    // m_active is already set, or SetMargins would ignore the call. The margins start at the
    // measuring device's unprintable offsets, in inches, and become the first command recorded on
    // page 1.
    SetMargins(m_out.offTop / m_out.resY, m_out.offBottom / m_out.resY, m_out.offLeft / m_out.resX,
               m_out.offRight / m_out.resX);
    for (HeaderLine &h : m_headers)
        h = HeaderLine();
    m_y = 0;
    // The sink is taken once here, so that layoutSink can tell when it has been replaced since.
    m_layoutSink = PrintSink();
    if (m_layoutSink)
        m_layoutSink->LayoutStarted(*this);
}

TPrintSink *TPrintObject::layoutSink() const
{
    // A sink replaced since the layout began (a test's, gone with it) is
    // told nothing more.
    return m_layoutSink && m_layoutSink == PrintSink() ? m_layoutSink : nullptr;
}

// Reports the pages finished so far, the current one not counted, so that a long page still lets
// the sink cancel.
void TPrintObject::Breathe()
{
    if (m_active && m_recording)
        progress(m_pageCount - 1);
}

void TPrintObject::progress(int pagesDone)
{
    // The sink may let the windows paint, and the person may have cancelled
    // the report.
    if (TPrintSink *sink = layoutSink(); sink && !sink->LayoutProgress(*this, pagesDone)) {
        // Cancelling before the throw frees the pages and tells the sink LayoutEnded; the throw
        // then unwinds out of whichever layout call got here (Breathe or NewPage).
        CancelReport();
        throw TReportCancelled();
    }
}

// The sink is cleared before it is called, so a later endLayout (CancelReport runs one after
// EndReport) tells it nothing a second time.
void TPrintObject::endLayout()
{
    TPrintSink *sink = layoutSink();
    m_layoutSink = nullptr;
    if (sink)
        sink->LayoutEnded(*this);
}

// Finishes the last page while still recording, stops recording and sets the print range to all
// pages, ends the layout, hands the report to the sink for preview or print, and then always frees
// it. Each step catches its own errors, so a failure in one still lets the later ones run.
void TPrintObject::EndReport()
{
    if (m_active) {
        try {
            // The last page never passes through NewPage, so its headers and page number are
            // recorded here.
            PrintHeaders();
            PrintPageNumber();
        } catch (...) {
            ShowPrintMessage(QStringLiteral("Error in completing last page."));
        }
        try {
            m_recording = false;
            m_pages->FirstPrintPage = 1;
            m_pages->LastPrintPage = m_pages->Count();
        } catch (...) {
            ShowPrintMessage(QStringLiteral("Error preparing final report."));
        }
        // The layout sink hears LayoutEnded before the preview or print starts.
        endLayout();
        try {
            if (TPrintSink *sink = PrintSink()) {
                if (Preview)
                    sink->ShowPreview(*this);
                else
                    sink->PrintReport(*this);
            }
        } catch (...) {
            ShowPrintMessage(QStringLiteral("Error showing/printing final report."));
        }
    }
    // Runs even when no report was active.
    try {
        CancelReport();
    } catch (...) {
        ShowPrintMessage(QStringLiteral("Error cleaning up report pages."));
        // If the cleanup threw, the flags are cleared here so that the next BeginReport starts
        // from an inactive report.
        m_active = false;
        m_recording = false;
    }
}

// Works whether or not a report is active; the page store is freed and the output goes back to the
// measuring image at 100 %.
void TPrintObject::CancelReport()
{
    endLayout();
    m_widthsByFont.clear();
    m_widths = nullptr;
    if (m_pages) {
        m_pages.reset();
        // Called only when a page store was actually released.
        korvel::giveBackFreedMemory();
    }
    ClearReportSettings();
    useMeasuringImage();
    m_zoom = 1.0;
    m_onScreen = true;
    m_active = false;
    m_recording = false;
}

// Leaves the margins, fonts and vertical position as they are.
void TPrintObject::ClearReportSettings()
{
    for (HeaderLine &h : m_headers)
        h = HeaderLine();
    m_pageNumber.format.clear();
    for (Column &c : m_columns)
        c = Column();
}

// During replay recording is off, so the same writer calls draw without recording anything.
void TPrintObject::record(std::unique_ptr<TMWPrintCommand> command)
{
    if (m_recording && m_pages)
        m_pages->AddCommand(std::move(command));
}

// ---- devices and metrics ----------------------------------------------------

void TPrintObject::useMeasuringImage()
{
    useImage(nullptr);
}

// Each switch starts from a fresh Output, so the painter, offsets and resolution of the previous
// device never carry over; the page size in pixels is the screen page size times the zoom.
void TPrintObject::useImage(QImage *image)
{
    // The old painter is ended before a new one is begun on another image.
    m_imagePainter.reset();
    m_outputImage = image;
    m_out = Output();
    if (image) {
        m_imagePainter = std::make_unique<QPainter>(image);
        m_out.device = image;
        m_out.painter = m_imagePainter.get();
    } else {
        m_out.device = &m_measure;
    }
    m_out.physWidth = ScreenPageWidth() * m_zoom;
    m_out.physHeight = ScreenPageHeight() * m_zoom;
    RecomputeMetrics();
}

void TPrintObject::SetOutputImage(QImage *image)
{
    useImage(image);
}

// A zoom of zero or below falls back to 1; the page size is rescaled only on the screen output, so
// a printer's size is kept.
void TPrintObject::SetZoom(double zoom)
{
    m_zoom = zoom > 0 ? zoom : 1.0;
    if (m_out.screen) {
        m_out.physWidth = ScreenPageWidth() * m_zoom;
        m_out.physHeight = ScreenPageHeight() * m_zoom;
    }
    RecomputeMetrics();
}

// Run after any change of font, device or zoom; the line height is in whole pixels of the current
// device.
void TPrintObject::RecomputeMetrics()
{
    m_qfont = MakePrintFont(m_font.name, m_font.size, m_font.style);
    m_fm.emplace(m_qfont, m_out.device);
    m_lineHeightPx = QFontMetrics(m_qfont, m_out.device).height();
    if (m_out.painter)
        m_out.painter->setFont(m_qfont);
    // Widths are kept only as the layout measures them: on the measuring
    // image at 100 %, where the same font gives the same width every time.
    m_widths = nullptr;
    // The cache for the current font is picked by its name, size and style value joined with '/';
    // on any other device or zoom, m_widths stays null and every text is measured afresh.
    if (m_out.device == &m_measure && m_zoom == 1.0)
        m_widths = &m_widthsByFont[m_font.name + QLatin1Char('/') + QString::number(m_font.size) + QLatin1Char('/')
                                   + QString::number(int(m_font.style))];
}

double TPrintObject::GetLineHeight() const
{
    if (!m_active)
        return 0;
    return m_lineHeightPx / m_zoom / m_out.resY;
}

double TPrintObject::textWidthPx(const QString &given) const
{
    if (!m_fm)
        return 0.0;
    const QString text = withoutNul(given);
    if (!m_widths)
        return m_fm->horizontalAdvance(text);
    // Most texts of a long report come again and again (dates, amounts of
    // nothing, names, headings), and measuring one shapes it afresh.
    if (const auto it = m_widths->constFind(text); it != m_widths->cend())
        return *it;
    // When the cache is full it is emptied whole rather than trimmed, which keeps its size
    // bounded.
    if (m_widths->size() >= MaxWidthsKept)
        m_widths->clear();
    const double width = m_fm->horizontalAdvance(text);
    m_widths->insert(text, width);
    return width;
}

double TPrintObject::GetTextWidth(const QString &text) const
{
    if (!m_active)
        return 0;
    return textWidthPx(text) / m_zoom / m_out.resX;
}

// Steps down one point at a time from the current size until the text fits the width in inches. It
// stops at 1 point even if the text still does not fit, and leaves the current font unchanged.
int TPrintObject::FontSizeToFit(const QString &text, double width) const
{
    if (!m_active || !m_out.device)
        return m_font.size;
    int size = m_font.size;
    for (; size > 1; --size) {
        const QFontMetricsF fm(MakePrintFont(m_font.name, size, m_font.style), m_out.device);
        if (fm.horizontalAdvance(withoutNul(text)) / m_zoom / m_out.resX <= width + 1e-9)
            break;
    }
    return size;
}

double TPrintObject::rightEdgeInches() const
{
    // Fixed, whatever the margins: 8.0 in portrait, 10.5 in landscape.
    return Orientation == poLandscape ? 10.5 : 8.0;
}

// The left margin in pixels of the current device, never less than the device's unprintable left
// offset.
double TPrintObject::leftMarginPx() const
{
    return std::max(m_out.offLeft, double(std::lround(m_out.resX * m_marginLeft * m_zoom)));
}

// ---- vertical position --------------------------------------------------------

void TPrintObject::SetYPosition(double y)
{
    if (!m_active)
        return;
    record(std::make_unique<TMWSetY>(y));
    m_y = y;
}

// Puts the position one line above the detail top, so that the first NextLine lands on it.
void TPrintObject::SetTopOfPage()
{
    if (!m_active)
        return;
    record(std::make_unique<TMWPrintCommand>(TMWPrintCommand::TopOfPage));
    m_y = m_detailTop - GetLineHeight();
}

// Paging is checked before the move. When the next line would pass the detail bottom, NewPage puts
// the position a line above the detail top, and this call then moves it onto the detail top. Only
// recording pages break, so a replay never adds pages.
void TPrintObject::NextLine()
{
    if (!m_active)
        return;
    const double lh = GetLineHeight();
    if (AutomaticPaging && m_recording && m_y + lh > m_detailBottom)
        NewPage();
    record(std::make_unique<TMWPrintCommand>(TMWPrintCommand::NextLine));
    m_y += lh;
}

void TPrintObject::NextHalfLine()
{
    if (!m_active)
        return;
    record(std::make_unique<TMWPrintCommand>(TMWPrintCommand::NextLine));
    m_y += GetLineHeight() / 2;
}

void TPrintObject::SetDetailTopBottom(double top, double bottom)
{
    if (!m_active)
        return;
    record(std::make_unique<TMWDetail>(top, bottom));
    m_detailTop = top;
    m_detailBottom = bottom;
    m_y = top - GetLineHeight();
}

// Rounded, not truncated: bottom 10, y 9.1 and a line of 0.2 give 4.5, which rounds to 5.
int TPrintObject::LinesLeft() const
{
    if (!m_active || m_y > m_detailBottom)
        return 0;
    const double lh = GetLineHeight();
    return lh > 0 ? int(std::lround((m_detailBottom - m_y) / lh)) : 0;
}

// Top, bottom and right are kept as given. The left margin falls back to the unprintable offset
// when it is zero or less, or when left plus right is wider than the page: on an 8.5 in page, left
// 5 and right 4 give the offset. It is never less than that offset.
void TPrintObject::SetMargins(double top, double bottom, double left, double right)
{
    if (!m_active)
        return;
    record(std::make_unique<TMWMargins>(top, bottom, left, right));
    m_marginTop = top;
    m_marginBottom = bottom;
    m_marginRight = right;
    const double pageWidth = m_out.physWidth / m_zoom / m_out.resX;
    const double offLeft = m_out.offLeft / m_zoom / m_out.resX;
    if (left + right > pageWidth + 1e-9 || left <= 0)
        left = offLeft;
    m_marginLeft = std::max(left, offLeft);
}

// ---- fonts --------------------------------------------------------------------

void TPrintObject::SetFont(const QString &name, int size, TFontStyles style)
{
    if (!m_active)
        return;
    record(std::make_unique<TMWFont>(name, size, style));
    m_font = TPrintFont{name, size, style};
    RecomputeMetrics();
}

// The depth still counts past FontSlots, but only the first FontSlots saves are stored; a deeper
// save is balanced by a restore that sets nothing.
void TPrintObject::SaveCurrentFont()
{
    if (!m_active)
        return;
    ++m_fontDepth;
    if (m_fontDepth >= 1 && m_fontDepth <= FontSlots)
        m_fontSlots[size_t(m_fontDepth - 1)] = m_font;
}

void TPrintObject::RestoreCurrentFont()
{
    if (!m_active)
        return;
    // The restore goes through SetFont, so it is recorded and replayed like any other font change.
    if (m_fontDepth >= 1 && m_fontDepth <= FontSlots)
        SetFont(m_fontSlots[size_t(m_fontDepth - 1)]);
    // An unbalanced restore must not spoil the saves that follow it.
    if (m_fontDepth > 0)
        --m_fontDepth;
}

// ---- writers ------------------------------------------------------------------

void TPrintObject::WriteLine(const QString &given, double x, double y)
{
    if (!m_active)
        return;
    // A NUL in a stored text is no character: dropped on paper as in every
    // export, and measured without it (textWidthPx).
    const QString text = withoutNul(given);
    // A y above -0.01 is an absolute position (0 included); -1 means one line below the current
    // one; any other negative value keeps the current line.
    if (y > -0.01)
        m_y = y;
    else if (isCode(y, -1))
        m_y += GetLineHeight();
    // Each text is preceded by a SetY command; replay of a PageNumberMarker looks for this SetY
    // and Text pair right after the marker.
    SetYPosition(m_y);
    if (m_recording) {
        record(std::make_unique<TMWText>(x, m_y, text, m_brushColor));
        return;
    }
    // During replay the text is drawn at once.
    drawText(text, x, m_y, m_brushColor);
}

// x of 0 or more is inches from the left edge; -9999 or below right-aligns the text so it ends at
// rightEdgeInches; any other negative starts it at the left margin. At 96 dpi, zoom 1 and
// portrait, an 80 px text right-aligned starts at 768 - 80 = 688 px.
void TPrintObject::drawText(const QString &text, double x, double y, const QColor &brush)
{
    const double w = textWidthPx(text);
    double xPx;
    if (x >= 0)
        xPx = std::lround(m_out.resX * x * m_zoom);
    else if (x <= -9999)
        xPx = std::lround(m_out.resX * rightEdgeInches() * m_zoom - w);
    else
        xPx = leftMarginPx();
    // Clamped to the printable area; a y past the bottom of the page is moved to just above the
    // bottom offset.
    xPx = std::max(xPx, m_out.offLeft);
    double yPx = std::lround(m_out.resY * y * m_zoom);
    yPx = std::max(yPx, m_out.offTop);
    if (yPx > m_out.physHeight)
        yPx = m_out.physHeight - m_out.offBottom;

    if (QPainter *p = m_out.painter) {
        p->setBackgroundMode(Transparent ? Qt::TransparentMode : Qt::OpaqueMode);
        p->setBackground(QBrush(brush));
        p->setPen(Qt::black);
        // drawText takes the baseline, so the ascent is added to the top of the text's cell.
        p->drawText(QPointF(xPx, yPx + m_fm->ascent()), text);
    }
    // The traced item is converted back to inches of the current device and zoom.
    if (m_trace) {
        const double sx = m_out.resX * m_zoom, sy = m_out.resY * m_zoom;
        TDrawnItem item;
        item.kind = TDrawnItem::Text;
        item.x = xPx / sx;
        item.y = yPx / sy;
        item.x2 = (xPx + w) / sx;
        item.y2 = (yPx + m_lineHeightPx) / sy;
        item.blank = m_fm->horizontalAdvance(QLatin1Char(' ')) / sx;
        item.baseline = (yPx + m_fm->ascent()) / sy;
        item.capTop = (yPx + m_fm->ascent() - m_fm->capHeight()) / sy;
        item.opaque = !Transparent;
        item.text = text;
        item.family = QFontInfo(m_qfont).family();
        item.size = m_font.size;
        item.style = m_font.style;
        m_trace->append(item);
    }
}

void TPrintObject::WriteLineRight(const QString &text, double y)
{
    WriteLine(text, -9999, y);
}

void TPrintObject::WriteLineCenter(const QString &text, double y)
{
    if (!m_active)
        return;
    // The middle of the printable width in pixels; the text starts half its width in inches to the
    // left of it.
    const double middlePx = (m_out.physWidth + m_out.offLeft - m_out.offRight) / 2;
    const double x = middlePx / (m_out.resX * m_zoom) - GetTextWidth(text) / 2;
    WriteLine(text, x, y);
}

void TPrintObject::WriteColumnLeft(int column, const QString &text, double y)
{
    if (!m_active || column < 1 || column > MaxColumns)
        return;
    // The text starts 0.02 in inside the column's left edge.
    WriteLine(text, GetColumnLeft(column) + 0.02, y);
}

void TPrintObject::WriteColumnCenter(int column, const QString &text, double y)
{
    if (!m_active || column < 1 || column > MaxColumns)
        return;
    const Column &c = m_columns[size_t(column - 1)];
    WriteLine(text, c.left + c.width / 2 - GetTextWidth(text) / 2, y);
}

void TPrintObject::WriteColumnRight(int column, const QString &text, double y)
{
    if (!m_active || column < 1 || column > MaxColumns)
        return;
    WriteLine(text, GetColumnRight(column) - GetTextWidth(text), y);
}

void TPrintObject::DrawLine(int lineWidth, double x1, double y1, double x2, double y2)
{
    if (!m_active)
        return;
    if (m_recording) {
        record(std::make_unique<TMWLine>(x1, y1, x2, y2, lineWidth));
        return;
    }
    drawLine(lineWidth, x1, y1, x2, y2);
}

void TPrintObject::drawLine(int width, double x1, double y1, double x2, double y2)
{
    const double sx = m_out.resX * m_zoom, sy = m_out.resY * m_zoom;
    const QPointF a(std::lround(sx * x1), std::lround(sy * y1));
    const QPointF b(std::lround(sx * x2), std::lround(sy * y2));
    if (QPainter *p = m_out.painter) {
        // Widths are recorded in pixels of the 96-dpi layout; the pen takes
        // that many 96ths of an inch on any device, so a rule is as thick on
        // paper and in a PDF as in the preview.
        const double penPx = std::max(width, 1) / ScreenDpi * std::max(m_out.resX, m_out.resY) * m_zoom;
        // Width 2 on a 1200-dpi PDF gives 2 / 96 * 1200 = 25 device pixels; a width of 0 is drawn
        // as 1.
        const QPen old = p->pen();
        QPen pen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap);
        pen.setWidthF(penPx);
        p->setPen(pen);
        p->drawLine(a, b);
        p->setPen(old);
    }
    if (m_trace) {
        TDrawnItem item;
        item.kind = TDrawnItem::Line;
        item.x = a.x() / sx;
        item.y = a.y() / sy;
        item.x2 = b.x() / sx;
        item.y2 = b.y() / sy;
        item.lineWidth = width;
        m_trace->append(item);
    }
}

void TPrintObject::DrawGraphic(const QImage &image, double x, double y, double width, double height)
{
    if (!m_active)
        return;
    // A null image is skipped without a word. The picture is copied, so the recorded page keeps
    // its own image whatever the caller does with its own; a failed copy throws.
    if (m_recording) {
        if (image.isNull())
            return;
        QImage copy = image.copy();
        if (copy.isNull())
            throw AppError(QStringLiteral("Not enough memory for graphic."));
        record(std::make_unique<TMWGraphic>(x, y, width, height, std::move(copy)));
        return;
    }
    drawGraphic(image, x, y, width, height);
}

void TPrintObject::drawGraphic(const QImage &picture, double x, double y, double w, double h)
{
    // During replay this throw is caught by ReplayPage and shown as the graphics error message.
    if (picture.isNull())
        throw std::runtime_error("no picture to draw");
    const double sx = m_out.resX * m_zoom, sy = m_out.resY * m_zoom;
    // A size of -1 keeps the picture's size in inches, its pixels taken at
    // screen resolution.
    const double natural = std::max(m_out.resX, m_out.resY) / ScreenDpi * m_zoom;
    // A 100 px picture with width -1 on a 1200-dpi device at zoom 1 becomes 100 * 1200 / 96 = 1250
    // px wide, about 1.04 in.
    const double wPx = isCode(w, -1) ? picture.width() * natural : sx * w;
    const double hPx = isCode(h, -1) ? picture.height() * natural : sy * h;
    const QRectF r(std::lround(sx * x), std::lround(sy * y), std::lround(wPx), std::lround(hPx));
    if (QPainter *p = m_out.painter)
        p->drawImage(r, picture);
    if (m_trace) {
        TDrawnItem item;
        item.kind = TDrawnItem::Graphic;
        item.x = r.left() / sx;
        item.y = r.top() / sy;
        item.x2 = r.right() / sx;
        item.y2 = r.bottom() / sy;
        m_trace->append(item);
    }
}

// ---- columns, headers, page numbers -------------------------------------------

void TPrintObject::SetColumn(int index, double left, double width)
{
    if (!m_active)
        return;
    // A column number out of range gives a message instead of a throw, and nothing is recorded.
    if (index < 1 || index > MaxColumns) {
        ShowPrintMessage(QStringLiteral("Column value must be between 1 and %1.").arg(MaxColumns));
        return;
    }
    record(std::make_unique<TMWColumn>(index, left, width));
    m_columns[size_t(index - 1)] = Column{left, width};
}

double TPrintObject::GetColumnLeft(int index) const
{
    if (!m_active || index < 1 || index > MaxColumns)
        return 0;
    return m_columns[size_t(index - 1)].left;
}

double TPrintObject::GetColumnRight(int index) const
{
    if (!m_active || index < 1 || index > MaxColumns)
        return 0;
    const Column &c = m_columns[size_t(index - 1)];
    return c.left + c.width;
}

void TPrintObject::SetHeaderInformation(int line, const QString &text, double y, int alignment,
                                        const QString &fontName, int size, TFontStyles style)
{
    // A line number outside 1..HeaderLines is ignored without a message.
    if (!m_active || line < 1 || line > HeaderLines)
        return;
    record(std::make_unique<TMWHeaderInf>(line, y, text, fontName, alignment, size, style));
    m_headers[size_t(line - 1)] = HeaderLine{text, y, alignment, TPrintFont{fontName, size, style}};
}

void TPrintObject::SetPageNumberInformation(const QString &format, int alignment, double y, bool showTotalPages,
                                            const QString &fontName, int size, TFontStyles style)
{
    if (!m_active)
        return;
    record(std::make_unique<TMWPageNumber>(y, format, fontName, alignment, size, style, showTotalPages));
    m_pageNumber = PageNumberLine{format, y, alignment, TPrintFont{fontName, size, style}};
    // The total-pages flag comes with the page-number settings, so a replayed PageNumber command
    // sets it again.
    ShowTotalPages = showTotalPages;
}

void TPrintObject::PrintHeaders()
{
    if (!m_active)
        return;
    // Each header is written in its own font, and the current font comes back afterwards; all of
    // these font changes are recorded.
    SaveCurrentFont();
    for (const HeaderLine &h : m_headers) {
        if (h.text.isEmpty())
            continue;
        SetFont(h.font);
        // A left-aligned header starts 0.1 in to the right of the left margin.
        if (h.alignment == 1)
            WriteLineCenter(h.text, h.y);
        else if (h.alignment == 2)
            WriteLineRight(h.text, h.y);
        else
            WriteLine(h.text, leftMarginPx() / (m_out.resX * m_zoom) + 0.1, h.y);
    }
    RestoreCurrentFont();
}

// The total is m_pageCount. During layout it is the page being finished, so the recorded text
// holds a running count; after EndReport it is the final count, which replay writes in its place.
QString TPrintObject::pageNumberText(int pageNo, bool *ok) const
{
    QString text;
    *ok = formatPageNumber(m_pageNumber.format, pageNo, &text);
    if (!*ok) {
        ShowPrintMessage(QStringLiteral("Error in page number formatting."));
        return QString();
    }
    if (ShowTotalPages)
        text += QStringLiteral(" of ") + QString::number(m_pageCount);
    return text;
}

void TPrintObject::PrintPageNumber()
{
    if (!m_active || !PrintPageNumbers || m_pageNumber.format.isEmpty())
        return;
    bool ok = false;
    const QString text = pageNumberText(m_pageCount, &ok);
    if (!ok)
        return;
    SaveCurrentFont();
    SetFont(m_pageNumber.font);
    // The marker goes just before the number's SetY and Text, so replay can write them again with
    // the page's own number and the final total.
    record(std::make_unique<TMWPrintCommand>(TMWPrintCommand::PageNumberMarker));
    // A left-aligned number uses x of -1, which drawText places at the left margin.
    if (m_pageNumber.alignment == 1)
        WriteLineCenter(text, m_pageNumber.y);
    else if (m_pageNumber.alignment == 2)
        WriteLineRight(text, m_pageNumber.y);
    else
        WriteLine(text, -1, m_pageNumber.y);
    RestoreCurrentFont();
}

// The sink may cancel first, then the old page gets its headers and page number, then a new page
// is started, the current font is recorded on it, the count goes up and the position moves to the
// top of the page.
void TPrintObject::NewPage()
{
    if (!m_active || !m_recording)
        return;
    progress(m_pageCount);
    PrintHeaders();
    PrintPageNumber();
    m_pages->AddPage();
    // Replay starts every page from the starting font, so without this command a new page would be
    // drawn in the wrong font.
    record(std::make_unique<TMWFont>(m_font.name, m_font.size, m_font.style));
    ++m_pageCount;
    SetTopOfPage();
}

// ---- replay -------------------------------------------------------------------

void TPrintObject::ReplayPage(const TMWPageList *page, int pageNo)
{
    if (!m_active)
        return;
    if (!page)
        throw AppError(QStringLiteral("There is no page %1.").arg(pageNo));
    // Recording is turned off so that the replayed calls draw instead of record, and it is turned
    // back on afterwards.
    const bool wasRecording = m_recording;
    m_recording = false;
    // Every page is drawn from the same starting font, so that drawing a
    // page never depends on which page was drawn before it.
    m_font = m_startFont;
    RecomputeMetrics();
    SetTopOfPage();
    for (int i = 0; i < page->Count(); ++i) {
        const unsigned char code = page->Command(i)->Command;
        try {
            replayCommand(*page, i, pageNo);
        } catch (...) {
            // A failing command is reported and skipped; the commands after it are still drawn.
            ShowPrintMessage(QString::fromLatin1(replayMessage(code)));
        }
    }
    m_recording = wasRecording;
}

// i is taken by reference, so a command can consume the ones that follow it.
void TPrintObject::replayCommand(const TMWPageList &page, int &i, int pageNo)
{
    const TMWPrintCommand *c = page.Command(i);
    switch (c->Command) {
    case TMWPrintCommand::Line: {
        auto l = static_cast<const TMWLine *>(c);
        DrawLine(l->LineWidth, l->X1, l->Y1, l->X2, l->Y2);
        break;
    }
    case TMWPrintCommand::NextLine:
        NextLine();
        break;
    case TMWPrintCommand::Graphic: {
        auto g = static_cast<const TMWGraphic *>(c);
        DrawGraphic(g->Picture, g->X, g->Y, g->Width, g->Height);
        break;
    }
    case TMWPrintCommand::PageNumberMarker: {
        // The marker takes the vertical position and the text that follow
        // it, and writes the text again with the drawn page's number and
        // the final page count.
        int j = i + 1;
        // Marker, SetY, Text: the SetY is applied, the Text is written again with a fresh number,
        // and i moves to the Text so the loop does not draw the old one.
        if (j < page.Count() && page.Command(j)->Command == TMWPrintCommand::SetY) {
            SetYPosition(static_cast<const TMWSetY *>(page.Command(j))->Y);
            ++j;
        }
        if (j < page.Count() && page.Command(j)->Command == TMWPrintCommand::Text) {
            auto t = static_cast<const TMWText *>(page.Command(j));
            i = j;
            bool ok = false;
            const QString text = pageNumberText(pageNo, &ok);
            if (ok) {
                const QColor saved = m_brushColor;
                m_brushColor = t->BrushColor;
                WriteLine(text, t->X, t->Y);
                m_brushColor = saved;
            }
        } else {
            // Without a following Text, i stops on the SetY just applied, if there was one, so it
            // is not applied twice; otherwise i is unchanged.
            i = j - 1;
        }
        break;
    }
    case TMWPrintCommand::Detail: {
        auto d = static_cast<const TMWDetail *>(c);
        SetDetailTopBottom(d->Top, d->Bottom);
        break;
    }
    case TMWPrintCommand::Font: {
        auto f = static_cast<const TMWFont *>(c);
        SetFont(f->Name, f->Size, f->Style);
        break;
    }
    case TMWPrintCommand::HeaderInf: {
        auto h = static_cast<const TMWHeaderInf *>(c);
        SetHeaderInformation(h->Line, h->Text, h->Y, h->Alignment, h->FontName, h->Size, h->Style);
        break;
    }
    case TMWPrintCommand::Margins: {
        auto m = static_cast<const TMWMargins *>(c);
        SetMargins(m->Top, m->Bottom, m->Left, m->Right);
        break;
    }
    case TMWPrintCommand::PageNumber: {
        auto p = static_cast<const TMWPageNumber *>(c);
        SetPageNumberInformation(p->Format, p->Alignment, p->Y, p->ShowTotalPages, p->FontName, p->Size, p->Style);
        break;
    }
    case TMWPrintCommand::TopOfPage:
        SetTopOfPage();
        break;
    case TMWPrintCommand::SetY:
        SetYPosition(static_cast<const TMWSetY *>(c)->Y);
        break;
    case TMWPrintCommand::Text: {
        auto t = static_cast<const TMWText *>(c);
        const QColor saved = m_brushColor;
        m_brushColor = t->BrushColor;
        WriteLine(t->Text, t->X, t->Y);
        m_brushColor = saved;
        break;
    }
    case TMWPrintCommand::Column: {
        auto k = static_cast<const TMWColumn *>(c);
        SetColumn(k->Index, k->Left, k->Width);
        break;
    }
    default:
        break;
    }
}

// The image is zoom times ScreenDpi per inch, so zoom 1.5 at 96 dpi gives 1224 by 1584 px for
// Letter portrait. Its dpi is set the same way, so fonts scale with the zoom. The zoom and the
// measuring image are restored whether the replay returns or throws.
QImage TPrintObject::RenderPage(int pageNo, double zoom)
{
    if (!m_active || !m_pages)
        return QImage();
    const double savedZoom = m_zoom;
    QImage image(int(std::lround(zoom * ScreenDpi * PageWidthInches())),
                 int(std::lround(zoom * ScreenDpi * PageHeightInches())), QImage::Format_RGB32);
    // Truncated to whole dots per inch.
    const int fontDpi = int(zoom * ScreenDpi);
    image.setDotsPerMeterX(dotsPerMeter(fontDpi));
    image.setDotsPerMeterY(dotsPerMeter(fontDpi));
    image.fill(Qt::white);
    m_zoom = zoom;
    SetOutputImage(&image);
    try {
        ReplayPage(m_pages->GetPage(pageNo), pageNo);
    } catch (...) {
        m_zoom = savedZoom;
        SetOutputImage(nullptr);
        throw;
    }
    m_zoom = savedZoom;
    SetOutputImage(nullptr);
    return image;
}

// Replays the page on a 1-by-1 image of the given dpi with no painter, so nothing is painted, but
// every text, line and graphic is traced in inches at that resolution.
QVector<TDrawnItem> TPrintObject::TracePage(int pageNo, double dpi)
{
    QVector<TDrawnItem> items;
    if (!m_active || !m_pages)
        return items;
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(dotsPerMeter(dpi));
    device.setDotsPerMeterY(dotsPerMeter(dpi));
    const double savedZoom = m_zoom;
    m_zoom = 1.0;
    useMeasuringImage();
    // Set after useMeasuringImage, so the metrics come from the requested dpi and not from the
    // screen.
    m_out.device = &device;
    m_out.resX = m_out.resY = dpi;
    m_out.screen = false;
    m_out.physWidth = dpi * PageWidthInches();
    m_out.physHeight = dpi * PageHeightInches();
    RecomputeMetrics();
    m_trace = &items;
    try {
        ReplayPage(m_pages->GetPage(pageNo), pageNo);
    } catch (...) {
        m_trace = nullptr;
        m_zoom = savedZoom;
        useMeasuringImage();
        throw;
    }
    m_trace = nullptr;
    m_zoom = savedZoom;
    useMeasuringImage();
    return items;
}

// Clamps the range to the existing pages and returns false when the painter cannot begin. It
// replays each page under the paper transform and stops early when newPage fails or afterPage
// returns false. Afterwards the zoom and the measuring image are restored.
bool TPrintObject::PrintPages(QPagedPaintDevice *device, int first, int last,
                              const std::function<bool(int pagesDone)> &afterPage)
{
    if (!m_active || !m_pages || !device)
        return false;
    first = std::max(first, 1);
    last = std::min(last, m_pages->Count());
    QPainter painter;
    if (!painter.begin(device))
        return false;
    m_onScreen = false;
    const double savedZoom = m_zoom;
    m_zoom = 1.0;
    useMeasuringImage();

    QPageLayout layout = device->pageLayout();
    const double resX = device->logicalDpiX(), resY = device->logicalDpiY();
    layout.setUnits(QPageLayout::Inch);
    const QSizeF paper = layout.fullRect().size();
    const QMarginsF unprintable = layout.minimumMargins();
    // The page is drawn as it was laid out and previewed. On a paper of
    // another size (a printer that has no Letter, say) it is fitted whole
    // into the part of the paper the printer prints on: made smaller where
    // it is larger, and centred there.
    const double pageW = PageWidthInches(), pageH = PageHeightInches();
    const bool otherPaper = std::abs(paper.width() - pageW) > PaperTolerance
                            || std::abs(paper.height() - pageH) > PaperTolerance;
    const double printW = paper.width() - unprintable.left() - unprintable.right();
    const double printH = paper.height() - unprintable.top() - unprintable.bottom();
    // A Letter page on A4 (8.27 by 11.69 in) with 0.25 in margins all round: the printable area is
    // 7.77 by 11.19, the scale is min(1, 0.914, 1.017) = 0.914, dx is 0.25 and dy is 0.25 + (11.19
    // - 10.05) / 2, about 0.82, provided the sizes differ by more than PaperTolerance.
    const double scale = otherPaper && printW > 0 && printH > 0 ? std::min({1.0, printW / pageW, printH / pageH}) : 1.0;
    const double dx = otherPaper ? unprintable.left() + (printW - pageW * scale) / 2 : 0;
    const double dy = otherPaper ? unprintable.top() + (printH - pageH * scale) / 2 : 0;
    QTransform onPaper;
    onPaper.translate(dx * resX, dy * resY);
    onPaper.scale(scale, scale);
    // What the printer cannot print on, measured on the page as drawn.
    const auto onPage = [scale](double margin, double gap) { return std::max(0.0, (margin - gap) / scale); };
    m_out.device = device;
    m_out.painter = &painter;
    m_out.resX = resX;
    m_out.resY = resY;
    m_out.screen = false;
    // In the A4 example the top gives (0.25 - 0.82) / 0.914, below zero, so 0; the left gives 0.
    // On paper of the page's own size, dx and dy are 0 and the scale is 1, so the offsets are the
    // printer's margins.
    m_out.offLeft = std::lround(onPage(unprintable.left(), dx) * resX);
    m_out.offTop = std::lround(onPage(unprintable.top(), dy) * resY);
    m_out.offRight = std::lround(onPage(unprintable.right(), dx) * resX);
    m_out.offBottom = std::lround(onPage(unprintable.bottom(), dy) * resY);
    m_out.physWidth = std::lround(pageW * resX);
    m_out.physHeight = std::lround(pageH * resY);
    RecomputeMetrics();

    bool ok = true;
    for (int p = first; p <= last; ++p) {
        // The first page is open as soon as the painter begins, so newPage is called only between
        // pages.
        if (p > first && !device->newPage()) {
            ok = false;
            break;
        }
        painter.setTransform(onPaper);
        ReplayPage(m_pages->GetPage(p), p);
        // afterPage gets the count of pages printed so far, starting at 1.
        if (afterPage && !afterPage(p - first + 1)) {
            ok = false;
            break;
        }
    }
    painter.end();
    m_zoom = savedZoom;
    useMeasuringImage();
    m_onScreen = true;
    return ok;
}

// The PDF is drawn at 1200 dpi with zero margins, on the report's paper and orientation, over
// FirstPrintPage..LastPrintPage, which EndReport sets to every page.
bool TPrintObject::WritePdf(const QString &path)
{
    if (!m_active || !m_pages)
        return false;
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(PaperSize == Legal ? QPageSize::Legal : QPageSize::Letter));
    writer.setPageOrientation(Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(Title);
    writer.setCreator(QCoreApplication::applicationName());
    return PrintPages(&writer, m_pages->FirstPrintPage, m_pages->LastPrintPage);
}

// Only these fields are reset; headers, fonts and columns belong to the report and are left alone.
void TPrintObject::SetReportFormDefaults(TPrinterOrientation orientation, bool pageNumbers)
{
    Title.clear();
    Preview = true;
    ShowPrintDialog = true;
    Orientation = orientation;
    ShowTotalPages = true;
    PrintPageNumbers = pageNumbers;
    StartPercent = P6_Full;
    PaperSize = Letter;
    AutomaticPaging = false;
    ShowProgress = false;
}

// Only an empty or blank-only title is filled in.
void TPrintObject::NameFromTitle(const QString &printedTitle)
{
    if (Title.trimmed().isEmpty())
        Title = printedTitle.trimmed();
}
