// Where a program started from the desktop's menu keeps its pictures: a folder of its own in
// the user's pictures folder, as the desktop names that folder (XDG_PICTURES_DIR in
// user-dirs.dirs). Started in a terminal, the programs keep to the current folder.
#pragma once

#include <string>
#include <string_view>

// The programs' own folder inside the pictures folder.
constexpr const char *ownPicturesFolder = "Kaleidoscope Patterns";

// The pictures folder that the text of a user-dirs.dirs file names, with "$HOME" standing for
// `home`; empty when it names none, or one that is neither under $HOME nor absolute (which
// the file's rules do not allow).
std::string picturesFolderIn(std::string_view userDirs, std::string_view home);

// The user's pictures folder: the one user-dirs.dirs names (in $XDG_CONFIG_HOME, else
// ~/.config), else ~/Pictures where it exists, else the home folder itself; empty without a
// home folder.
std::string userPicturesFolder();

// Makes the programs' own folder in the pictures folder (and the pictures folder) where they
// are missing, and makes it the current folder; false, with the reason, when it cannot.
bool enterOwnPicturesFolder(std::string &reason);
