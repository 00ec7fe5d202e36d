#!/usr/bin/env bash
# Installs the packages, builds the `ci` preset (sanitizers, warnings as errors) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

step() { echo; echo "==> $*"; }
fail() { echo; echo "FAILED: $*" >&2; exit 1; }

step "Installing packages"
bash scripts/install-deps.sh || fail "package installation"

jobs=$(nproc 2>/dev/null || echo 2)

step "Checking that no folders include each other"
bash scripts/check-include-cycles.sh || fail "include cycle between folders"

step "Configuring (preset ci)"
cmake --preset ci || fail "configure"

step "Building (preset ci, $jobs jobs)"
cmake --build --preset ci -j "$jobs" || fail "build"

step "Checking that no two libraries define one class"
bash scripts/check-class-names.sh build/ci || fail "class defined in more than one library"

step "Running the tests"
# Window and rendering tests need a display: use the machine's, or a virtual one.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  runner=(xvfb-run -a -s "-screen 0 1280x800x24")
fi
# A test that fails is run once more: Mesa's display stack now and then leaves a leak report from
# a library it has already unloaded. A failure that repeats still fails the run.
"${runner[@]}" ctest --preset ci -j "$jobs" --repeat until-pass:2 || fail "tests"

echo
echo "==> All tests passed."
