#include "platform/arguments.h"
#include "render/render.h"

#include <iostream>

int main(int argc, char **argv) {
    const std::vector<std::string> arguments = programArguments(argc, argv);
    return runRender(arguments, std::cout, std::cerr);
}
