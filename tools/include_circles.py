#!/usr/bin/env python3
"""Lists the include circles among the modules of the programs' code. A module is a header with
the sources of the same name beside it (patterns.h and patterns.cpp); module A uses B when a
file of A includes a file of B. Prints every group of two or more modules that use one another
round a circle, with the includes that close it, and exits 1 when there is one.

    python3 tools/include_circles.py [SOURCE_FOLDER]
"""
import os
import re
import sys

FOLDERS = ["generator", "render", "viewer", "files", "platform"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def module_graph(root):
    uses = {}
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(base, name), root)
                module = os.path.splitext(path)[0]
                uses.setdefault(module, set())
                with open(os.path.join(root, path), errors="replace") as source:
                    for included in INCLUDE.findall(source.read()):
                        target = os.path.splitext(included)[0]
                        if target != module and os.path.exists(os.path.join(root, included)):
                            uses[module].add(target)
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


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    uses = module_graph(root)
    found = circles(uses)
    print(f"{len(uses)} modules, {sum(len(u) for u in uses.values())} includes between them")
    for group in found:
        print("circle: " + ", ".join(group))
        for module in group:
            for used in sorted(uses[module] & set(group)):
                print(f"    {module} -> {used}")
    if not found:
        print("no include circle")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
