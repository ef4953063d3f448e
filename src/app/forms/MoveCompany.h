#pragma once

#include "platform/db/Record.h"

class TKVAcctDM;
class QWidget;

namespace movecompany {

// How a moved company is listed for the user to choose: its name and folder.
QString choiceText(const Record &localRow);

// Moves the local company of `localRow` to the server with a progress
// window over `parent` (rows copied of all rows, and the table), then says
// where it is now. Throws AppError when the move fails (nothing is then on
// the server).
void moveWithProgress(TKVAcctDM &kv, const Record &localRow, QWidget *parent, const QString &title);

} // namespace movecompany
