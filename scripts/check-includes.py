#!/usr/bin/env python3
"""Fails when the product folders include each other in a circle.

A folder depends on another when one of its sources has an `#include "other/..."` line. The
folders must depend one way (platform -> core -> net -> launcher -> ui -> app), so any folder that
reaches itself through these dependencies is reported with the circle and the lines that make it.
"""
import pathlib
import re
import sys

FOLDERS = ("platform", "core", "net", "launcher", "resources", "ui", "app")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')


def dependencies(root):
    """Maps each folder to the folders it includes from, each with the first line that does."""
    edges = {folder: {} for folder in FOLDERS}
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) in FOLDERS and match.group(1) != folder:
                    where = f"{path.relative_to(root)}:{number}: {line.strip()}"
                    edges[folder].setdefault(match.group(1), where)
    return edges


def circle_from(start, edges):
    """The shortest circle of folders from start back to itself, or None."""
    paths = [[start]]
    seen = set()
    while paths:
        path = paths.pop(0)
        for successor in edges[path[-1]]:
            if successor == start:
                return path + [start]
            if successor not in seen:
                seen.add(successor)
                paths.append(path + [successor])
    return None


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    edges = dependencies(root)
    circles = {}
    for folder in FOLDERS:
        circle = circle_from(folder, edges)
        if circle:
            circles.setdefault(frozenset(circle), circle)
    for circle in circles.values():
        print("Folders include each other in a circle: " + " -> ".join(circle))
        for source, target in zip(circle, circle[1:]):
            print("  " + edges[source][target])
    return 1 if circles else 0


if __name__ == "__main__":
    sys.exit(main())
