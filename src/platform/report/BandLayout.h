#pragma once

#include "platform/report/BandedReport.h"

#include <QStringList>
#include <vector>

// Lays a banded report out on a print engine that has begun a report: walks
// the rows, breaks groups, places bands top-down, breaks pages (footer at
// the bottom, headers and repeated group headers at the top) and records
// everything through the engine.
class TBandLayout
{
public:
    TBandLayout(TBandedReport &report, TPrintObject &prn, int totalPages, QDateTime printedAt);
    void Run();

private:
    enum class Role { PageStart, Body, Detail };
    struct Prepared
    {
        TReportElement *element;
        TPrintFont font;
        QStringList lines;
        double lineHeight = 0;
        double drop = 0; // a figure written smaller stands this much lower
    };

    TReportContext context(int detailOnPage) const;
    void clearCentredTexts(std::vector<Prepared> &prep);
    const Record &currentRow() const;
    template<typename F> void forEachElement(F f);
    void resetSums();
    void addToSums();

    void startPage();
    void finishPage(bool last);
    void newPage();
    void printBand(TReportBand *band, Role role);
    std::vector<Prepared> prepare(TReportBand &band, const TReportContext &c);
    // The text cut to `width` in the current font, with an ellipsis when cut.
    QString fitted(const QString &text, double width) const;
    double heightOf(const TReportBand &band, const std::vector<Prepared> &prep) const;
    QString textOf(TReportElement &e, const TReportContext &c) const;
    void drawWhole(const TReportBand &band, const std::vector<Prepared> &prep, double top);
    void drawSplit(const TReportBand &band, const std::vector<Prepared> &prep);
    void drawElement(const Prepared &p, double bandTop, int firstLine, int lineCount, double lineTop);
    void setFont(const TPrintFont &font);

    TBandedReport &m_r;
    TPrintObject &m_prn;
    int m_total;
    QDateTime m_printedAt;

    int m_page = 1;
    double m_y = 0;
    double m_top = 0;      // where bands start on a page
    double m_bottom = 0;   // where the page footer starts
    double m_bodyTop = 0;  // below the page's headers
    bool m_body = false;   // anything but headers printed on this page
    int m_open = 0;        // groups whose header printed and footer not yet
    int m_detailOnPage = 0;
    int m_rowIndex = -1;
};
