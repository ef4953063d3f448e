#include "platform/report/BandedReport.h"

#include "platform/report/BandLayout.h"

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
    if (m_rows.isEmpty() && !PrintIfEmpty)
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
    int total = 0;
    if (needsTotal) {
        TPrintObject scratch;
        setUp(scratch);
        scratch.BeginReport();
        TBandLayout(*this, scratch, 0, at).Run();
        total = scratch.PageCount();
        scratch.CancelReport();
    }
    setUp(prn);
    prn.BeginReport();
    TBandLayout(*this, prn, total, at).Run();
    return true;
}

void TBandedReport::finish(bool preview)
{
    m_prn.Preview = preview;
    if (Prepare(m_prn))
        m_prn.EndReport();
}

void TBandedReport::Preview()
{
    finish(true);
}

void TBandedReport::Print()
{
    finish(false);
}
