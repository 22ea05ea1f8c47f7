// The generator program: start-up, then the main loop.
#pragma once

void runGenerator();
