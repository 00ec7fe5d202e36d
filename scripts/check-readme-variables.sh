#!/usr/bin/env bash
# Fails when the game or its tools read an environment variable of their own (RE_... or REZ_..., in
# double quotes in a source file outside the tests) that README.md does not name: a newcomer learns
# every switch from the README.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t names < <(grep -rhoE '"REZ?_[A-Z0-9_]+"' --include='*.cpp' --include='*.h' \
  --exclude-dir=tests --exclude-dir=bench --exclude-dir=fuzz --exclude-dir=build \
  coreengine platform powder editors tools 2>/dev/null | tr -d '"' | sort -u)
missing=()
for name in "${names[@]}"; do
  grep -q -- "$name" README.md || missing+=("$name")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "README.md does not name these environment variables the code reads:" >&2
  printf '    %s\n' "${missing[@]}" >&2
  exit 1
fi
echo "README.md names all ${#names[@]} environment variables the code reads."
