#pragma once

class QDialog;

// Return in a dialog: in any of its fields it presses the one button the
// dialog names its default (setDefault), or nothing where it names none;
// on a push button that has the keyboard it presses that button. Left to
// itself the toolkit makes the first button after the focus the default of
// a dialog that names none, and any button the default once it has had the
// focus, so that Return after typing an amount could press "Payment In
// Full". Every dialog of the program goes through here as it shows (an
// application event filter); Qt's own dialogs (message boxes, file and print
// dialogs) keep their own rules.
namespace ui {

// Every push button of `dialog` but its default stops being an automatic
// default (setAutoDefault(false)).
void keepOwnDefaultButton(QDialog *dialog);
// Installs the filter that applies keepOwnDefaultButton to each dialog as it
// shows and gives Return on a focused push button to that button.
void installDefaultButtonRule();

} // namespace ui
