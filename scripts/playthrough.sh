#!/usr/bin/env bash
# The scripted playthrough. Run it from a build folder (build/release):
#
#   bash ../../scripts/playthrough.sh [--watch | --null] [--no-build] [--jobs N]
#
# It builds the game, its content and re-profile; stages `rozar-ezadeviz` and `Data.pak` alone in a
# read-only folder; and plays, with fresh XDG_* folders, the sound written to a WAV file and
# "/no_30fps_drops":
#   1. a new player's first session (content/Scripts/playthrough-first-run.txt): the title's first
#      key typed through the X server by xdotool, the main menu by pad, the themes and stages by
#      keyboard, W01 S01 E01 by pad (intro, how-to clip, pause, unplug and replug), the score screen,
#      the main menu, Exit and Yes: exit code 0, "DrobblesExit called", savegame.dat in the cloud
#      folder;
#   2. a second session on the same folders (playthrough-second-run.txt): E01 completed, E02 open;
#   3. the front-end walk through every screen (frontend-walk-pad.txt, with the developers' keys for
#      its end-event), and the runs listed under "More runs" below.
# Each step prints PASS or FAIL (the first FAIL ends the run with exit code 1). The pictures go to
# playthrough/shots/<run>/, the logs and WAV files to playthrough/. Each run prints the median (p50)
# and 99th percentile (p99) of its frames' times (RE_FRAME_TIMES); on a display, the end prints them
# beside powder_bench_frame's level frame over plain OpenGL, measured in the same session (there is
# no goal for the frame's time itself on llvmpipe: the ratio is the measure).
#
#   --watch     plays on the desktop ($DISPLAY) instead of a virtual X server
#   --null      the null device: no window, no pictures and no xdotool; the two runs only (what the
#               `e2e` test runs)
#   --no-build  uses the built game and content as they are
#   --jobs N    build jobs (default: the processor count)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(pwd)
scripts_dir=$source_dir/content/Scripts
out=$build_dir/playthrough

mode=xvfb
build=1
jobs=$(nproc 2>/dev/null || echo 2)
while [ $# -gt 0 ]; do
  case "$1" in
    --watch) mode=watch ;;
    --null) mode=null ;;
    --no-build) build=0 ;;
    --jobs) shift; jobs=${1:?--jobs takes a number} ;;
    *) echo "usage: playthrough.sh [--watch | --null] [--no-build] [--jobs N]" >&2; exit 2 ;;
  esac
  shift
done

pass() { echo "PASS  $*"; }
fail() { echo "FAIL  $*"; exit 1; }
note() { echo "      $*"; }

game=$build_dir/powder/rozar-ezadeviz
profile_tool=$build_dir/tools/profile/re-profile

# --- More runs ------------------------------------------------------------------------------------
# Further scripted runs after the front-end walk, one a line: "name|script|environment". The script is
# a file of content/Scripts; the environment is a space-separated list of NAME=VALUE; each run gets
# fresh folders and must end with exit code 0 and "DrobblesExit called". Add the play scripts
# (play-*.txt), the editor tours and the DrobbleTV run here once they are on main.
more_runs=(
  # "play-pad|play-pad.txt|REZ_DEVELOPER_KEYS=1"
)
# Where a script of content/Scripts plays E01 to its end by pad (no developer keys), name it here: its
# lines replace the "#event-end:" line of the first run. Until then the first run ends the event with
# the developers' end-event signal, and says so.
event_play_script=""
# Log lines a run may show today, each with why: they are printed, not failed on. Drop a line when its
# cause is mended.
known_log_lines=(
  # The loader counts the tutorial pictures by asking for the next until one is missing.
  "Texture TutorialImages/TutorialImage_[0-9]*.dds not found"
)

# --- Build and stage --------------------------------------------------------------------------------
[ -f "$build_dir/CMakeCache.txt" ] || fail "build: $build_dir is not a build folder (run from build/release)"
if [ "$build" = 1 ]; then
  targets=(rozar-ezadeviz re_content re-profile)
  grep -q "^RE_BUILD_BENCHMARKS:BOOL=ON" "$build_dir/CMakeCache.txt" && targets+=(powder_bench_frame)
  cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}" >"$out.build.log" 2>&1 \
    || { tail -20 "$out.build.log"; fail "build (see $out.build.log)"; }
  pass "build: ${targets[*]}"
fi
[ -x "$game" ] && [ -x "$profile_tool" ] || fail "build: rozar-ezadeviz or re-profile is missing"
[ -s "$build_dir/Data.pak" ] || fail "generate: Data.pak is missing"
pass "generate: Data.pak, $(stat -c %s "$build_dir/Data.pak") bytes"

if [ -d "$out" ]; then
  chmod -R u+w "$out"
  rm -rf "$out"
fi
mkdir -p "$out/stage" "$out/shots"
cp "$game" "$build_dir/Data.pak" "$out/stage/"
chmod 0555 "$out/stage/rozar-ezadeviz"
chmod 0444 "$out/stage/Data.pak"
chmod 0555 "$out/stage"
(cd "$out/stage" && sha256sum rozar-ezadeviz Data.pak) >"$out/stage.sha256"
pass "stage: rozar-ezadeviz and Data.pak alone in the read-only folder $out/stage"

if [ "$mode" = xvfb ]; then
  command -v xvfb-run >/dev/null || fail "xvfb-run is missing (bash scripts/install-deps.sh)"
fi
if [ "$mode" != null ]; then
  command -v xdotool >/dev/null || fail "xdotool is missing (bash scripts/install-deps.sh)"
fi

# --- Running the game -------------------------------------------------------------------------------
# The null device has no window, so no virtual pad reaches the game: its buttons become the keys they
# stand for (A Return, B and Start Escape, the D-pad the arrows) and the pad's loss the pause it brings.
on_the_keys() {
  local line=$1
  case "$line" in
    pad-only | plug) return ;;
    unplug) echo "key ESCAPE"; return ;;
  esac
  if [[ $line =~ ^pad\ (A|B|START|UP|DOWN|LEFT|RIGHT)(\ for\ [0-9]+)?$ ]]; then
    local key=${BASH_REMATCH[1]}
    case "$key" in A) key=RETURN ;; B | START) key=ESCAPE ;; esac
    echo "key $key${BASH_REMATCH[2]}"
    return
  fi
  echo "$line"
}

# The script as the mode plays it: on the null device there are no pictures, the pad is played on
# the keys and its "#null:" lines are commands; "#event-end:" lines are replaced by the event's play
# script, or become commands.
prepare_script() {
  local from=$1 to=$2
  local play=""
  [ -n "$event_play_script" ] && play=$scripts_dir/$event_play_script
  while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
      "#event-end: "*)
        if [ -n "$play" ]; then cat "$play"; else printf '%s\n' "${line#"#event-end: "}"; fi
        continue ;;
    esac
    printf '%s\n' "$line"
  done <"$from" | while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
      "#null: "*) [ "$mode" = null ] && line=${line#"#null: "} ;;
      "shot "*) [ "$mode" = null ] && continue ;;
    esac
    if [ "$mode" = null ]; then
      line=$(on_the_keys "$line")
      [ -n "$line" ] || continue
    fi
    printf '%s\n' "$line"
  done >"$to"
}

# Types the title's first key into the game's window once the script has pictured the title.
type_first_key() {
  local shots=$1 pid=$2 picture=$3 window=""
  for _ in $(seq 600); do
    [ -s "$shots/$picture.png" ] && break
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -s "$shots/$picture.png" ] || return 1
  window=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  [ -n "$window" ] || return 1
  xdotool windowfocus --sync "$window" && xdotool key --clearmodifiers Return
}

# run NAME SCRIPT HOME FIRST_KEY_PICTURE [NAME=VALUE ...]: plays the game from the staged folder with
# the player's folders under HOME; the log (REZ_DEBUG_OUTPUT) goes to NAME.log, the sound to NAME.wav.
run() {
  local name=$1 script=$2 home=$3 first_key=$4
  shift 4
  local shots=$out/shots/$name
  mkdir -p "$shots" "$home/data" "$home/cache" "$home/config"
  prepare_script "$script" "$out/$name.txt"
  local environment=(
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config"
    RE_AUDIO_OUTPUT="wav:$out/$name.wav" RE_INPUT_SCRIPT="$out/$name.txt" REZ_DEBUG_OUTPUT=1
    RE_TEST_SCREENSHOTS="$shots" REZ_MESSAGE_BOXES=default RE_FRAME_TIMES="$out/$name.frames" "$@"
  )
  # The null device plays without sound: nobody listens to the test.
  [ "$mode" = null ] && environment+=(RE_D3D9_BACKEND=null RE_AUDIO_OUTPUT=null)
  local status=0
  case "$mode" in
    null)
      # Frames of the null device under the sanitizers take far more than 20 ms: the game may draw
      # every other update, which halves the run and changes nothing a script is timed in.
      (cd "$out/stage" && env "${environment[@]}" ./rozar-ezadeviz) >"$out/$name.log" 2>&1 || status=$?
      ;;
    *)
      local runner=()
      [ "$mode" = xvfb ] && runner=(xvfb-run -a -s "-screen 0 1280x800x24")
      # xvfb-run is a POSIX shell script, which drops exported functions: the helper goes in as text.
      local inner
      inner="$(declare -f type_first_key)
        ./rozar-ezadeviz /no_30fps_drops &
        pid=\$!
        if [ -n '$first_key' ]; then
          if type_first_key '$shots' \"\$pid\" '$first_key'; then
            echo 'playthrough: xdotool typed Return into the title' >&2
          else
            echo 'playthrough: xdotool could not type into the title' >&2
          fi
        fi
        wait \"\$pid\""
      (cd "$out/stage" && env "${environment[@]}" "${runner[@]}" bash -c "$inner") >"$out/$name.log" 2>&1 \
        || status=$?
      ;;
  esac
  [ "$status" = 0 ] || { tail -15 "$out/$name.log"; fail "$name: the game ended with exit code $status (see $out/$name.log)"; }
  grep -q "DrobblesExit called" "$out/$name.log" || fail "$name: the log has no \"DrobblesExit called\""
  if [ "$mode" != null ] && [ -n "$first_key" ]; then
    grep -q "xdotool typed Return" "$out/$name.log" || fail "$name: the title's first key was not typed"
  fi
  local suspect bad known
  suspect=$(grep -E "not found|NOT_BUILT_YET|NOT_DRAWN_YET|runtime error|Sanitizer|ERROR: " "$out/$name.log" || true)
  bad=$suspect
  for pattern in "${known_log_lines[@]}"; do
    bad=$(grep -v -e "$pattern" <<<"$bad" || true)
  done
  [ -z "$bad" ] || { head -5 <<<"$bad"; fail "$name: the log has lines that must not be there"; }
  known=$(grep -c . <<<"$suspect" || true)
  pass "$name: exit code 0, \"DrobblesExit called\", no missing file, stub or sanitizer line in the log"
  [ "$known" = 0 ] || note "$known known line(s) of the list in playthrough.sh: $(sort -u <<<"$suspect" | sed 's/.*: //' | paste -sd';')"
  if [ "$mode" != null ]; then
    local report
    report=$(python3 "$source_dir/scripts/playthrough-check.py" shots "$shots") \
      || { echo "$report"; fail "$name: the pictures"; }
    pass "$name: $report"
  fi
  local frames
  frames=$(python3 "$source_dir/scripts/playthrough-check.py" frames "$out/$name.frames") \
    || { echo "$frames"; fail "$name: the frame times"; }
  pass "$name: $frames"
  frame_reports+=("$name: $frames")
  # The WAV writer runs ahead of the clock (hundreds of megabytes a run): it is checked, then removed.
  if [ "$mode" != null ]; then
    local sound
    sound=$(python3 "$source_dir/scripts/playthrough-check.py" wav "$out/$name.wav") \
      || { echo "$sound"; fail "$name: the sound"; }
    rm -f "$out/$name.wav"
    pass "$name: $sound"
  fi
}

player_home=$out/home
frame_reports=()
dev_keys=()
if [ -z "$event_play_script" ]; then
  dev_keys=(REZ_DEVELOPER_KEYS=1)
  note "no play script of E01 is named yet: the first run ends the event with the developers' end-event signal"
fi

run first-run "$scripts_dir/playthrough-first-run.txt" "$player_home" title "${dev_keys[@]}"
saves=$(find "$player_home/data" -path '*/cloud/savegame.dat' | head -1)
[ -n "$saves" ] || fail "first run: no savegame.dat in the cloud folder"
pass "first run: the profile was saved ($saves, $(stat -c %s "$saves") bytes)"

run second-run "$scripts_dir/playthrough-second-run.txt" "$player_home" title-again

# The profile as the game left it, read through the same folders.
profile=$(cd "$build_dir" && XDG_DATA_HOME="$player_home/data" XDG_CACHE_HOME="$player_home/cache" \
  XDG_CONFIG_HOME="$player_home/config" REZ_MESSAGE_BOXES=default "$profile_tool" 2>&1) \
  || { echo "$profile"; fail "re-profile on the runs' folders"; }
echo "$profile" >"$out/profile.txt"
first_event=$(echo "$profile" | grep -m1 "^    event 1:" || true)
echo "$first_event" | grep -q "complete" || { echo "$profile"; fail "re-profile: E01 is not completed"; }
pass "re-profile: W01 S01 E01 completed:${first_event#*event 1:}"

# The tours are pictures: the null device (the `e2e` test) plays the two runs only.
if [ "$mode" != null ]; then
  run tour "$scripts_dir/frontend-walk-pad.txt" "$out/tour-home" "" REZ_DEVELOPER_KEYS=1
  for entry in "${more_runs[@]}"; do
    IFS='|' read -r name script variables <<<"$entry"
    # shellcheck disable=SC2086
    run "$name" "$scripts_dir/$script" "$out/$name-home" "" $variables
  done
fi

# The frames of the runs beside the frame benchmark's ratio to plain OpenGL, on the same display
# (llvmpipe with 8 rasteriser threads, the benchmark's goal count).
bench=$build_dir/powder/bench/powder_bench_frame
if [ "$mode" != null ] && [ -x "$bench" ]; then
  bench_runner=()
  [ "$mode" = xvfb ] && bench_runner=(xvfb-run -a -s "-screen 0 1280x800x24")
  (cd "$build_dir" && LP_NUM_THREADS=8 "${bench_runner[@]}" "$bench" --benchmark_filter='^BM_LevelFrame/' \
    --benchmark_out="$out/bench-frame.json" --benchmark_out_format=json) >"$out/bench-frame.log" 2>&1 \
    || { tail -5 "$out/bench-frame.log"; fail "powder_bench_frame (see $out/bench-frame.log)"; }
  ratio=$(python3 "$source_dir/scripts/playthrough-check.py" bench "$out/bench-frame.json") \
    || { echo "$ratio"; fail "powder_bench_frame's report"; }
  pass "frames: ${frame_reports[*]/%/;} $ratio"
else
  note "frames: ${frame_reports[*]/%/;} (powder_bench_frame not run: $([ "$mode" = null ] && echo "no display" || echo "not built"))"
fi

(cd "$out/stage" && sha256sum --quiet -c "$out/stage.sha256") >/dev/null 2>&1 \
  || fail "stage: the staged folder changed"
extra=$(ls -A "$out/stage" | grep -v -x -e rozar-ezadeviz -e Data.pak || true)
if [ -n "$extra" ]; then
  # The game writes its log, debug.txt, into its working folder: the folder's permissions keep it out
  # for any user but root.
  if [ "$(id -u)" = 0 ] && [ "$extra" = debug.txt ]; then
    note "run as root, whom the folder's permissions do not hold back: the game wrote its log debug.txt there"
  else
    fail "stage: the staged folder gained $(echo "$extra" | paste -sd' ')"
  fi
fi
pass "stage: rozar-ezadeviz and Data.pak unchanged"
echo "All steps passed. Pictures: $out/shots/"
