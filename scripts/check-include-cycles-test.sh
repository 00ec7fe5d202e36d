#!/usr/bin/env bash
# The include-cycle check against small trees made on the spot: the game's known knot alone passes
# (also when it has shrunk, naming the folders that left it); a folder that joins the knot and a second
# knot elsewhere each fail and are named.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
# check WHAT COMMAND...: runs the command and counts a failure.
check() {
  local what="$1"
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

# include TREE FROM TO: a header in folder FROM of TREE that includes one in folder TO.
include() {
  local tree="$work/$1" from="$2" to="$3"
  mkdir -p "$tree/$from" "$tree/$to"
  touch "$tree/$to/Target.h"
  printf '#include "%s/Target.h"\n' "$to" >>"$tree/$from/Includes.h"
}

# run TREE: the check's output on the tree, and its exit code in $status.
run() {
  set +e
  output="$(bash "$here/check-include-cycles.sh" --root "$work/$1" 2>&1)"
  status=$?
  set -e
}

include known powder/App powder/Scene
include known powder/Scene powder/Round
include known powder/Round powder/App
include known powder/EditorFiles powder/App
run known
check "the known knot passes" test "$status" -eq 0
check "folders that left the knot are named" grep -q "left the known knot.*powder/Trophies" <<<"$output"

cp -r "$work/known" "$work/joined"
include joined powder/App powder/EditorFiles
run joined
check "a folder that joins the knot fails" test "$status" -ne 0
check "the newcomer is named with its loop" grep -q "powder/EditorFiles joined the known knot" <<<"$output"
check "the include to cut is shown" grep -q "powder/App/Includes.h -> powder/EditorFiles/Target.h" <<<"$output"

cp -r "$work/known" "$work/second"
include second tools/a tools/b
include second tools/b tools/a
run second
check "a second knot fails" test "$status" -ne 0
check "the second knot is named" grep -q "a second knot of folders formed: tools/a, tools/b" <<<"$output"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
