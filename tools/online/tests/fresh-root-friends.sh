#!/usr/bin/env bash
# On a fresh root, the account the game logs on with can be befriended before the game ever ran;
# any other missing account is still an error.
set -euo pipefail
tool=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
"$tool" --root "$root" user add Rival --country fr >/dev/null
"$tool" --root "$root" friend Player Rival >/dev/null
"$tool" --root "$root" friends Player | grep -q " Rival$"
if "$tool" --root "$root" friend Nobody Rival 2>/dev/null; then
  echo "a missing account other than the game's was made" >&2
  exit 1
fi
[ "$("$tool" --root "$root" users | wc -l)" = 2 ]
