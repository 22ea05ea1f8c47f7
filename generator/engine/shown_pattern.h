// The pattern on the screen: what a save writes beside the picture, so that the picture can be
// drawn again.
#pragma once

#include "generator/engine/patterns.h"

// Called by the pattern kinds as a pattern starts (its window's bounds in order, as drawn)
// and when its last column is drawn.
void notePatternStart(const PatternParameters &parameters);
void notePatternEnd();

// The parameters of the pattern drawn last, noted when it started.
const PatternParameters &shownPattern();
// Whether that pattern is complete and the screen still shows exactly the picture it drew.
bool screenShowsPattern();
