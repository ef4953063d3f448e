#pragma once

namespace korvel {
// Registers the pictures and help topics compiled into the screen library;
// call once before the first of them is read (main and the test support do).
void initUiResources();
} // namespace korvel
