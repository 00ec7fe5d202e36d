#!/usr/bin/env bash
# Fails when two static libraries of a build define the same class, or the same symbol. Linked into
# one program, only one library's definitions win, member by member, so a call can land in the other
# class's code (a placeholder's Release running the engine's destructor) without any link error.
#
# What counts is what `nm` lists as a strong definition (types T D B R G S i): inline functions,
# template instances, vtables and typeinfo are weak (W V u) wherever a header is compiled, and are
# the same code in every library, so they are passed over. A qualified name is taken for a class
# when some symbol of the build proves it one (a constructor or destructor, a vtable or typeinfo, a
# const member function); names that are only ever namespaces may span libraries. A class whose
# members are all defined inline in its header leaves no strong symbol and is not seen here.
#
# Usage: check-class-names.sh [BUILD_DIR]   (default: build/ci). Every lib*.a below it is read,
# test-only ones such as testkit included: the tests link them together with the engine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/ci}"
if [ ! -d "$build" ]; then
  echo "check-class-names: no build folder $build (build first)" >&2
  exit 2
fi
mapfile -t libraries < <(find "$build" -name 'lib*.a' -type f | sort)
if [ "${#libraries[@]}" -eq 0 ]; then
  echo "check-class-names: no static libraries under $build (build first)" >&2
  exit 2
fi
if ! command -v nm >/dev/null || ! command -v c++filt >/dev/null; then
  echo "check-class-names: needs nm and c++filt (binutils)" >&2
  exit 2
fi

listing="$(mktemp)"
trap 'rm -f "$listing"' EXIT
for library in "${libraries[@]}"; do
  # One line a symbol: library, archive member, nm type, mangled name.
  nm -g "$library" 2>/dev/null | awk -v lib="${library#"$build"/}" '
    /^$/ { next }
    /:$/ { member = substr($0, 1, length($0) - 1); next }
    NF == 2 { print lib "\t" member "\t" $1 "\t" $2; next }
    NF == 3 { print lib "\t" member "\t" $2 "\t" $3 }'
done >"$listing"

exec python3 - "$listing" <<'PYTHON'
import collections
import subprocess
import sys

STRONG = set("TDBRGSi")
CV_OR_REF = set("rVKRO")


def source_name(text, at):
    """<length><identifier> at text[at:], as (identifier, next position), or None."""
    end = at
    while end < len(text) and text[end].isdigit():
        end += 1
    if end == at:
        return None
    length = int(text[at:end])
    if end + length > len(text):
        return None
    return text[end:end + length], end + length


def nested(text, at):
    """The components of N...E at text[at:] (just after the N): (components, qualified member,
    constructor-or-destructor, next position), or None for forms this check leaves alone
    (templates, substitutions, lambdas, conversion operators)."""
    qualified = False
    while at < len(text) and text[at] in CV_OR_REF:
        qualified = True
        at += 1
    components = []
    structor = False
    if text.startswith("St", at):
        components.append("std")
        at += 2
    while at < len(text):
        c = text[at]
        if c == "E":
            return components, qualified, structor, at + 1
        if c.isdigit():
            found = source_name(text, at)
            if found is None:
                return None
            components.append(found[0])
            at = found[1]
        elif c in "CD" and at + 1 < len(text) and text[at + 1] in "0123":
            structor = True
            at += 2
        elif c == "B":  # an ABI tag belongs to the component before it
            found = source_name(text, at + 1)
            if found is None:
                return None
            at = found[1]
        elif c.islower() and at + 1 < len(text) and text[at + 1].isalpha() and text[at:at + 2] != "cv":
            components.append("operator:" + text[at:at + 2])
            at += 2
        else:
            return None
    return None


def classify(symbol):
    """(qualified class or scope, evidence that it is a class) for a C++ symbol, or (None, False)."""
    if symbol.startswith(("_ZTV", "_ZTI", "_ZTS")):
        rest = symbol[4:]
        if rest.startswith("N"):
            parsed = nested(rest, 1)
            return ("::".join(parsed[0]), True) if parsed and parsed[0] else (None, False)
        found = source_name(rest, 0)
        return (found[0], True) if found and found[1] == len(rest) else (None, False)
    if not symbol.startswith("_ZN"):
        return None, False
    parsed = nested(symbol, 3)
    if parsed is None:
        return None, False
    components, qualified, structor, _ = parsed
    if "_GLOBAL__N_1" in components:
        return None, False
    if structor:
        return ("::".join(components), True) if components else (None, False)
    if len(components) < 2:
        return None, False
    return "::".join(components[:-1]), qualified


def demangle(names):
    names = sorted(set(names))
    if not names:
        return {}
    result = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True, text=True,
                            check=True)
    return dict(zip(names, result.stdout.splitlines()))


rows = []
with open(sys.argv[1], encoding="utf-8") as listing:
    for line in listing:
        library, member, kind, symbol = line.rstrip("\n").split("\t")
        rows.append((library, member, kind, symbol))

classes = set()
definitions = collections.defaultdict(lambda: collections.defaultdict(list))  # scope -> library -> rows
by_symbol = collections.defaultdict(list)
for library, member, kind, symbol in rows:
    scope, is_class = classify(symbol)
    if scope and is_class:
        classes.add(scope)
    if kind not in STRONG:
        continue
    by_symbol[symbol].append((library, member))
    if scope:
        definitions[scope][library].append((member, symbol))

faults = []
for scope in sorted(classes):
    libraries = definitions.get(scope, {})
    if len(libraries) > 1:
        faults.append(("class " + scope, {lib: entries for lib, entries in libraries.items()}))
reported = {symbol for _, libs in faults for entries in libs.values() for _, symbol in entries}
for symbol, places in sorted(by_symbol.items()):
    if len({library for library, _ in places}) > 1 and symbol not in reported:
        grouped = collections.defaultdict(list)
        for library, member in places:
            grouped[library].append((member, symbol))
        faults.append(("symbol", grouped))

if not faults:
    print("class names: each class and symbol is defined in one library (%d libraries, %d classes)"
          % (len({row[0] for row in rows}), len(classes)))
    sys.exit(0)

names = demangle(symbol for _, libs in faults for entries in libs.values() for _, symbol in entries)
for what, libraries in faults:
    if what == "symbol":
        symbol = next(iter(libraries.values()))[0][1]
        what = "symbol " + names.get(symbol, symbol)
    print("%s is defined in %d libraries:" % (what, len(libraries)))
    for library in sorted(libraries):
        # Constructors and destructors have several symbols of one name: show each name once.
        for line in sorted({"  %s(%s): %s" % (library, member, names.get(symbol, symbol))
                            for member, symbol in libraries[library]}):
            print(line)
print("Give each class one name in the whole program: remove or rename the copy.")
sys.exit(1)
PYTHON
