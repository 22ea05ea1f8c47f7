// The pattern loops as the generator's main loop runs them: Esc ends the program after the
// column it comes in.
#pragma once

#include "generator/engine/patterns.h"
#include "generator/escape.h"

inline void juliaLoop() {
    runJuliaPatterns(checkEscape);
}

inline void mandelLoop() {
    runMandelPatterns(checkEscape);
}
