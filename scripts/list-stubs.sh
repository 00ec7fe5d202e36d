#!/usr/bin/env bash
# Lists the operations of the game that are declared but not built yet (NOT_BUILT_YET("name")) and
# the pictures of neighbours not drawn yet (NOT_DRAWN_YET("name")): one "file:line name" per stub,
# then the count. The test StubCountTest checks the same count.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
stubs="$(grep -rnoE --include='*.cpp' --include='*.h' 'NOT_(BUILT|DRAWN)_YET\("[^"]*"' powder \
  | grep -v '^powder/NotBuiltYet.h:' | grep -v '^powder/NotDrawnYet.h:' | grep -v '/tests/' \
  | sed -E 's/^([^:]+:[0-9]+):NOT_(BUILT|DRAWN)_YET\("([^"]*)"$/\1 \3/' || true)"
if [ -n "$stubs" ]; then
  printf '%s\n' "$stubs"
  count="$(printf '%s\n' "$stubs" | wc -l)"
else
  count=0
fi
echo "stubs: $count"
