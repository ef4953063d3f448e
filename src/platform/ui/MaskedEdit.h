#pragma once

#include <QString>

class QLineEdit;

namespace ui {

// Gives a line edit an input mask (Qt's notation, "00:00;_"; empty for
// none), as every masked field of the program takes one. A click in the
// field that lands past the first place still free puts the caret on that
// place, so the digits typed next go in from there, as they do after Tab;
// a click on what was typed already keeps the caret where it fell, to mend
// that character. A mask changed later (a date field that has one only
// while it is edited) keeps the rule.
void setInputMask(QLineEdit *edit, const QString &mask);

// The first place of `edit`'s mask still showing its blank, or -1 when
// every place is filled (or the edit has no mask).
int firstFreePlace(const QLineEdit *edit);

} // namespace ui
