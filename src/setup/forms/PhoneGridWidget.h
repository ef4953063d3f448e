#pragma once

#include <QTableWidget>

namespace db {
class MemTable;
}

// The additional phones as a sheet of 1000 editable rows: a narrow fixed
// first column, the number, and a third column holding the key of the
// stored row (empty for a number typed here). Any typed change marks the
// phones as changed until the next load.
class PhoneGridWidget : public QTableWidget
{
    Q_OBJECT
public:
    static constexpr int RowCount = 1000;
    static constexpr int NumberCol = 1;
    static constexpr int IdCol = 2;

    explicit PhoneGridWidget(QWidget *parent = nullptr);

    // Fills the sheet from the phone list (`ID`, `PhoneNo`) and clears the
    // changed mark.
    void load(const db::MemTable &phones);
    // Replaces the phone list by the rows whose number is not blank, with
    // their keys (0 for a number typed here) and the number as typed.
    void store(db::MemTable &phones) const;
    // Moves every row below `row` up by one and blanks the last.
    void removeSheetRow(int row);

    QString number(int row) const;
    qint64 storedId(int row) const;
    void setNumber(int row, const QString &number);
    bool phonesChanged() const { return m_changed; }

private:
    QString cellText(int row, int col) const;
    void setCell(int row, int col, const QString &text);

    bool m_changed = false;
};
