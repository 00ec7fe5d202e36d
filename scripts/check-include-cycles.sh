#!/usr/bin/env bash
# Fails when the folders of the repository include each other in a loop. A folder depends on another
# when one of its .h/.cpp files has `#include "..."` naming a file there; the include is looked up
# beside the including file first, then from the repository root, and includes that name no file of
# the repository (system and third-party headers) are passed over. Each loop found is printed with
# one file -> file line for every step of it, so the include to cut is easy to find.
#
# Usage: check-include-cycles.sh [FOLDER...]
# The graph always covers every file of the repository outside the build folders; only the loops
# that pass through one of the folders (or a folder below one) fail the check. Without folders, those
# are the layers under the game: the engine, the lock-free library, the platform, the test kit and the
# tools; "." checks the whole repository.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
exec python3 - "$@" <<'PYTHON'
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SKIPPED = {".git", ".cache"}


def skipped(name):
    return name in SKIPPED or name == "build" or name.startswith("build-")


def source_files():
    for folder, subfolders, files in os.walk("."):
        subfolders[:] = sorted(d for d in subfolders if not skipped(d))
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield os.path.normpath(os.path.join(folder, name))


def resolve(including, target):
    for candidate in (os.path.join(os.path.dirname(including), target), target):
        candidate = os.path.normpath(candidate)
        if os.path.isfile(candidate) and not candidate.startswith(".."):
            return candidate
    return None


def folder_graph(files):
    # edges[a][b] = the first (file, included file) that makes folder a depend on folder b
    edges = {}
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as source:
            for line in source:
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = resolve(path, match.group(1))
                if included is None:
                    continue
                a, b = os.path.dirname(path) or ".", os.path.dirname(included) or "."
                if a != b:
                    edges.setdefault(a, {}).setdefault(b, (path, included))
    return edges


def strongly_connected(edges):
    # Tarjan's algorithm without recursion: the include graph can be deeper than Python's stack.
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    nodes = sorted(set(edges) | {b for targets in edges.values() for b in targets})
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for succ in successors:
                if succ not in index:
                    index[succ] = low[succ] = counter
                    counter += 1
                    stack.append(succ)
                    on_stack.add(succ)
                    work.append((succ, iter(sorted(edges.get(succ, {})))))
                    advanced = True
                    break
                if succ in on_stack:
                    low[node] = min(low[node], index[succ])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    components.append(sorted(component))
    return components


def one_loop(edges, component):
    # The shortest way back to the first folder, found breadth first inside the component.
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for succ in sorted(edges.get(node, {})):
            if succ not in members:
                continue
            if succ == start:
                loop = [node]
                while previous[loop[-1]] is not None:
                    loop.append(previous[loop[-1]])
                loop.reverse()
                return loop + [start]
            if succ not in previous:
                previous[succ] = node
                queue.append(succ)
    return component


def in_scope(folder, scopes):
    return not scopes or any(folder == s or folder.startswith(s + "/") for s in scopes)


scopes = [os.path.normpath(s) for s in sys.argv[1:] or ["coreengine", "lockfree", "platform", "testkit", "tools"]]
scopes = [] if "." in scopes else scopes
edges = folder_graph(source_files())
components = [c for c in strongly_connected(edges) if any(in_scope(f, scopes) for f in c)]
if not components:
    folders = {*edges, *(b for t in edges.values() for b in t)}
    print("include cycles: none through %d folders" % sum(in_scope(f, scopes) for f in folders))
    sys.exit(0)
for component in components:
    loop = one_loop(edges, component)
    print("include cycle between folders: " + " -> ".join(loop))
    for a, b in zip(loop, loop[1:]):
        source, target = edges[a][b]
        print("  %s -> %s" % (source, target))
    if len(component) > len(loop) - 1:
        print("  (the loop is part of a knot of: %s)" % ", ".join(component))
sys.exit(1)
PYTHON
