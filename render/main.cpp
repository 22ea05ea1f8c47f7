#include "platform/services.h"
#include "render/outputs.h"
#include "render/render.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char **argv) {
    const std::vector<std::string> arguments = programArguments(argc, argv);
    // Ctrl+C while a picture is written leaves no part of it behind.
    removeTemporaryFilesOnSignals();
    return runRender(arguments, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
