#!/usr/bin/env bash
# The processor time of the programs while they wait for a key: the game's title picture, the
# game's round end and the editor's screen. Each program runs for real in a fresh game folder;
# its CPU time (all threads, from /proc) over 10 s of wall time is printed as a share of one core.
# Needs a display and xdotool: bench/run-under-xvfb.sh bench/waiting-cpu.sh -- BUILD_DIR
#   waiting-cpu.sh [BUILD_DIR] [SECONDS]     (default: build, 10)
set -u
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${DISPLAY:-}" ] || { echo "waiting-cpu: no display (use bench/run-under-xvfb.sh)" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "waiting-cpu: xdotool is missing" >&2; exit 2; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# Nanoseconds on a processor, summed over the process's threads.
cpuNanoseconds() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d", sum }'
}

# measure NAME PID SETTLE: waits SETTLE seconds, then measures for $seconds.
measure() {
  sleep "$3"
  local before after
  before=$(cpuNanoseconds "$2")
  sleep "$seconds"
  after=$(cpuNanoseconds "$2")
  awk -v name="$1" -v used="$((after - before))" -v wall="$seconds" \
    'BEGIN { printf "%-24s %7.2f %%\n", name, used / (wall * 1e9) * 100 }'
}

# fresh SCORE: a new game folder whose running scores are SCORE and SCORE.
fresh() {
  find "${folder:?}" -mindepth 1 -delete
  printf ' %d %11s %d \r\n' "$1" '' "$1" >"$folder/vorpelix.scr"
  VORPELIX_HOME=$folder "$here/tools/seed-game-folder" "$here/levels" >/dev/null
}

windowOf() {
  for _ in $(seq 100); do
    xdotool search --pid "$1" 2>/dev/null | head -1 && return
    sleep 0.1
  done
}

stop() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

cd "$folder" || exit 1
echo "waiting screen            cpu of one core"

fresh 0 # running scores of 0: the game opens with the title picture
"$build/vorpelix" /K:avoin &
game=$!
measure "title picture" $game 3
stop $game

fresh 1 # skips the title picture; two steering keys end the round at the top and bottom edges
"$build/vorpelix" /K:avoin /N:500 &
game=$!
window=$(windowOf $game)
sleep 1
xdotool key --window "$window" w Down
measure "round end" $game 5
stop $game

"$build/vorpedit" &
editor=$!
measure "editor waiting for a key" $editor 2
stop $editor
