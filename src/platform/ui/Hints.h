#pragma once

class QWidget;

// Hints are the tooltips of toolbar buttons and links. Their timing is one
// setting for the whole program: how long the mouse rests before a hint
// shows (the pause) and how long it stays (the hide pause).
namespace ui {

int hintPause();
void setHintPause(int ms);
int hintHidePause();
void setHintHidePause(int ms);
// Makes the application's style follow the pause (main calls it once).
void installHintTiming();

// Whether a widget shows its hint; off swallows its tooltips.
void setShowsHints(QWidget *widget, bool on);
bool showsHints(const QWidget *widget);

} // namespace ui
