#!/usr/bin/env bash
# Runs benchmark programs of the SDL backend on a private Xvfb display, one after the other, and
# stops the display afterwards. Arguments after "--" go to every program.
#   bench/run-under-xvfb.sh build/platform_overhead [MORE...] [-- ARGS...]
set -u
programs=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do programs+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
[ ${#programs[@]} -gt 0 ] || { sed -n '2,4p' "$0"; exit 2; }
command -v Xvfb >/dev/null || { echo "run-under-xvfb: Xvfb is missing (Debian package xvfb)" >&2; exit 2; }

# Xvfb picks a free display itself and writes its number once it accepts clients.
numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -f "$numberFile"' EXIT
for _ in $(seq 100); do [ -s "$numberFile" ] && break; sleep 0.05; done
[ -s "$numberFile" ] || { echo "run-under-xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$numberFile")
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

status=0
for program in "${programs[@]}"; do
  echo "== $program $* (DISPLAY=$DISPLAY)"
  "$program" "$@" || status=$?
done
exit $status
