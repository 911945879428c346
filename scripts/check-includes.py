#!/usr/bin/env python3
"""Fails when a product folder includes against the one-way order of the folders.

The order is that of folderorder.py. Every include form counts: <dir/X.h>, "dir/X.h",
"../dir/X.h", "X.h" beside the including file, and the headers that a form (.ui) names for its
custom widgets and its own includes, which the form's generated header includes. An include is
resolved as the compiler resolves it: a quoted one first beside the including file, then from
the root of the tree, which is the project's include folder. One that names no file of the tree
(Qt, the system, a generated header) is not the project's. Each offending line is printed with
the rule that it breaks.
"""
import re
import sys

from folderorder import FOLDERS, ROOT, folder_of, refusal, report

SOURCES = (".h", ".hpp", ".cpp", ".cc", ".cxx", ".c", ".ui")
DIRECTIVE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# A custom widget's <header> or a form's <include>; location="global" asks for the <...> form.
FORM_INCLUDE = re.compile(r"<(header|include)\b([^>]*)>([^<]+)</\1>")


def includes(path):
    """(line number, line, whether quoted, included path) for each include of a source or form."""
    form = path.suffix == ".ui"
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        if form:
            for match in FORM_INCLUDE.finditer(line):
                quoted = 'location="global"' not in match.group(2)
                yield number, line, quoted, match.group(3).strip()
            continue
        match = DIRECTIVE.match(line)
        if match:
            yield number, line, match.group(1) == '"', match.group(2)


def resolve(root, including, included, quoted):
    """The file of the tree that an include names, relative to root, or None."""
    for base in ([including.parent] if quoted else []) + [root]:
        candidate = base / included
        if candidate.is_file():
            try:
                return candidate.resolve().relative_to(root)
            except ValueError:
                return None
    return None


def offences(root):
    """Each include of a product folder against the order, as its line with the rule it breaks."""
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            for number, line, quoted, included in includes(path):
                target = resolve(root, path, included, quoted)
                why = refusal(folder, folder_of(target)) if target else None
                if why:
                    yield f"{path.relative_to(root)}:{number}: {line.strip()} ({why})"


def main():
    return report("Includes", list(offences(ROOT)))


if __name__ == "__main__":
    sys.exit(main())
