// Names as Windows compares them, for the outputs of one run that do not exist yet: two
// names that Windows takes for one file must not be written as two.
#pragma once

#include <string>
#include <string_view>

// The path (UTF-8) in the form in which Windows would find the same file by it: `/` as `\`,
// letters in upper case, the trailing dots and spaces of the last name dropped, and a single
// trailing dot of a folder's name. Upper case is known for the Latin, Greek and Cyrillic
// letters; other characters are kept as they are, as are bytes that are not UTF-8.
std::string windowsNameKey(std::string_view path);
