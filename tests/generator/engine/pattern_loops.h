// The pattern loops as the generator's main loop runs them: Esc ends the program after the
// column it comes in.
#pragma once

#include "generator/engine/patterns.h"
#include "generator/main_loop.h"

inline void juliaLoop() {
    runJuliaPatterns(generatorPatterns());
}

inline void mandelLoop() {
    runMandelPatterns(generatorPatterns());
}
