#include "platform/report/BandedReport.h"

#include "platform/core/FreedMemory.h"
#include "platform/print/PrintSink.h"
#include "platform/report/BandLayout.h"

#include <utility>

TReportBand &TReportGroup::Header(double height)
{
    if (!header)
        header = std::make_unique<TReportBand>(TBandType::GroupHeader, height);
    return *header;
}

TReportBand &TReportGroup::Footer(double height)
{
    if (!footer)
        footer = std::make_unique<TReportBand>(TBandType::GroupFooter, height);
    return *footer;
}

TBandedReport::TBandedReport() = default;
TBandedReport::~TBandedReport() = default;

void TBandedReport::SetData(RecordSet rows)
{
    m_rows = std::move(rows);
    m_table = db::MemTable();
    m_fromTable = false;
    forgetMadeRows();
}

void TBandedReport::SetData(db::MemTable rows)
{
    m_rows = RecordSet();
    m_table = std::move(rows);
    m_fromTable = true;
    forgetMadeRows();
}

void TBandedReport::forgetMadeRows()
{
    for (int k = 0; k < 2; ++k) {
        m_made[k] = Record();
        m_madeRow[k] = -1;
    }
}

int TBandedReport::RowCount() const
{
    return m_fromTable ? m_table.count() : int(m_rows.size());
}

const Record &TBandedReport::rowAt(int i) const
{
    if (!m_fromTable)
        return m_rows.at(i);
    for (int k = 0; k < 2; ++k)
        if (m_madeRow[k] == i)
            return m_made[k];
    m_madeLast = 1 - m_madeLast;
    m_made[m_madeLast] = m_table.at(i).toRecord();
    m_madeRow[m_madeLast] = i;
    return m_made[m_madeLast];
}

TReportBand &TBandedReport::Band(TBandType type, double height)
{
    for (auto &b : m_bands)
        if (b->type == type)
            return *b;
    m_bands.push_back(std::make_unique<TReportBand>(type, height));
    return *m_bands.back();
}

bool TBandedReport::HasBand(TBandType type) const
{
    return std::any_of(m_bands.begin(), m_bands.end(), [type](const auto &b) { return b->type == type; });
}

TReportGroup &TBandedReport::AddGroup(TReportExpr key)
{
    m_groups.push_back(std::make_unique<TReportGroup>(std::move(key)));
    return *m_groups.back();
}

double TBandedReport::PageWidth() const
{
    const double h = PaperSize == Legal ? 14.0 : 11.0;
    return Orientation == poLandscape ? h : 8.5;
}

double TBandedReport::PageHeight() const
{
    const double h = PaperSize == Legal ? 14.0 : 11.0;
    return Orientation == poLandscape ? 8.5 : h;
}

double TBandedReport::BodyWidth() const
{
    return PageWidth() - MarginLeft - MarginRight;
}

bool TBandedReport::Prepare(TPrintObject &prn)
{
    if (!m_load && RowCount() == 0 && !PrintIfEmpty)
        return false;
    const QDateTime at = PrintedAt.isValid() ? PrintedAt : QDateTime::currentDateTime();
    auto setUp = [this](TPrintObject &p) {
        p.Title = Title;
        p.Orientation = Orientation;
        p.PaperSize = PaperSize;
        p.PrintPageNumbers = false;
        p.PreviewStyle = TPreviewStyle::Designer;
    };
    // "Page n of N" needs the count before the pages are laid out: count
    // them on a scratch engine first.
    bool needsTotal = false;
    auto look = [&](TReportBand *b, auto &self) -> void {
        if (!b)
            return;
        for (const TReportElement &e : b->elements)
            if (e.kind == TReportElement::System && e.sys == TSysData::PageNumberOfTotal)
                needsTotal = true;
        for (auto &c : b->children)
            self(c.get(), self);
    };
    for (auto &b : m_bands)
        look(b.get(), look);
    for (auto &g : m_groups) {
        look(g->header.get(), look);
        look(g->footer.get(), look);
    }
    // Begins the layout on `p`; the rows still to be read are read first,
    // in the layout's time.
    const auto begin = [&](TPrintObject &p) {
        setUp(p);
        p.BeginReport();
        if (m_load) {
            const TReportLoader load = std::exchange(m_load, {});
            load([&p] { p.Breathe(); });
            if (RowCount() == 0 && !PrintIfEmpty) {
                p.CancelReport();
                return false;
            }
        }
        return true;
    };
    int total = 0;
    if (needsTotal) {
        TPrintObject scratch;
        if (!begin(scratch))
            return false;
        TBandLayout(*this, scratch, 0, at).Run();
        total = scratch.PageCount();
        scratch.CancelReport();
    }
    if (!begin(prn))
        return false;
    TBandLayout(*this, prn, total, at).Run();
    return true;
}

void TBandedReport::finish(bool preview)
{
    m_prn.Preview = preview;
    bool laidOut = false;
    try {
        laidOut = Prepare(m_prn);
    } catch (const TReportCancelled &) {
        // The person stopped the layout; its pages are gone already.
        m_prn.CancelReport();
    } catch (...) {
        // An error on the way (the rows could not be read): the layout and
        // what it holds go before the error is shown.
        m_prn.CancelReport();
        m_load = {};
        SetData(RecordSet());
        throw;
    }
    // Laid out (or cancelled), the report needs its rows no more: they go
    // before the preview opens, and what they took goes back to the system
    // with the pages when it closes.
    m_load = {};
    SetData(RecordSet());
    if (laidOut)
        m_prn.EndReport();
    else
        korvel::giveBackFreedMemory();
}

void TBandedReport::Preview()
{
    finish(true);
}

void TBandedReport::Preview(const TReportLoader &load)
{
    m_load = load;
    finish(true);
}

void TBandedReport::Print()
{
    finish(false);
}
