#pragma once

class QTableView;

namespace ui {

// Return or Enter in `grid`, on a cell or in the cell's editor, takes what
// was typed and moves to the next visible cell to the right, from a row's
// last cell to the next row's first; on the grid's last cell it stays.
// The key goes no further: it never presses a button of the grid's window.
void enterAdvancesRight(QTableView *grid);

} // namespace ui
