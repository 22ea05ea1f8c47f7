// The help screen and the palette menu.
#pragma once

// Waits for one key and consumes it; of an extended key only the first code (0), so its scan
// code stays waiting.
void showHelp();
// True when the user left it with Esc as the first key of its prompt.
bool paletteMenu();
