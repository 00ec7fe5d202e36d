#!/usr/bin/env bash
# Fails when the folders of the repository include each other in a loop. A folder depends on another
# when one of its .h/.cpp files has `#include "..."` naming a file there; the include is looked up
# beside the including file first, then from the repository root, and includes that name no file of
# the repository (system and third-party headers) are passed over. Each loop found is printed with
# one file -> file line for every step of it, so the include to cut is easy to find.
#
# One knot is known and tolerated: the game's core folders, which meet through the level world. It is
# written down once, below (KNOWN_KNOT). The check fails when a folder outside that list joins it or
# when a second knot forms; when folders have left the knot it passes and names them, so that the
# list can be shortened. The game's later subsystems (menus, profile, editors, new effects) include
# the core and are reached by it only through its hooks, so they never appear in the list.
#
# Usage: check-include-cycles.sh [--root DIR] [FOLDER...]
# The graph always covers every file of the tree outside the build folders; only the loops that pass
# through one of the folders (or a folder below one) count. Without folders the whole tree counts.
# --root checks another tree than this repository (the check's own test uses it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--root" ]; then
  root="$(cd "$2" && pwd)"
  shift 2
fi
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


def print_loop(edges, loop):
    print("include cycle between folders: " + " -> ".join(loop))
    for a, b in zip(loop, loop[1:]):
        source, target = edges[a][b]
        print("  %s -> %s" % (source, target))


def loop_through(edges, component, folder):
    # A loop of the component that passes through the folder: the component's loop search started
    # from that folder.
    return one_loop(edges, [folder] + [f for f in component if f != folder])


# The game's core folders that include each other through the level world; this list may only
# shrink.
KNOWN_KNOT = {
    "powder", "powder/App", "powder/Audio", "powder/Bodies", "powder/Bombs", "powder/Clips",
    "powder/Effects", "powder/GUI", "powder/Lines", "powder/Overlays", "powder/Overlays/Tutorials",
    "powder/Player", "powder/Render", "powder/Round", "powder/Scene", "powder/Scoring",
    "powder/Trophies",
}

scopes = [os.path.normpath(s) for s in sys.argv[1:]]
scopes = [] if "." in scopes else scopes
edges = folder_graph(source_files())
components = [c for c in strongly_connected(edges) if any(in_scope(f, scopes) for f in c)]
failed = False
in_known_knot = set()
for component in components:
    newcomers = [f for f in component if f not in KNOWN_KNOT]
    if not newcomers:
        in_known_knot.update(component)
        continue
    failed = True
    if len(newcomers) == len(component):
        print("a second knot of folders formed: %s" % ", ".join(component))
        print_loop(edges, one_loop(edges, component))
        continue
    for folder in newcomers:
        print("%s joined the known knot of the game's core folders" % folder)
        print_loop(edges, loop_through(edges, component, folder))
if failed:
    sys.exit(1)
folders = {*edges, *(b for t in edges.values() for b in t)}
checked = sum(in_scope(f, scopes) for f in folders)
if not in_known_knot:
    print("include cycles: none through %d folders" % checked)
else:
    print("include cycles: only the known knot of %d folders, through %d folders" % (len(in_known_knot), checked))
left = sorted(f for f in KNOWN_KNOT if f not in in_known_knot and in_scope(f, scopes))
if left and (not scopes or in_known_knot):
    print("these folders left the known knot; take them off KNOWN_KNOT in scripts/check-include-cycles.sh: %s" % ", ".join(left))
PYTHON
