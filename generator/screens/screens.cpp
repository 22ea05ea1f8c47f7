// Placeholder until the text screens land.
#include "generator/screens/screens.h"

bool waitKeyOrEscape() {
    return true;
}
void readAnswer() {}
double convertReal(std::string_view) {
    return 0;
}
bool colorMenu() {
    return true;
}
void iterationsPrompt() {}
void showHelp() {}
bool paletteMenu() {
    return true;
}
void optionsMenu() {}
