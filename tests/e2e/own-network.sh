#!/bin/sh
# Runs a test in a network namespace of its own, with only its loopback, up: a test that waits on
# the game's fixed port meets no other run of it on the same machine. A user namespace makes that
# possible without root; where neither can be had, the test is skipped (status 77).
if ! unshare -rnm true 2>/dev/null; then
    echo "skipped: no network namespace of its own (unshare -rnm)"
    exit 77
fi
# Its displays' sockets go in a folder of its own too: a display server in another network finds
# every display number free and would otherwise take the socket file of another test's display.
exec unshare -rnm sh -c 'mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix || { echo "skipped: no folder of its own for the display sockets"; exit 77; }; ip link set lo up || { echo "skipped: no loopback (ip, iproute2)"; exit 77; }; exec "$@"' sh "$@"
