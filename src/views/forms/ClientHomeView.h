#pragma once

#include "views/forms/RecordGridView.h"

class Record;
class TViewsDM;

// The one-screen summary per client: unbilled time, time billed in From..Thru
// and receivables, the last row the bold total. A single-currency company
// sees whole currency units, a multi-currency one amounts in the base
// currency's template, each with the grid's own measures. The shape follows
// the company's currencies while the view is open, whichever of the two
// named forms it was opened as.
// Rows as the user sees them (RowCount, CellText...): row 0 is the heading.
class TClientHomeView : public TRecordGridView
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 49000;

    TViewsDM *ViewsDM() const { return m_dm; }
    // Whether the view shows the multi-currency shape.
    bool ShowsCurrencies() const { return m_multi; }

    Q_INVOKABLE void LoadHomeView();
    void AdvPanel1AnchorClick(const QString &anchor) override;
    // The company's currencies changed: the view takes the shape and the
    // figures a view opened now would show, on the same dates and row.
    void FollowCurrencies();

protected:
    explicit TClientHomeView(TKVAcctDM &kvacct, QWidget *parent);

    void reloadForDates() override { LoadHomeView(); }

private:
    // An amount field of a CltHomeMem row as the cell shows it.
    QString amountText(const db::Row &row, const QString &field) const;
    // The grid's measures for the shape in force.
    void takeShape();
    // The grid filled from CltHomeMem as it stands.
    void showHomeMem();

    TViewsDM *m_dm;
    bool m_multi = false;
};
