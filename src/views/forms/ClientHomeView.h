#pragma once

#include "views/forms/RecordGridView.h"

class Record;
class TViewsDM;

// The one-screen summary per client: unbilled time, time billed in From..Thru
// and receivables, the last row the bold total. The single- and
// multi-currency views differ only in how an amount is shown and in the
// grid's measures.
// Rows as the user sees them (RowCount, CellText...): row 0 is the heading.
class TClientHomeView : public TRecordGridView
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 49000;

    TViewsDM *ViewsDM() const { return m_dm; }

    Q_INVOKABLE void LoadHomeView();
    void AdvPanel1AnchorClick(const QString &anchor) override;

protected:
    struct Measures
    {
        QVector<int> widths;
        int rowHeight;
        bool stretchVisible;
    };
    TClientHomeView(TKVAcctDM &kvacct, Measures measures, QWidget *parent);

    // An amount field of a CltHomeMem row as the cell shows it.
    virtual QString amountText(const db::Row &row, const QString &field) const = 0;

    void reloadForDates() override { LoadHomeView(); }

private:
    TViewsDM *m_dm;
};
