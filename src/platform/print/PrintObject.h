#pragma once

#include "platform/print/PrintCommands.h"
#include "platform/print/PrintTypes.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QVector>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class TPrintSink;
class QPaintDevice;
class QPainter;
struct TDrawnItem;

// The page-description print engine. A report is laid out once, in inches
// from the sheet's top-left corner, while every drawing operation is
// recorded on its page; the pages are then replayed on any QPainter (the
// preview image at its zoom, a printer, a PDF). Layout is measured on a
// fixed 96-dpi image, never on the real screen, so pages come out the same
// on every machine. One report at a time: BeginReport .. EndReport.
//
// Y codes of the writers: -1 the next line, -2 the current line, anything
// above -0.01 an absolute position. X codes of WriteLine: -9999 and below
// right-aligned at the fixed right edge, other negatives the left margin.
class TPrintObject
{
public:
    static constexpr double ScreenDpi = 96.0;
    static constexpr int MaxColumns = 50;
    static constexpr int FontSlots = 10;
    static constexpr int HeaderLines = 10;
    // Papers closer than this (inches, either side) are the same paper.
    static constexpr double PaperTolerance = 0.02;

    TPrintObject();
    ~TPrintObject();
    TPrintObject(const TPrintObject &) = delete;
    TPrintObject &operator=(const TPrintObject &) = delete;

    // Settings (a report form sets them before BeginReport).
    QString Title;                 // print job title; names a PDF printed from the preview
    bool Preview = false;          // EndReport opens the preview, else prints
    bool ShowPrintDialog = true;
    TPrinterOrientation Orientation = poPortrait;
    bool ShowTotalPages = true;    // " of " and the page count follow the page number
    bool PrintPageNumbers = false;
    bool Transparent = false;
    Percentages StartPercent = P6_Full;
    PaperSizes PaperSize = Letter;
    bool AutomaticPaging = false;  // NextLine past the detail bottom starts a page
    bool ShowProgress = false;
    TPreviewStyle PreviewStyle = TPreviewStyle::Engine;

    // The settings every report form of the program uses: Letter paper, the
    // finished report opens in the preview with the print dialog, the caller
    // decides where pages break. The job's title is left empty for the
    // report to name itself from the title it prints (NameFromTitle).
    void SetReportFormDefaults(TPrinterOrientation orientation, bool pageNumbers);
    // Titles the job with the title the report prints on its pages, unless
    // the caller has already named it. The job's title is what the print
    // dialog offers as the PDF's name: every report named the same (the
    // program's name) would have each PDF written over the last.
    void NameFromTitle(const QString &printedTitle);

    bool Active() const { return m_active; }
    bool Recording() const { return m_recording; }
    bool OnScreen() const { return m_onScreen; }
    double Zoom() const { return m_zoom; }
    int PageCount() const { return m_pageCount; }
    TMWPages *Pages() const { return m_pages.get(); }
    TPrintFont CurrentFont() const { return m_font; }

    // Page size in inches, turned for landscape.
    double PageWidthInches() const;
    double PageHeightInches() const;
    // The page at 100 % in screen pixels.
    int ScreenPageWidth() const;
    int ScreenPageHeight() const;

    // Begins a report; the print sink hears of its layout until EndReport
    // or CancelReport (TPrintSink::LayoutStarted).
    void BeginReport();
    // Finishes the last page, hands the pages to the print sink (preview or
    // print) and frees them.
    void EndReport();
    // Drops the report without showing or printing it.
    void CancelReport();

    // Starts the next page. A layout the person cancelled (the sink says so
    // at a page break) is dropped here, and TReportCancelled thrown.
    void NewPage();
    // What a page break does for the program while a report is laid out,
    // for a report that reads many rows before its first page: the sink
    // may let the windows paint; a cancelled layout is dropped and
    // TReportCancelled thrown.
    void Breathe();
    void NextLine();
    void NextHalfLine();
    double GetYPosition() const { return m_active ? m_y : 0.0; }
    void SetYPosition(double y);
    void SetFont(const QString &name, int size, TFontStyles style = {});
    void SetFont(const TPrintFont &font) { SetFont(font.name, font.size, font.style); }
    void SaveCurrentFont();
    void RestoreCurrentFont();

    void WriteLine(const QString &text, double x, double y);
    void WriteLineRight(const QString &text, double y);
    void WriteLineCenter(const QString &text, double y);
    void WriteColumnLeft(int column, const QString &text, double y);
    void WriteColumnCenter(int column, const QString &text, double y);
    void WriteColumnRight(int column, const QString &text, double y);
    // The width is in pixels of the 96-dpi layout: a width of 3 is 3/96 in
    // on the preview at 100 %, on a printer and in a PDF alike.
    void DrawLine(int lineWidth, double x1, double y1, double x2, double y2);
    // Width or Height -1 keeps the picture's own size (its pixels taken at 96 dpi).
    void DrawGraphic(const QImage &image, double x, double y, double width, double height);

    void SetMargins(double top, double bottom, double left, double right);
    void SetDetailTopBottom(double top, double bottom);
    void SetColumn(int index, double left, double width);
    double GetColumnLeft(int index) const;
    double GetColumnRight(int index) const;
    int LinesLeft() const;
    double GetLineHeight() const;
    double GetTextWidth(const QString &text) const;
    // The largest size, up to the current font's, at which `text` in the
    // current family and style is no wider than `width` inches (1 at least).
    int FontSizeToFit(const QString &text, double width) const;
    double DetailTop() const { return m_detailTop; }
    double DetailBottom() const { return m_detailBottom; }

    void SetHeaderInformation(int line, const QString &text, double y, int alignment, const QString &fontName,
                              int size, TFontStyles style);
    void SetPageNumberInformation(const QString &format, int alignment, double y, bool showTotalPages,
                                  const QString &fontName, int size, TFontStyles style);

    // Output side.
    void ReplayPage(const TMWPageList *page, int pageNo);
    void SetZoom(double zoom);
    // Makes an image the output (its dots per meter give the font scale);
    // nullptr returns to the measuring image.
    void SetOutputImage(QImage *image);
    // Page pageNo drawn on a white image at the zoom (1.0 = 96 dpi).
    QImage RenderPage(int pageNo, double zoom = 1.0);
    // Replays pages first..last on a printer or PDF writer, one sheet each,
    // from the sheet's corner (full-page mode). After each sheet
    // `afterPage` is told how many are done; false from it stops there.
    // False when the device cannot be painted on, or when stopped.
    bool PrintPages(QPagedPaintDevice *device, int first, int last,
                    const std::function<bool(int pagesDone)> &afterPage = {});
    // The whole report as a PDF file of the report's paper and orientation.
    bool WritePdf(const QString &path);
    // What drawing page pageNo puts on a device of that resolution, in inches.
    QVector<TDrawnItem> TracePage(int pageNo, double dpi = ScreenDpi);

    void RecomputeMetrics();
    void SetTopOfPage();
    void PrintHeaders();
    void PrintPageNumber();
    void ClearReportSettings();

private:
    struct HeaderLine
    {
        QString text;
        double y = 0;
        int alignment = 0;
        TPrintFont font;
    };
    struct PageNumberLine
    {
        QString format;
        double y = 0;
        int alignment = 0;
        TPrintFont font;
    };
    struct Column
    {
        double left = 0;
        double width = 0;
    };
    struct Output
    {
        QPaintDevice *device = nullptr;
        QPainter *painter = nullptr;
        double resX = ScreenDpi;
        double resY = ScreenDpi;
        double offLeft = 0, offTop = 0, offRight = 0, offBottom = 0; // device pixels
        double physWidth = 0, physHeight = 0;                         // device pixels at the current zoom
        bool screen = true;
    };

    void record(std::unique_ptr<TMWPrintCommand> command);
    TPrintSink *layoutSink() const;
    void progress(int pagesDone);
    void endLayout();
    void useMeasuringImage();
    void useImage(QImage *image);
    double rightEdgeInches() const;
    double leftMarginPx() const;
    double textWidthPx(const QString &text) const;
    QString pageNumberText(int pageNo, bool *ok) const;
    void drawText(const QString &text, double x, double y, const QColor &brush);
    void drawLine(int width, double x1, double y1, double x2, double y2);
    void drawGraphic(const QImage &picture, double x, double y, double w, double h);
    void replayCommand(const TMWPageList &page, int &i, int pageNo);

    TPrintSink *m_layoutSink = nullptr; // told of this report's layout
    bool m_active = false;
    bool m_recording = false;
    bool m_onScreen = true;
    double m_zoom = 1.0;
    int m_pageCount = 0;
    std::unique_ptr<TMWPages> m_pages;

    QImage m_measure;
    QImage *m_outputImage = nullptr;
    std::unique_ptr<QPainter> m_imagePainter;
    Output m_out;

    TPrintFont m_font;
    TPrintFont m_startFont;
    QFont m_qfont;
    std::optional<QFontMetricsF> m_fm;
    // Text widths measured for the layout, by font; those of the current
    // font, when the layout measures.
    static constexpr int MaxWidthsKept = 20000;
    mutable QHash<QString, QHash<QString, double>> m_widthsByFont;
    mutable QHash<QString, double> *m_widths = nullptr;
    double m_lineHeightPx = 0;
    std::array<TPrintFont, FontSlots> m_fontSlots;
    int m_fontDepth = 0;
    QColor m_brushColor = Qt::white;

    double m_y = 0;
    double m_marginTop = 0, m_marginBottom = 0, m_marginLeft = 0, m_marginRight = 0;
    double m_detailTop = 0, m_detailBottom = 0;
    std::array<HeaderLine, HeaderLines> m_headers;
    PageNumberLine m_pageNumber;
    std::array<Column, MaxColumns> m_columns;

    QVector<TDrawnItem> *m_trace = nullptr;
};
