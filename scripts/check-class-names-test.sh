#!/usr/bin/env bash
# The class-name check against small libraries built on the spot: it must name a class whose
# members two libraries define, and a plain function both define, and must pass over namespaces
# that span libraries and inline members that every library emits.
#
# Usage: check-class-names-test.sh [C++ COMPILER]   (default: c++)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
compiler="${1:-c++}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
# check WHAT COMMAND...: runs the command (stdin passes through) and counts a failure.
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
lacks() { ! grep -q "$@"; }

# Builds lib<name>.a under $work/<tree>/ from C++ source text.
library() {
  local tree="$1" name="$2" source="$3"
  mkdir -p "$work/$tree"
  printf '%s\n' "$source" >"$work/$tree/$name.cpp"
  "$compiler" -std=c++20 -c "$work/$tree/$name.cpp" -o "$work/$tree/$name.o"
  ar qc "$work/$tree/lib$name.a" "$work/$tree/$name.o"
}

# Shared by every library: a namespace and a class whose members are all inline.
common='
namespace shared { int Helper(int value); }
struct CInlineOnly { virtual ~CInlineOnly() = default; virtual int Get() const { return 7; } };
inline int UseInline() { CInlineOnly object; return object.Get(); }'

library clash engine "$common
class CTextureHandle { public: CTextureHandle(); virtual ~CTextureHandle(); int Load(); };
CTextureHandle::CTextureHandle() {}
CTextureHandle::~CTextureHandle() {}
int CTextureHandle::Load() { return UseInline(); }
int shared::Helper(int value) { return value; }"

library clash game "$common
class CTextureHandle { public: int Release(); };
int CTextureHandle::Release() { return 1; }
namespace shared { int Other() { return UseInline(); } }
int ReleaseAll() { return 0; }"

library clash tool "$common
int ReleaseAll() { return 2; }"

library apart engine "$common
class CTextureHandle { public: CTextureHandle(); int Load() const; };
CTextureHandle::CTextureHandle() {}
int CTextureHandle::Load() const { return UseInline(); }
int shared::Helper(int value) { return value; }"

library apart game "$common
class CRoundTarget { public: int Release() const; };
int CRoundTarget::Release() const { return 1; }
namespace shared { int Other() { return UseInline(); } }"

set +e
clash="$(bash "$here/check-class-names.sh" "$work/clash" 2>&1)"
clash_status=$?
apart="$(bash "$here/check-class-names.sh" "$work/apart" 2>&1)"
apart_status=$?
set -e

check "two libraries defining one class fail the check" test "$clash_status" -eq 1
check "the report names the class" grep -q "^class CTextureHandle is defined in 2 libraries" <<<"$clash"
check "the report names the engine's member" \
  grep -qF "libengine.a(engine.o): CTextureHandle::Load()" <<<"$clash"
check "the report names the game's member" \
  grep -qF "libgame.a(game.o): CTextureHandle::Release()" <<<"$clash"
check "a function defined in two libraries fails the check" \
  grep -qF "symbol ReleaseAll() is defined in 2 libraries" <<<"$clash"
check "a namespace spanning libraries is no class" lacks "shared" <<<"$clash"
check "inline members emitted by every library are passed over" lacks "CInlineOnly" <<<"$clash"
check "libraries with a class each pass" test "$apart_status" -eq 0

if [ "$failures" -ne 0 ]; then
  printf '%s\n--- check over the clashing libraries said:\n%s\n--- and over the others:\n%s\n' \
    "$failures check(s) of the class-name check failed" "$clash" "$apart"
  exit 1
fi
