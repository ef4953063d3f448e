/*
 * Presents the phone list as a sheet of table cells. load copies each phone's number and key into
 * a row, the user types in the number cells, and store rebuilds the list from the rows that are
 * not blank. Only cellChanged sets the changed mark, so load and removeSheetRow block signals to
 * keep their own cell writes from counting. setCell creates cells only for text that is not empty,
 * so most of the 1000 rows hold no items.
 */
#include "setup/forms/PhoneGridWidget.h"

#include "platform/db/MemTable.h"
#include "platform/ui/TextCellDelegate.h"
#include "setup/SetupDM.h"
#include "setup/forms/EditorUtils.h"

#include <QHeaderView>

PhoneGridWidget::PhoneGridWidget(QWidget *parent) : QTableWidget(RowCount, 3, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setColumnWidth(0, 12);
    setColumnWidth(IdCol, 6);
    // The key is kept with its number but is nothing the user reads.
    setColumnHidden(IdCol, true);
    horizontalHeader()->setSectionResizeMode(NumberCol, QHeaderView::Stretch);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setupforms::fixedFirstColumn(this);
    // A number is typed no longer than the phone list keeps it.
    auto *cells = new ui::TextCellDelegate(this);
    // The delegate limits typing in the number column to the PhoneNo field's width; if the phone
    // list has no such field, no limit is set.
    const FieldList phones = TSetupDM::PhonesMemFields();
    if (const FieldInfo *phone = findField(phones, QStringLiteral("PhoneNo")))
        cells->setTextWidth(NumberCol, phone->width);
    setItemDelegate(cells);
    connect(this, &QTableWidget::cellChanged, this, [this] { m_changed = true; });
}

QString PhoneGridWidget::cellText(int row, int col) const
{
    const QTableWidgetItem *cell = item(row, col);
    return cell ? cell->text() : QString();
}

void PhoneGridWidget::setCell(int row, int col, const QString &text)
{
    QTableWidgetItem *cell = item(row, col);
    if (!cell) {
        // A missing cell already reads as empty, so a blank text creates nothing; an existing cell
        // is emptied, not removed.
        if (text.isEmpty())
            return;
        cell = new QTableWidgetItem;
        // Only the number is typed; the key cell is read-only.
        if (col != NumberCol)
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        setItem(row, col, cell);
    }
    cell->setText(text);
}

QString PhoneGridWidget::number(int row) const
{
    return cellText(row, NumberCol);
}

qint64 PhoneGridWidget::storedId(int row) const
{
    // A blank key reads as 0, which is the key that store gives a number typed here.
    return cellText(row, IdCol).toLongLong();
}

void PhoneGridWidget::setNumber(int row, const QString &number)
{
    setCell(row, NumberCol, number);
}

void PhoneGridWidget::load(const db::MemTable &phones)
{
    // Without the blocker, every cell the refill writes would emit cellChanged.
    const QSignalBlocker quiet(this);
    setUpdatesEnabled(false);
    clearContents();
    setupforms::fixFirstColumnCells(this, 0, RowCount - 1);
    int row = 0;
    for (const db::Row &phone : phones) {
        // Phones past the sheet's last row are left out of it.
        if (row >= RowCount)
            break;
        setCell(row, NumberCol, phone.text(QStringLiteral("PhoneNo")));
        const qint64 id = phone.integer(QStringLiteral("ID"));
        // A key of 0 or less is shown blank, so it is stored back as 0.
        setCell(row, IdCol, id > 0 ? QString::number(id) : QString());
        ++row;
    }
    setCurrentCell(0, NumberCol);
    setUpdatesEnabled(true);
    m_changed = false;
}

void PhoneGridWidget::store(db::MemTable &phones) const
{
    phones.clear();
    for (int row = 0; row < RowCount; ++row) {
        const QString typed = number(row);
        // Rows of only spaces are skipped, but a number that is kept is stored untrimmed.
        if (typed.trimmed().isEmpty())
            continue;
        Record phone = phones.newRecord();
        phone.setValue(QStringLiteral("ID"), storedId(row));
        phone.setValue(QStringLiteral("PhoneNo"), typed);
        phones.append(phone);
    }
}

void PhoneGridWidget::removeSheetRow(int row)
{
    if (row < 0 || row >= RowCount)
        return;
    const QSignalBlocker quiet(this);
    // Removing row 3 copies row 4 into 3, row 5 into 4, and so on up to 999 into 998; because of
    // the blocker, the shift alone does not set the changed mark.
    for (int r = row; r < RowCount - 1; ++r) {
        for (int col : {NumberCol, IdCol})
            setCell(r, col, cellText(r + 1, col));
    }
    setCell(RowCount - 1, NumberCol, QString());
    setCell(RowCount - 1, IdCol, QString());
}
