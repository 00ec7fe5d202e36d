#!/usr/bin/env bash
# The editors' two tours in the running game, as a level designer would take them: drag-and-save on
# Slam Training and the modes tour on Slide Training, each under --edit with a fresh player folder.
# Each run must end by itself with exit code 0 and a picture per step; the files the editors wrote
# must be in the editors' folder (never in the install) and the round and bank files must read back.
# The game is then started again on Slam Training with and without --edit.
#
# Usage: run-editor-tours.sh BUILD_DIR SOURCE_DIR (needs a display: run under xvfb-run)
set -euo pipefail

build=$1
source=$2
scripts=$source/editors/tests/scripts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
# The display libraries keep blocks to the end of the process (as the booted-game tests find); the
# sanitizers' other checks stay on.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
export RE_AUDIO_OUTPUT=null
editor_data=$XDG_DATA_HOME/RozarEzadeviz/Editor/Data
# A game folder of the run's own (the log "debug.txt" is written there) over the built data.
mkdir "$work/game"
ln -s "$build/Data" "$work/game/Data"
cd "$work/game"
game=$build/powder/rozar-ezadeviz
rounds=$build/tools/rounds/re-rounds

fail() {
  echo "editor tours: $*" >&2
  exit 1
}

# run SCRIPT SHOTS_FOLDER GAME_ARGUMENTS...
run() {
  local script=$1 shots=$2
  shift 2
  local status=0
  RE_INPUT_SCRIPT=$script RE_TEST_SCREENSHOTS=$shots timeout 600 "$game" "$@" \
    >"$shots.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { tail -20 "$shots.log" >&2; fail "$(basename "$script") with $* ended with $status"; }
}

# expect_shots FOLDER NAME...
expect_shots() {
  local folder=$1
  shift
  for name in "$@"; do
    [ -s "$folder/$name.png" ] || fail "no picture $name.png in $folder"
  done
}

# reads_back FILE: the round or bank file reads as the game reads it.
reads_back() {
  [ -f "$1" ] || fail "the editor did not write $1"
  "$rounds" --file "$1" || fail "re-rounds refuses $1"
}

install_sum() { find -L Data/Worlds Data/Creatures -type f -exec md5sum {} + | sort | md5sum; }
installed_before=$(install_sum)

run "$scripts/drag-and-save.txt" "$work/drag" /w1s1e2 --edit
expect_shots "$work/drag" edit-mode saved
slam=$editor_data/Worlds/W01_Sample/S01_Basics/E02_SlamTraining
reads_back "$slam/Round1.XML"
[ -f "$slam/LevelInfo.XML" ] || fail "no LevelInfo.XML beside the saved round"
"$rounds" --file "$slam/Round1.XML" | grep -q "1 bombs" || fail "the saved round has no bomb"
"$rounds" --file Data/Worlds/W01_Sample/S01_Basics/E02_SlamTraining/Round1.XML |
  grep -q " 0 bombs" || fail "the installed round changed"

# The edited round is read under --edit only.
printf 'until round-start within 1800\nwait 2\nshot again\nquit\n' >"$work/again.txt"
rm -f debug.txt
run "$work/again.txt" "$work/again-edit" /w1s1e2 --edit
grep -qF "$editor_data" debug.txt || fail "the game under --edit did not look in the editors' folder"
rm -f debug.txt
run "$work/again.txt" "$work/again-play" /w1s1e2
if grep -qF "$editor_data" debug.txt; then fail "the game without --edit looked in the editors' folder"; fi

run "$scripts/modes-tour.txt" "$work/tour" /w1s2e1 --edit
expect_shots "$work/tour" tour-targets tour-background tour-retinted tour-bank tour-wheel tour-added
slide=$editor_data/Worlds/W01_Sample/S02_Tricks/E01_SlideTraining
reads_back "$slide/Round1.XML"
reads_back "$editor_data/Creatures/DrobbleBank.XML"
for name in LED.XML Colors.XML; do
  [ -s "$slide/$name" ] || fail "the editor did not write $name"
done

[ "$installed_before" = "$(install_sum)" ] || fail "a file of the install was written"
echo "editor tours: both tours ran and their files read back"
