#!/usr/bin/env bash
# Installs the packages, builds the `ci` preset (sanitizers, warnings as errors; the benchmark
# programs too, against the same libraries, so that they keep compiling: no test runs them) and runs
# every test.
#
# With --e2e it then builds the `release` preset and runs the tests labelled `e2e` there: the scripted
# playthrough and the editor tours play the whole game, which under the sanitizers runs at a few frames
# a second, so they are registered in optimised trees only. They take about half an hour more, which
# does not fit a two-core CI run, so CI (.ci/run) runs without it.
set -euo pipefail
cd "$(dirname "$0")/.."

with_e2e=0
for arg in "$@"; do
  case "$arg" in
    --e2e) with_e2e=1 ;;
    *) echo "usage: $0 [--e2e]" >&2; exit 2 ;;
  esac
done

step() { echo; echo "==> $*"; }
fail() { echo; echo "FAILED: $*" >&2; exit 1; }

step "Installing packages"
bash scripts/install-deps.sh || fail "package installation"

jobs=$(nproc 2>/dev/null || echo 2)

step "Checking that no folders include each other"
bash scripts/check-include-cycles.sh || fail "include cycle between folders"

step "Checking that the README names every environment variable the code reads"
bash scripts/check-readme-variables.sh || fail "README.md misses an environment variable"

# The preset links its programs with -no-pie: a sanitized position-independent test program carries
# tens of megabytes of relocations, and with some two hundred programs the tree would not fit the
# disk of a small machine.
step "Configuring (preset ci)"
cmake --preset ci || fail "configure"

step "Building (preset ci, $jobs jobs)"
cmake --build --preset ci -j "$jobs" || fail "build"

step "Checking that no two libraries define one class"
bash scripts/check-class-names.sh build/ci || fail "class defined in more than one library"

step "Checking that the sample content is made the same twice"
bash scripts/check-data-pak-repeatable.sh build/ci || fail "Data.pak differs when made again"

step "Running the tests"
# Window and rendering tests need a display: use the machine's, or a virtual one.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  runner=(xvfb-run -a -s "-screen 0 1280x800x24")
fi
run_e2e() {
  [ "$with_e2e" = 1 ] || return 0
  step "Configuring and building (preset release) for the whole-game runs"
  cmake --preset release || fail "configure (release)"
  cmake --build --preset release -j "$jobs" || fail "build (release)"
  step "Running the whole-game tests (label e2e, release)"
  "${runner[@]}" ctest --preset release -L e2e --output-on-failure || fail "whole-game tests (release)"
}

if "${runner[@]}" ctest --preset ci -j "$jobs"; then
  run_e2e
  echo
  echo "==> All tests passed."
  exit 0
fi

step "Sorting the failures"
# Tests labelled `display` open a window or an OpenGL device. Mesa's display stack now and then leaves
# a leak report from a library it has already unloaded, so such a test that fails gets one more run.
# Any other failure fails the run at once: a rerun would only hide a flaky test.
failed_log=build/ci/Testing/Temporary/LastTestsFailed.log
[ -s "$failed_log" ] || fail "tests (ctest failed, but listed no failed test)"
mapfile -t failed < <(cut -d: -f2- "$failed_log")
mapfile -t display_tests < <(ctest --preset ci -N -L display | sed -n 's/^ *Test *#[0-9]*: //p')
declare -A is_display=()
for name in "${display_tests[@]}"; do is_display["$name"]=1; done
rerun=()
others=()
for name in "${failed[@]}"; do
  if [ -n "${is_display[$name]:-}" ]; then rerun+=("$name"); else others+=("$name"); fi
done
if [ ${#others[@]} -gt 0 ]; then
  printf '    %s\n' "${others[@]}" >&2
  fail "tests (${#others[@]} failed without the display label, so they are not run again)"
fi

step "Running the ${#rerun[@]} failed display tests once more"
printf '    %s\n' "${rerun[@]}"
pattern=$(printf '%s\n' "${rerun[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd'|')
"${runner[@]}" ctest --preset ci -j "$jobs" -R "^(${pattern})\$" \
  || fail "tests (display tests failed twice)"
run_e2e

echo
echo "==> All tests passed; these display tests needed a second run:"
printf '    %s\n' "${rerun[@]}"
