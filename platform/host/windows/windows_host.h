// Windows' console for the window programs.
#pragma once

// Connects standard output and standard error to the console that started the program,
// when they lead nowhere and there is one (a window program gets no console of its own).
// Returns whether standard output is a console that shows ANSI colours.
bool useStartingConsole();
