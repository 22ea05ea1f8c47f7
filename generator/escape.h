// The generator's one way out: Esc and the exit banner.
#pragma once

// Ends the program through the exit banner when Esc is the next waiting key.
void checkEscape();
[[noreturn]] void exitBanner();
