// Placeholder until the pattern engine lands.
#include "generator/engine/patterns.h"

void runJuliaPatterns() {}
void runMandelPatterns() {}
