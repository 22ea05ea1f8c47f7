#!/usr/bin/env python3
"""Keeps the Layout's rules: which room may include which, and no include circle between the
modules of the programs' code.

Every `#include "..."` of a C++ file that names a file of the source tree is checked against
ROOMS below. A file belongs to the room with the longest folder (or file) that holds it; a room
may include its own files and those the table names, each a room or a single header. An include
the table does not allow is printed as FILE:LINE with the rule that forbids it. A module is a
header with the sources of the same name beside it (patterns.h and patterns.cpp); module A uses
B when a file of A includes a file of B; a group of modules that use one another round a circle
is printed with the includes that close it, and so is a source file that belongs to no room.
Exits 1 when anything is found.

    python3 tools/layout_check.py [SOURCE_FOLDER]
    python3 tools/layout_check.py --self-test [SCRATCH_FOLDER]
"""
import os
import re
import sys
import tempfile

# Room -> the rooms (or single headers) that its files may include besides their own.
CONTRACT = ["platform/machine.h", "platform/services.h", "platform/colours.h"]
HOST_FILES = "platform/host/host_files.h"
ENGINE = ["generator/engine", "generator/palettes"]
PROGRAM = CONTRACT + ["files"]
ROOMS = {
    # The machine contract: what a program may ask of the PC, and what a backend provides.
    "platform": [],
    # The emulated PC behind the contract; its DOS-style handles write through the host's
    # file layer.
    "platform/pc": CONTRACT + [HOST_FILES],
    # What the backends share of the real machine.
    "platform/host": CONTRACT + ["platform/pc", "platform/host/posix", "platform/host/windows",
                                 "platform/host/font"],
    "platform/host/posix": CONTRACT + ["platform/host"],
    "platform/host/windows": CONTRACT + ["platform/host"],
    "platform/host/font": [],
    # The backends, a folder each.
    "platform/headless": CONTRACT + ["platform/host"],
    "platform/window": CONTRACT + ["platform/host"],
    "platform/terminal": CONTRACT + ["platform/pc", "platform/host"],
    "platform/web": CONTRACT + ["platform/pc", "platform/host"],
    # Picks the backend at start-up and runs a program on it.
    "platform/launcher": CONTRACT + ["platform/host", "platform/host/windows",
                                     "platform/window", "platform/terminal"],
    # The programs' own files, through the emulated PC's file handles and the host's file layer.
    "files": CONTRACT + ["platform/pc/file_handles.h", HOST_FILES],
    # The generator: its main loop, start-up and saving over the engine, palettes and screens.
    "generator": PROGRAM + ENGINE + ["generator/screens"],
    "generator/main.cpp": ["generator/generator.h", "platform/launcher"],
    "generator/engine": CONTRACT + ["generator/palettes"],
    "generator/engine/many_points": ["generator/engine"],
    "generator/palettes": CONTRACT,
    # The text screens edit the settings record, with the start-up's line buffer and the
    # number conversion.
    "generator/screens": CONTRACT + ["generator/palettes", "generator/settings.h",
                                     "generator/startup.h", "generator/number_conversion.h"],
    "viewer": PROGRAM,
    "viewer/main.cpp": ["viewer/viewer.h", "platform/launcher"],
    # render draws on the scripted machine, which it runs in place of a launcher.
    "render": PROGRAM + ENGINE + ["generator/engine/many_points", "generator/settings.h",
                                  "platform/headless"],
    "web": PROGRAM + ENGINE + ["generator/generator.h", "viewer/viewer.h", "platform/headless",
                               "platform/web", "render/render_request.h",
                               "render/animation_frames.h"],
    "tests": ["*"],
    "bench": ["*"],
    "fuzz": ["*"],
    "tools": ["*"],
}

# Includes that break a rule and are left as they are, each with the reason.
PENDING = {
    ("render/option_readers.cpp", HOST_FILES):
        "an --out name's last part is split as the host's file layer splits names",
    ("render/outputs.cpp", HOST_FILES): "the output rules ask the host about names and links",
}

SOURCE_ENDINGS = (".h", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def room_of(path):
    """The longest room of the table that holds `path`, or None."""
    best = None
    for room in ROOMS:
        if path == room or path.startswith(room + "/"):
            if best is None or len(room) > len(best):
                best = room
    return best


def allowed(room, target):
    if room_of(target) == room:
        return True
    for rule in ROOMS[room]:
        if rule == "*" or target == rule or target.startswith(rule + "/"):
            return True
    return False


def source_files(root):
    for base, folders, names in os.walk(root):
        # A build tree inside the sources (a packager's obj-* folder) holds CMake's own files.
        if "CMakeCache.txt" in names:
            folders[:] = []
            continue
        folders[:] = sorted(f for f in folders if not f.startswith(".") and f not in
                            ("build", "third_party", "node_modules"))
        for name in sorted(names):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/")


def includes_of(root, path):
    """(line number, included path from the root) of each include that names a tree file."""
    with open(os.path.join(root, path), errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            named = match.group(1)
            beside = os.path.normpath(os.path.join(os.path.dirname(path), named))
            for candidate in (named, beside.replace(os.sep, "/")):
                if os.path.isfile(os.path.join(root, candidate)):
                    yield number, candidate
                    break


def forbidden_includes(root):
    """One message for each include across rooms that the table does not allow."""
    found = []
    for path in source_files(root):
        room = room_of(path)
        if room is None:
            found.append(f"{path}: belongs to no room of the table")
            continue
        for number, target in includes_of(root, path):
            if allowed(room, target) or (path, target) in PENDING:
                continue
            target_room = room_of(target) or os.path.dirname(target)
            may = ", ".join(ROOMS[room]) or "nothing outside it"
            found.append(f"{path}:{number}: includes {target}: room {room} may not include "
                         f"room {target_room} (it may include: {may})")
    return found


# ---- include circles ----

CIRCLE_FOLDERS = ["generator", "render", "viewer", "files", "platform"]


def module_graph(root):
    uses = {}
    for path in source_files(root):
        if path.split("/")[0] not in CIRCLE_FOLDERS or path.endswith(".inc"):
            continue
        module = os.path.splitext(path)[0]
        uses.setdefault(module, set())
        for _, target in includes_of(root, path):
            used = os.path.splitext(target)[0]
            if used != module:
                uses[module].add(used)
    return uses


def circles(uses):
    """The strongly connected groups of more than one module (Tarjan's algorithm)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(module):
        index[module] = low[module] = len(index)
        stack.append(module)
        on_stack.add(module)
        for used in uses.get(module, ()):
            if used not in index:
                visit(used)
                low[module] = min(low[module], low[used])
            elif used in on_stack:
                low[module] = min(low[module], index[used])
        if low[module] == index[module]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == module:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for module in sorted(uses):
        if module not in index:
            visit(module)
    return groups


def circle_messages(root):
    uses = module_graph(root)
    messages = []
    for group in circles(uses):
        messages.append("circle: " + ", ".join(group))
        for module in group:
            for used in sorted(uses[module] & set(group)):
                messages.append(f"    {module} -> {used}")
    return messages


def check(root):
    problems = forbidden_includes(root) + circle_messages(root)
    for line in problems:
        print(line)
    if not problems:
        print("every include keeps to the layout; no include circle")
    return 1 if problems else 0


# ---- self-test: small trees with one include each ----

def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(text)


def self_test(scratch=None):
    base = {"platform/services.h": "#pragma once\n",
            "platform/pc/file_handles.h": "#pragma once\n",
            "files/writers.h": "#pragma once\n"}
    cases = [
        # (what, the file under test and its text, the expected output lines)
        ("a program through the contract and files/",
         {"viewer/viewer.cpp": '#include "platform/services.h"\n#include "files/writers.h"\n'},
         []),
        ("a program reaching the PC's file handles",
         {"viewer/viewer.cpp": '#include "files/writers.h"\n\n#include "platform/pc/file_handles.h"\n'},
         ["viewer/viewer.cpp:3: includes platform/pc/file_handles.h: room viewer may not "
          "include room platform/pc"]),
        ("an include beside the file, resolved from its folder",
         {"generator/palettes/palettes.h": "#pragma once\n",
          "generator/engine/grid.cpp": '#include "../palettes/palettes.h"\n'},
         []),
        ("a header the table names alone, and one beside it that it does not",
         {"generator/settings.h": "#pragma once\n", "generator/main_loop.h": "#pragma once\n",
          "generator/screens/screens.cpp":
              '#include "generator/settings.h"\n#include "generator/main_loop.h"\n'},
         ["generator/screens/screens.cpp:2: includes generator/main_loop.h: room "
          "generator/screens may not include room generator"]),
        ("a file outside every room",
         {"gadgets/gadget.cpp": '#include "platform/services.h"\n'},
         ["gadgets/gadget.cpp: belongs to no room of the table"]),
        ("a build tree inside the sources, as a packager's is",
         {"obj-x86_64-linux-gnu/CMakeCache.txt": "",
          "obj-x86_64-linux-gnu/CMakeFiles/CMakeCXXCompilerId.cpp": "int main() {}\n"},
         []),
        ("two modules including one another",
         {"render/a.h": '#include "render/b.h"\n', "render/b.h": '#include "render/a.h"\n'},
         ["circle: render/a, render/b"]),
    ]
    failures = 0
    for what, files, expected in cases:
        with tempfile.TemporaryDirectory(prefix="layout_check.", dir=scratch) as root:
            write_tree(root, {**base, **files})
            found = forbidden_includes(root) + circle_messages(root)
            code = 1 if found else 0
        matched = len(found) >= len(expected) and all(
            line.startswith(want) for line, want in zip(found, expected))
        if not matched or code != (1 if expected else 0):
            failures += 1
            print(f"FAILED: {what}\n  expected: {expected}\n  found:    {found}")
    print(f"layout check self-test: {len(cases) - failures} of {len(cases)} cases pass")
    return 1 if failures else 0


def main():
    if sys.argv[1:2] == ["--self-test"]:
        return self_test(sys.argv[2] if len(sys.argv) > 2 else None)
    return check(sys.argv[1] if len(sys.argv) > 1 else ".")


if __name__ == "__main__":
    sys.exit(main())
