#pragma once

#include "platform/db/MemTable.h"
#include "platform/db/Record.h"
#include "platform/print/PrintObject.h"
#include "platform/report/ReportBand.h"

#include <functional>
#include <memory>
#include <vector>

// A group of rows sharing the value of an expression (outer groups first).
struct TReportGroup
{
    explicit TReportGroup(TReportExpr key) : key(std::move(key)) {}

    TReportExpr key;
    bool forceNewPage = false;   // every group starts on a page of its own
    bool repeatHeader = false;   // the header is printed again at the top of each page the group goes on to
    std::unique_ptr<TReportBand> header;
    std::unique_ptr<TReportBand> footer;

    TReportBand &Header(double height = 0.2);
    TReportBand &Footer(double height = 0.2);
};

// A banded report: title, page header, column header, group headers and
// footers, detail (with child bands), summary and page footer, laid out over
// a set of rows and drawn through the print engine's page store. It stands
// in for the report designer: reports build their bands in code and open in
// the report preview (through the print sink) or print.
//
// Positions are inches; element lefts count from the left margin.
class TBandedReport
{
public:
    TBandedReport();
    virtual ~TBandedReport();

    QString Title;                     // print job title and the preview's caption
    TPrinterOrientation Orientation = poPortrait;
    PaperSizes PaperSize = Letter;
    double MarginTop = 0.5, MarginBottom = 0.5, MarginLeft = 0.5, MarginRight = 0.5;
    TPrintFont Font{QStringLiteral("Arial"), 8, {}};
    bool PrintIfEmpty = true;          // an empty data set still prints its page
    bool PrintFirstPageHeader = true;  // the page header on page 1 too
    bool PrintLastPageFooter = true;
    QDateTime PrintedAt;               // the time printed on the pages; now when left null

    // The band of that type (title, page header, column header, detail,
    // summary, page footer), made on first use with the given height.
    TReportBand &Band(TBandType type, double height = 0.2);
    bool HasBand(TBandType type) const;
    TReportGroup &AddGroup(TReportExpr key);
    int GroupCount() const { return int(m_groups.size()); }
    TReportGroup &Group(int level) { return *m_groups[size_t(level)]; }

    // The rows the report prints, as records or as a table (a data module's,
    // given up to the report: its rows are read one at a time as they
    // print, never all turned into records). The report lets them go once
    // its pages are laid out.
    void SetData(RecordSet rows);
    void SetData(db::MemTable rows);
    int RowCount() const;

    // Width between the margins.
    double BodyWidth() const;
    double PageWidth() const;
    double PageHeight() const;

    // Lays the report out on `prn` (which it begins); the report is then
    // recorded there, ready for EndReport. False (and nothing begun) when
    // there is nothing to print.
    bool Prepare(TPrintObject &prn);
    // Opens the report in the report preview; returns when it closes, or
    // when the person cancelled its layout (no preview then).
    void Preview();
    // The same for a report whose rows take a while to read: `load` reads
    // them (SetData) as the layout begins, so that the program keeps
    // painting and the person may cancel meanwhile, as long as it calls
    // `breathe` every few hundred rows (which throws TReportCancelled when
    // the person has cancelled).
    using TReportLoader = std::function<void(const std::function<void()> &breathe)>;
    void Preview(const TReportLoader &load);
    // Prints straight away.
    void Print();
    TPrintObject &Printer() { return m_prn; }

private:
    friend class TBandLayout;
    void finish(bool preview);
    // Row i; a table's row is made a record on first use, and the two used
    // last are kept (a group footer sees the row before the current one).
    const Record &rowAt(int i) const;
    void forgetMadeRows();

    TReportLoader m_load; // read at the start of the next layout
    RecordSet m_rows;
    db::MemTable m_table;
    bool m_fromTable = false;
    mutable Record m_made[2];
    mutable int m_madeRow[2] = {-1, -1};
    mutable int m_madeLast = 0;
    std::vector<std::unique_ptr<TReportBand>> m_bands;
    std::vector<std::unique_ptr<TReportGroup>> m_groups;
    TPrintObject m_prn;
};
