#!/usr/bin/env python3
"""Fails when a target of a product folder links against the one-way order of the folders.

Usage: check-links.py BUILD_FOLDER (a configured build folder)

CMake links static libraries to each other in any direction, cycles included, without a word, so
the order that the includes keep (folderorder.py) is checked on the links too. This configures
the build folder again, asking CMake for its link graph (--graphviz: each target with the
targets that its own link lists name) and for its file API's description of the targets (the
folder of each, and the line that makes each dependency). Each offending link is printed with
that line, or else the line that defines the target, and the rule that it breaks.
"""
import json
import pathlib
import re
import subprocess
import sys
import tempfile

from folderorder import FOLDERS, ROOT, refusal, report

CLIENT = "client-zarmot"
# An edge of the graph, as the comment that CMake writes after it names the two targets.
EDGE = re.compile(r"->.*// (\S+) -> (\S+)$")


def configure(build, graph):
    """Configures the build folder again, writing the link graph and the file API's answer."""
    query = build / ".cmake" / "api" / "v1" / "query" / CLIENT / "codemodel-v2"
    query.parent.mkdir(parents=True, exist_ok=True)
    query.touch()
    command = ["cmake", f"--graphviz={graph}", str(build)]
    return subprocess.run(command, stdout=subprocess.DEVNULL).returncode == 0


def targets_of(build):
    """The targets of the build folder by name, as the file API describes them."""
    reply = build / ".cmake" / "api" / "v1" / "reply"
    index = json.loads(max(reply.glob("index-*.json")).read_text())
    model = json.loads((reply / index["reply"][CLIENT]["codemodel-v2"]["jsonFile"]).read_text())
    targets = [json.loads((reply / target["jsonFile"]).read_text())
               for target in model["configurations"][0]["targets"]]
    return {target["name"]: target for target in targets}


def links_of(graph):
    """(target, linked target) for each edge of the link graph."""
    for line in graph.read_text().splitlines():
        match = EDGE.search(line)
        if match:
            yield match.group(1), match.group(2)


def folder(target):
    """The top-level folder of the tree that defines a target ("" for the root)."""
    parts = pathlib.PurePosixPath(target["paths"]["source"]).parts
    return parts[0] if parts else ""


def made_at(root, target, used):
    """The line that makes the target depend on used, else the one that defines the target."""
    dependencies = {dependency["id"]: dependency for dependency in target.get("dependencies", [])}
    backtrace = dependencies.get(used["id"], {}).get("backtrace", target.get("backtrace"))
    graph = target["backtraceGraph"]
    node = graph["nodes"][backtrace]
    file = graph["files"][node["file"]]
    if "line" not in node:
        return file
    text = (root / file).read_text(errors="replace").splitlines()[node["line"] - 1]
    return f"{file}:{node['line']}: {text.strip()}"


def offences(root, targets, links):
    """Each link of a product target against the order, with the rule that it breaks."""
    for name, linked in links:
        if name not in targets or linked not in targets:
            continue
        target, used = targets[name], targets[linked]
        if folder(target) not in FOLDERS:
            continue
        why = refusal(folder(target), folder(used))
        if why:
            yield f"{made_at(root, target, used)} ({name} links {linked}: {why})"


def main():
    if len(sys.argv) != 2:
        print("Usage: check-links.py BUILD_FOLDER")
        return 2
    build = pathlib.Path(sys.argv[1]).resolve()
    with tempfile.TemporaryDirectory() as scratch:
        graph = pathlib.Path(scratch) / "links.dot"
        if not configure(build, graph):
            return 1
        links = list(links_of(graph))
        if not links:
            print(f"No links in CMake's graph of {build}")
            return 1
        found = sorted(set(offences(ROOT, targets_of(build), links)))
    return report("Libraries link", found)


if __name__ == "__main__":
    sys.exit(main())
