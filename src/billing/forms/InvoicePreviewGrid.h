#pragma once

#include "platform/core/Money.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QStyledItemDelegate>
#include <QVector>

// One row of an invoice preview: a line (time log or expense), a heading, a
// total, a comments row or a blank row. What a row shows is worked out from
// these fields when the grid asks, so building and re-totalling thousands of
// lines formats nothing.
struct TPreviewRow
{
    enum Look { Plain, Heading, Total };

    int kind = 0;
    Look look = Plain;
    QString text;              // the Description (or Task) column
    QDate date;
    double units = 0.0;
    double rate = 0.0;
    Money amt;                 // a line's amount to bill; a total row's sum
    Money tax;
    bool isLine = false;       // a time or expense line: amounts shown only while included
    bool checkable = false;    // Select and Override boxes
    bool selected = true;      // the Select box
    bool overridden = false;   // the Override box
    bool included = true;
    int id = 0;
    int job = 0;
    int task = 0;
    QString original;          // a comments row's text as built
};

// The rows of an invoice preview for a table view: the eight visible
// columns Select, Override, Description, Date, Hours / Units, Rate, Amount
// and Tax. Ticking a box stores its state and reports it through
// boxToggled, once the row holds the new state.
class TInvoicePreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { SelectCol, OverrideCol, DescrCol, DateCol, UnitsCol, RateCol, AmountCol, TaxCol, ColumnCount };

    explicit TInvoicePreviewModel(QObject *parent = nullptr);

    void setHeadings(const QStringList &headings);
    void setHeading(int col, const QString &heading);
    void setRows(QVector<TPreviewRow> rows);
    const QVector<TPreviewRow> &rows() const { return m_rows; }
    const TPreviewRow &row(int r) const { return m_rows.at(r); }
    // Changes one row; the grid redraws it.
    TPreviewRow &editRow(int r) { return m_rows[r]; }
    void rowEdited(int r);
    // The amounts of every row may have changed.
    void amountsChanged();

    // What a cell shows.
    QString cellText(int r, int col) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void boxToggled(int row, int col);

private:
    QVector<TPreviewRow> m_rows;
    QStringList m_headings;
    QFont m_bold;
};

// Draws the Select and Override boxes in the middle of their cells and
// ticks them on a click anywhere in the cell or on the space bar: the boxes
// are the only thing in those cells, and a small target in a long list is
// easy to miss.
class TPreviewBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
