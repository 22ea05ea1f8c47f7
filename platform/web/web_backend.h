// The web page backend: the machine's screen on a canvas, keys from the page, the clock
// and the waits of a browser, where every blocking call gives the page back while it waits.
#pragma once

#include <string>
#include <string_view>

// The folder of the lasting storage where pictures are saved and looked for.
constexpr const char *pictureFolder = "/pictures";

// Which program the page runs: "generator" or "viewer".
std::string pageProgram();

// Runs `program` on the page with the words of the page's address as its command line and
// leaves its last text screen in sight: the exit code.
int runOnWebPage(int argc, char **argv, void (*program)());

// The USB HID usage code of the key that a browser names by its position
// (KeyboardEvent.code, "KeyA", "ArrowUp" ...); 0 for a name it does not know.
int usageCodeForDomCode(std::string_view code);
