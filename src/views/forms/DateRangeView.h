#pragma once

#include <QDate>
#include <QVector>
#include <QWidget>
#include "platform/ui/ShownFor.h"

namespace ui {
class DateEdit;
}
class QLabel;
class QTableView;
class QToolButton;
class QVBoxLayout;
class TKVAcctDM;
class TParamsDM;
class TViewReads;

// The frame the date-range views share: a header of links with a Close link,
// From/Thru date edits kept on the view's own parameters ("+"/"-" step a day,
// Enter acts as Tab when the user asked for it, leaving an edit or picking a
// date reloads), and a grid below that stretches with the window.
class TDateRangeView : public QWidget
{
    Q_OBJECT
public:
    QLabel *AdvPanel1;
    QLabel *HTMLabel1;
    QLabel *Label6;
    ui::DateEdit *FromDateEdit;
    QToolButton *FromDateBtn;
    QLabel *Label2;
    ui::DateEdit *ThruDateEdit;
    QToolButton *ThruDateBtn;

    TParamsDM *Params() const { return m_params; }
    QDate FromDate() const;
    QDate ThruDate() const;

    virtual void AdvPanel1AnchorClick(const QString &anchor) = 0;

    struct Frame
    {
        QString caption;
        int helpContext = 0;
        QString title;        // bold panel title, none when empty
        QStringList anchors;  // panel links in order
        QDate fromDate;       // first date shown; the last is today
        bool namedLabels = true;  // "From:"/"Thru:" as Label6/Label2, buddies of their edits
        bool tightLayout = true;  // no spacing between header, dates and grid
    };

    ~TDateRangeView() override;

protected:
    TDateRangeView(TKVAcctDM &kvacct, const Frame &frame, QWidget *parent);

    // Rebuilds for the dates now in the parameters.
    virtual void reloadForDates() = 0;
    // Reads again for the dates on screen and the settings in force, as
    // Refresh does.
    virtual void reread() { reloadForDates(); }

    // What the view's reads share: the hourglass and breaths of a long read,
    // memory given back when narrowed.
    TViewReads &reads() const { return *m_reads; }
    // From now on the view reads again as if opened now when the company's
    // currencies change, `grid` keeping the row selected (the row of the
    // same names in `nameColumns`).
    void followCurrencies(QTableView *grid, QVector<int> nameColumns);

    // A read of the view's rows begins (before its first statement): what
    // it reads stands as the tables it reads stand now. Every read through
    // reads() marks so by itself.
    void readBegins();
    // From now on the view reads again when it is brought to the front or
    // its window is activated, if anything it reads was written since its
    // read (a view with a Refresh link).
    void readWhenFronted();

    // Where the view puts its grid, under the dates.
    QVBoxLayout *viewLayout() const { return m_layout; }
    // The look every grid of these views has.
    static void setUpGrid(QTableView *grid, int rowHeight);
    // The grid whose columns follow the window's width.
    void setStretchGrid(QTableView *grid, bool visibleOnly);

    void datesToParams();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    TKVAcctDM &m_kvacct;

private:
    // Reloads for the dates entered unless they are those shown.
    void datesEntered();
    void stepDate(ui::DateEdit *edit, int days);
    void pickDate(ui::DateEdit *edit);

    TParamsDM *m_params;
    QVBoxLayout *m_layout;
    TViewReads *m_reads;
    QTableView *m_stretchGrid = nullptr;
    bool m_stretchVisible = false;
    ui::ShownFor m_datesShown;
};
