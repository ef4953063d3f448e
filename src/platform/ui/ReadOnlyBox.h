#pragma once

class QLineEdit;

namespace ui {

// A box that only shows a value (the client or project a screen is about):
// read-only, and however it is filled (bound to a field or set by the
// screen) it shows the start of its text, where a name tells what it is.
// Where the text runs on past the box, a "…" at its right edge says so and
// the whole text shows on hover.
void makeReadOnlyBox(QLineEdit *edit);

// The text runs on past what the box shows.
bool textRunsOn(const QLineEdit *edit);

} // namespace ui
