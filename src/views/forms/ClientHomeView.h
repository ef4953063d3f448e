#pragma once

#include <QWidget>

class QDateEdit;
class QLabel;
class QTableView;
class QToolButton;
class Record;
class TKVAcctDM;
class TParamsDM;
class TViewsDM;
namespace db { class RecordTableModel; }

// The one-screen summary per client: unbilled time, time billed in From..Thru
// and receivables, the last row the bold total. The single- and
// multi-currency views differ only in how an amount is shown and in the
// grid's measures.
class TClientHomeView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 49000;

    QLabel *AdvPanel1;
    QLabel *HTMLabel1;
    QLabel *Label6;
    QDateEdit *FromDateEdit;
    QToolButton *FromDateBtn;
    QLabel *Label2;
    QDateEdit *ThruDateEdit;
    QToolButton *ThruDateBtn;
    QTableView *DataGrid;

    TParamsDM *Params() const { return m_params; }
    TViewsDM *ViewsDM() const { return m_dm; }
    QDate FromDate() const;
    QDate ThruDate() const;

    // Rows as the user sees them: row 0 is the heading.
    int RowCount() const;
    QString CellText(int row, int col) const;
    bool CellIsBold(int row, int col) const;
    Qt::Alignment CellAlignment(int row, int col) const;

    Q_INVOKABLE void LoadHomeView();
    void AdvPanel1AnchorClick(const QString &anchor);

protected:
    struct Measures
    {
        QVector<int> widths;
        int rowHeight;
        bool stretchVisible;
    };
    TClientHomeView(TKVAcctDM &kvacct, Measures measures, QWidget *parent);

    // An amount field of a CltHomeMem row as the cell shows it.
    virtual QString amountText(const Record &row, const QString &field) const = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    TKVAcctDM &m_kvacct;

private:
    void datesToParams();
    void stepDate(QDateEdit *edit, int days);
    void pickDate(QDateEdit *edit);

    bool m_stretchVisible;
    TParamsDM *m_params;
    TViewsDM *m_dm;
    db::RecordTableModel *m_model;
};
