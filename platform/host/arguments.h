// The words of the command line, in UTF-8, after the program's name.
#pragma once

#include <string>
#include <vector>

// On Windows the words are taken from the wide-character command line, so that names
// outside the current code page arrive intact; elsewhere they are argv as it is.
std::vector<std::string> programArguments(int argc, char **argv);
