#!/bin/sh
# Runs a test in a network namespace of its own, with only its loopback, up: a test that waits on
# the game's fixed port meets no other run of it on the same machine. A user namespace makes that
# possible without root; where neither can be had, the test is skipped (status 77).
if ! unshare -rn true 2>/dev/null; then
    echo "skipped: no network namespace of its own (unshare -rn)"
    exit 77
fi
exec unshare -rn sh -c 'ip link set lo up || { echo "skipped: no loopback (ip, iproute2)"; exit 77; }; exec "$@"' sh "$@"
