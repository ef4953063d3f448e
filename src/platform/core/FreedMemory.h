#pragma once

namespace korvel {

// Gives the memory the heap holds free back to the system. After a large
// piece of work has freed what it took (the pages and rows of a long
// report), the heap keeps most of it mapped: the few small blocks still in
// use among the freed ones hold it there, and what is free at its top is
// kept for the next piece of work up to a limit (ui::Application).
void giveBackFreedMemory();

} // namespace korvel
