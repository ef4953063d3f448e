#pragma once

// Key presses a screen makes on its own behalf. They act at once on the
// widget that has the keyboard focus by calling what the key would do (the
// focus moves, the current row steps, the text is selected, help opens);
// no key event is put into the input stream. Virtual key codes are the
// Windows ones the screens were written against.
namespace vk {
constexpr int Tab = 9;
constexpr int Shift = 16;
constexpr int Ctrl = 17;
constexpr int Alt = 18;
constexpr int End = 35;
constexpr int Up = 38;
constexpr int Down = 40;
constexpr int F1 = 112;
} // namespace vk

enum KeyShift { ShiftNone = 0, ShiftShift = 1, ShiftAlt = 2, ShiftCtrl = 4 };

// Returns false when the key means nothing to the focused widget (or no
// widget has the focus).
bool SendKeyPress(int virtualKey, int shift, bool extended);
bool SendKey(int virtualKey);
bool SendTabKey();
bool SendUpKey();
bool SendDownKey();
// Selects from the caret to the end of the focused edit's text.
bool SendShiftEndKeys();
