#pragma once

#include "platform/db/MemTable.h"
#include "views/forms/RecordGridView.h"

class QLabel;
struct AcctContext;

// What the client and employee recaps share: the header of links, the
// From/Thru dates on the view's own parameters, and the grid of one row per
// client or employee under two heading rows ("Hours" and "Billings" over
// "Today", "Month", "Period"), the last row the bold total. Years of logs
// are read with the hourglass and the windows painting, and an open recap
// follows a change of the company's currencies at once.
// Rows as the user sees them (RowCount, CellText...): 0 and 1 are the headings.
class TRecapView : public TRecordGridView
{
    Q_OBJECT
public:
    struct Setup
    {
        QString caption;      // window caption
        QString title;        // panel title
        QStringList anchors;  // panel links in order
        int helpContext = 0;
        QString nameField;    // "CltName"
        QString nameHeading;  // "Client"
    };

    QLabel *CurrencyLbl;

    Q_INVOKABLE virtual void LoadRecap() = 0;
    virtual void PrintRecap() = 0;
    void AdvPanel1AnchorClick(const QString &anchor) override;

protected:
    TRecapView(TKVAcctDM &kvacct, Setup setup, QWidget *parent);

    // Shows the recap table under the headings, its amounts worked out
    // with the settings `ctx` (multi-currency marks the billings columns).
    void showRecap(const db::MemTable &recap, const AcctContext &ctx);

    void reloadForDates() override { LoadRecap(); }

    Setup m_setup;
};
