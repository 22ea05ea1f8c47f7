// The generator program: start-up, then the main loop.
#pragma once

// Runs the whole program: start-up first, then the main loop, which alternates patterns and key
// commands and never returns, so nothing placed after this call is reached. The normal end is Esc,
// through the exit banner and its halt. The help text below is one string joined from adjacent
// literals, each line carrying its own newline. Its list of keys describes what dispatchKey and
// pauseMode do, so a change to the keys there needs one here too.
void runGenerator();

// What --help prints after "Usage: kaleidoscope-generator ": the words the command line takes,
// the keys in short, and where the manual is.
constexpr const char *generatorHelp =
    "[WORD...]\n"
    "Draws endless symmetric fractal patterns in a window, or in the terminal where there is\n"
    "no display.\n"
    "\n"
    "Each word is a letter followed directly by a number (I50 P12 W0):\n"
    "  Dn  delay after each point (0 is the fastest)   In  most iterations per point (30)\n"
    "  Pn  palette n (0 to 93), kept                   Wn  wraparound filter: 0 off, else on\n"
    "  Nn  smallest colour step (2)                    Xn  random part of the colour step (4)\n"
    "  A   no automatic palette change                 J, M  Julia- or Mandel-based patterns\n"
    "  --root, --window-id ID   draw in the screensaver daemon's window\n"
    "  --in-pictures            save in the pictures folder (as the menu's entry does)\n"
    "  --version, --help        the version, this text\n"
    "\n"
    "Keys between patterns: Esc ends; H or F1 help; S saves the picture; Space pauses (then R\n"
    "turns the colours); + and - the speed; 1 to 9 the colour step; P and a key a palette;\n"
    "A automatic palettes; J or M the kind; W the filter; F, I iterations; C colours; any\n"
    "other key the options; Alt+Enter full screen.\n"
    "\n"
    "Pictures are saved as tivolnN.bld and tivolnN.plt in the current folder; with\n"
    "--in-pictures in the folder Kaleidoscope Patterns of the pictures folder.\n"
    "The manual: man kaleidoscope-generator\n";
