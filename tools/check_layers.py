#!/usr/bin/env python3
"""Holds the source folders to their layers: every #include of a file in
src/<folder> (or in its tests, tests/<folder>) names a header of the same
folder or of a folder whose library the folder's library links, directly or
through the libraries below it, as CMakeLists.txt declares them with
zephranol_folder_library. The library graph itself must have no cycle.
Prints each offending include; exits 1 if any."""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
# The header-only value types below every library.
BOTTOM = {"values/value.h": "zephranol_value_types"}


def library_of(folder):
    return "zephranol_" + folder.replace("/", "_")


def declared_libraries():
    text = (ROOT / "CMakeLists.txt").read_text()
    deps = {}
    for folder, body in re.findall(r"zephranol_folder_library\(\s*(\S+)([^)]*)\)", text):
        words = body.split()
        deps[folder] = words[words.index("DEPS") + 1:] if "DEPS" in words else []
    return deps


def below(deps, start):
    """The libraries start links, directly or through others."""
    seen, stack = set(), [start]
    while stack:
        for dep in deps.get(stack.pop(), []):
            if dep not in seen:
                seen.add(dep)
                stack.append(dep)
    return seen


def main():
    folders = declared_libraries()
    deps = {library_of(f): d for f, d in folders.items()}
    problems = []
    for folder in folders:
        linked = below(deps, library_of(folder))
        if library_of(folder) in linked:
            problems.append(f"{library_of(folder)}: links itself through a cycle")
        allowed = linked | {library_of(folder)}
        sources = sorted((SRC / folder).glob("*")) + sorted((ROOT / "tests" / folder).glob("*"))
        for source in sources:
            if source.suffix not in (".h", ".cc"):
                continue
            for n, line in enumerate(source.read_text().splitlines(), 1):
                m = re.match(r'#include "([^"]+)"', line)
                if not m:
                    continue
                target = m.group(1)
                if not (SRC / target).is_file():
                    continue  # a test's own support header
                owner = BOTTOM.get(target) or library_of(str(pathlib.PurePosixPath(target).parent))
                if owner not in allowed:
                    problems.append(f"{source.relative_to(ROOT)}:{n}: includes {target} "
                                    f"of {owner}, which {library_of(folder)} does not link")
    # Every source folder is a library of its own.
    for d in sorted(p for p in SRC.rglob("*") if p.is_dir()):
        folder = str(d.relative_to(SRC))
        if any(d.glob("*.cc")) and folder not in folders:
            problems.append(f"src/{folder}: no zephranol_folder_library for it")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
