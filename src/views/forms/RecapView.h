#pragma once

#include "platform/db/MemTable.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QTableView;
class QToolButton;
class TKVAcctDM;
class TParamsDM;
namespace db { class RecordTableModel; }

// What the client and employee recaps share: the header of links, the
// From/Thru dates on the view's own parameters, and the grid of one row per
// client or employee under two heading rows ("Hours" and "Billings" over
// "Today", "Month", "Period"), the last row the bold total.
class TRecapView : public QWidget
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

    QLabel *AdvPanel1;
    QLabel *HTMLabel1;
    QLabel *Label6;
    QDateEdit *FromDateEdit;
    QToolButton *FromDateBtn;
    QLabel *Label2;
    QDateEdit *ThruDateEdit;
    QToolButton *ThruDateBtn;
    QTableView *DataGrid;
    QLabel *CurrencyLbl;

    TParamsDM *Params() const { return m_params; }
    QDate FromDate() const;
    QDate ThruDate() const;

    // Rows as the user sees them: 0 and 1 are the headings.
    int RowCount() const;
    QString CellText(int row, int col) const;
    bool CellIsBold(int row, int col) const;
    Qt::Alignment CellAlignment(int row, int col) const;

    Q_INVOKABLE virtual void LoadRecap() = 0;
    virtual void PrintRecap() = 0;
    virtual void AdvPanel1AnchorClick(const QString &anchor);

protected:
    TRecapView(TKVAcctDM &kvacct, Setup setup, QWidget *parent);

    // Shows the recap table under the headings.
    void showRecap(const db::MemTable &recap);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    TKVAcctDM &m_kvacct;
    Setup m_setup;

private:
    void datesToParams();
    void stepDate(QDateEdit *edit, int days);
    void pickDate(QDateEdit *edit);

    TParamsDM *m_params;
    db::RecordTableModel *m_model;
};
