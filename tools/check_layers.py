#!/usr/bin/env python3
"""Holds the source folders to their layers: every #include of a file in
src/<folder> (or in its tests, tests/<folder>, tests/fuzz/<folder> and
bench/<folder>) names a header of the same folder or of a folder whose
library the folder's library links, directly or through the libraries below
it, as CMakeLists.txt declares them with zephranol_folder_library. A shared
test header (tests/support) counts as the source headers it includes, so a
test cannot reach a layer above its own through one. The library graph
itself must have no cycle, and src/ has one level of folders, one per layer.
Prints each offending include; exits 1 if any."""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
SUPPORT = ROOT / "tests"


def library_of(folder):
    return "zephranol_" + folder.replace("/", "_")


def declared_libraries():
    text = (ROOT / "CMakeLists.txt").read_text()
    deps = {}
    for folder, body in re.findall(r"zephranol_folder_library\(\s*([^\s)]+)([^)]*)\)", text):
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


def included(source):
    for n, line in enumerate(source.read_text().splitlines(), 1):
        m = re.match(r'#include "([^"]+)"', line)
        if m:
            yield n, m.group(1)


def support_reach(header, seen=None):
    """The source headers a shared test header includes, directly or through
    other shared test headers."""
    seen = set() if seen is None else seen
    reach = set()
    for _, target in included(header):
        if (SRC / target).is_file():
            reach.add(target)
        elif target.startswith("support/") and (SUPPORT / target).is_file() and target not in seen:
            seen.add(target)
            reach |= support_reach(SUPPORT / target, seen)
    return reach


def main():
    folders = declared_libraries()
    deps = {library_of(f): d for f, d in folders.items()}
    problems = []
    for folder in folders:
        linked = below(deps, library_of(folder))
        if library_of(folder) in linked:
            problems.append(f"{library_of(folder)}: links itself through a cycle")
        allowed = linked | {library_of(folder)}
        sources = [p for root in (SRC, ROOT / "tests", ROOT / "tests" / "fuzz", ROOT / "bench")
                   for p in sorted((root / folder).glob("*"))]
        for source in sources:
            if source.suffix not in (".h", ".cc"):
                continue
            for n, target in included(source):
                if (SRC / target).is_file():
                    reached = {target: target}
                elif target.startswith("support/") and (SUPPORT / target).is_file():
                    reached = {t: target for t in support_reach(SUPPORT / target)}
                else:
                    continue  # a test's own header
                for header, through in sorted(reached.items()):
                    owner = library_of(str(pathlib.PurePosixPath(header).parent))
                    if owner not in allowed:
                        via = "" if through == header else f" through {through}"
                        problems.append(f"{source.relative_to(ROOT)}:{n}: includes {header}"
                                        f"{via} of {owner}, which {library_of(folder)} does not link")
    # Every source folder is a library of its own, one level below src/.
    for d in sorted(p for p in SRC.rglob("*") if p.is_dir()):
        folder = str(d.relative_to(SRC))
        if "/" in folder:
            problems.append(f"src/{folder}: a layer is a folder directly in src/")
        elif folder not in folders:
            problems.append(f"src/{folder}: no zephranol_folder_library for it")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
