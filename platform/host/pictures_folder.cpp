/*
 * Works out the user's pictures folder from the desktop's user-dirs.dirs text and moves the
 * process into a folder of its own there. enterOwnPicturesFolder gets the parent from
 * userPicturesFolder, which reads the file and hands its text to picturesFolderIn, a parser that
 * touches neither disk nor environment. An empty string means "no folder" along this whole path.
 * Success changes the current folder of the whole process, so relative names used afterwards are
 * looked up there. On Windows the same two functions only report that no folder is known.
 */
#include "platform/host/pictures_folder.h"

#include "platform/host/host_files.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::string_view withoutBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // The end is also trimmed of "\r", so a file with CRLF line ends reads the same as one with
    // plain line feeds.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The value of a line KEY="VALUE" as the shell reads it: the quotes taken off, a backslash
// keeping the character after it.
std::string unquoted(std::string_view value) {
    // The size test keeps a lone quote from counting as both the opening and the closing one. A
    // value without both quotes comes back as it is, backslashes included.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return std::string(value);
    }
    value = value.substr(1, value.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The text a\"b gives a"b; a backslash that ends the value has nothing to protect and is
        // kept.
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        }
        text += value[i];
    }
    return text;
}

#ifndef _WIN32
// An unset variable and an empty one look the same to the callers.
std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool isFolder(const std::string &name) {
    struct stat status {};
    return stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes the folder where it is missing; its parent is made first when that is missing too.
bool makeFolder(const std::string &name, int depth) {
    // EEXIST is also given when a plain file has the name, so only a real folder counts as
    // success.
    if (mkdir(name.c_str(), 0755) == 0 || (errno == EEXIST && isFolder(name))) {
        return true;
    }
    const std::size_t slash = name.find_last_of('/');
    // Only a missing parent (ENOENT) is worth a second try. `depth` bounds how many levels may be
    // made, and a slash at 0 means that the parent is the root.
    if (errno != ENOENT || depth == 0 || slash == std::string::npos || slash == 0) {
        return false;
    }
    return makeFolder(name.substr(0, slash), depth - 1) && mkdir(name.c_str(), 0755) == 0;
}
#endif

} // namespace

std::string picturesFolderIn(std::string_view userDirs, std::string_view home) {
    std::string folder;
    std::istringstream lines{std::string(userDirs)};
    for (std::string line; std::getline(lines, line);) {
        const std::string_view text = withoutBlanks(line);
        const std::size_t equals = text.find('=');
        if (text.starts_with('#') || equals == std::string_view::npos ||
            withoutBlanks(text.substr(0, equals)) != "XDG_PICTURES_DIR") {
            continue;
        }
        const std::string value = unquoted(withoutBlanks(text.substr(equals + 1)));
        // "$HOME" is five characters, so substr(5) keeps the slash: "$HOME/Pics" with home
        // "/home/u" gives "/home/u/Pics". A name such as "$HOMER/x" does not match.
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            folder = std::string(home) + value.substr(5);
        } else if (value.starts_with('/')) {
            folder = value;
        } else {
            folder.clear(); // the last line that names the folder is the one that counts
        }
    }
    // Callers append "/" and a name, so trailing slashes go; the size test leaves the root "/"
    // whole.
    while (folder.size() > 1 && folder.ends_with('/')) {
        folder.pop_back();
    }
    return folder;
}

#ifdef _WIN32
std::string userPicturesFolder() {
    return "";
}

bool enterOwnPicturesFolder(std::string &reason) {
    reason = "no pictures folder is known on this system";
    return false;
}
#else
std::string userPicturesFolder() {
    const std::string home = environment("HOME");
    if (home.empty()) {
        return "";
    }
    const std::string configHome = environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored. A file that cannot be opened leaves the text empty,
    // which leads to the fallback below.
    std::ifstream file((configHome.starts_with('/') ? configHome : home + "/.config") +
                       "/user-dirs.dirs");
    std::stringstream text;
    text << file.rdbuf();
    const std::string named = picturesFolderIn(text.str(), home);
    if (!named.empty()) {
        return named;
    }
    return isFolder(home + "/Pictures") ? home + "/Pictures" : home;
}

bool enterOwnPicturesFolder(std::string &reason) {
    const std::string pictures = userPicturesFolder();
    if (pictures.empty()) {
        reason = "HOME is not set";
        return false;
    }
    const std::string own = pictures + "/" + ownPicturesFolder;
    // Depth 1 lets makeFolder create the pictures folder too, but nothing above it.
    if (!makeFolder(own, 1) || chdir(own.c_str()) != 0) {
        reason = own + ": " + host_files::describeError(errno);
        return false;
    }
    return true;
}
#endif
