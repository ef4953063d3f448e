#pragma once

#include <QString>
#include <QVector>

// One `Currency` row as the screens read it.
struct TCurrencyRow
{
    int Id = 0;
    QString Descr;
    QString Symbol;
    QString InvDescr;
    double ExchangeRate = 0.0;
    bool BaseCurrencyFlag = false;
    QString CurrencySymbol; // amount template, "%" for the number
    bool operator==(const TCurrencyRow &) const = default;
};

// One `Language` row: the text the company prints for an invoice label.
struct TLanguageRow
{
    int ID = 0;
    int LanguageId = 0;
    QString Language;
    int LabelId = 0;
    QString Label;
    QString LabelDescr;
    QString Caption;
    int MaxWidth = 0;
};

// A read-only copy of a small table kept in memory, ordered by its key. It
// has one current row shared by every reader, as the views and reports
// expect: Locate moves it, and a failed Locate leaves it where it was.
template <class Row, int Row::*Key>
class TMemTable
{
public:
    void clear()
    {
        m_rows.clear();
        m_current = 0;
    }
    void append(const Row &row) { m_rows.append(row); }
    const QVector<Row> &rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int count() const { return int(m_rows.size()); }

    // The row with that key, without moving the current row.
    const Row *find(int key) const
    {
        for (const Row &r : m_rows)
            if (r.*Key == key)
                return &r;
        return nullptr;
    }
    bool Locate(int key)
    {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].*Key == key) {
                m_current = i;
                return true;
            }
        return false;
    }
    void First() { m_current = 0; }
    // The current row; nullptr when the table is empty.
    const Row *current() const { return m_rows.isEmpty() ? nullptr : &m_rows[m_current]; }

private:
    QVector<Row> m_rows;
    int m_current = 0;
};

using TCurrencyMem = TMemTable<TCurrencyRow, &TCurrencyRow::Id>;
using TLanguageMem = TMemTable<TLanguageRow, &TLanguageRow::LabelId>;
