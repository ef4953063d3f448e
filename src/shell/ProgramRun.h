#pragma once

// The program from its splash screen to the settings written at its end:
// runs the main window until it closes and returns the exit code. The
// application object is the caller's (main, or a test that drives the
// program from its event loop).
int runProgram();
