/*
 * Copies the command line's words, leaving out argv[0].
 */
#include "platform/services.h"

// Needs argc of at least 1; 1 gives an empty list.
std::vector<std::string> programArguments(int argc, char **argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}
