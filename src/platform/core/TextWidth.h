#pragma once

#include <QString>

namespace korvel {

// The number of columns a text takes in a fixed-pitch display (a terminal,
// a text editor with a monospaced font): East Asian wide and full-width
// characters and emoji take two, combining marks and other zero-width
// characters none, every other character one. Counted per grapheme (a base
// with its marks, an emoji sequence joined by ZWJ, a flag), so that a
// character as the reader sees it is counted once.
int displayWidth(const QString &text);

} // namespace korvel
