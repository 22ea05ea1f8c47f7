// The two pattern kinds: each draws whole patterns until a key waits at the end of one.
#pragma once

void runJuliaPatterns();
void runMandelPatterns();
