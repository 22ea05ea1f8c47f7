// The text screens made of prompts: the colour menu, the iterations prompt and the general
// options menu (which takes in the palette menu).
#pragma once

// True when the user left it with Esc as the first key of a prompt.
bool colorMenu();
void iterationsPrompt();
void optionsMenu();
