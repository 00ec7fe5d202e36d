#!/usr/bin/env bash
# Installs the packages, builds the release preset, generates the sample content and runs the program.
set -euo pipefail
cd "$(dirname "$0")/.."

step() { echo; echo "==> $*"; }
fail() { echo; echo "FAILED: $*" >&2; exit 1; }

step "Installing packages"
bash scripts/install-deps.sh || fail "package installation"

jobs=$(nproc 2>/dev/null || echo 2)

step "Configuring (preset release)"
cmake --preset release || fail "configure"

step "Building (preset release, $jobs jobs)"
cmake --build --preset release -j "$jobs" --target rozar-ezadeviz re_content || fail "build"

step "Running rozar-ezadeviz"
cd build/release
exec ./powder/rozar-ezadeviz "$@"
