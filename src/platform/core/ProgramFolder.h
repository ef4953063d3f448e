#pragma once

#include <QString>

namespace korvel {

// The one writable folder beside the program: $KORVEL_HOME when set, else
// ~/.local/share/KorvelBilling. Created when missing; no trailing separator.
QString programFolder();

// The file of that name in `folder`, matched without regard to letter case
// (files copied over from Windows keep whatever case they had). Returns the
// path of the exact name when no such file exists.
QString fileInFolder(const QString &folder, const QString &name);

} // namespace korvel
