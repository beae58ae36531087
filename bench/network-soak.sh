# The soak of bench/network-latency.sh (sourced by it, with its makeLink, inSpace, folder, work,
# root, build and minutes): sessions of build/network_soak over the slower link until MINUTES are up.

# Another table on the joining machine: each machine keeps its own.
otherTable() {
    for score in 50 40 30 20 10; do printf ' 3             %-13sToinen\r\n' "$score"; done
}

# A program whose session ended shows its failure in a message box: once its output says that
# it ended, it is stopped.
stopEnded() {
    local dir=$1 side
    for side in host guest; do
        grep -q '^end ' "$dir/$side.log" 2>/dev/null || continue
        for pid in $(ip netns pids "vx-$side"); do
            [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = network_soak ] && kill "$pid" 2>/dev/null
        done
    done
}

echo "== soak: $minutes minutes over a link of 60 ms +- 20 ms each way, 3 % of UDP packets lost each way"
makeLink slow 60 20 3
deadline=$((SECONDS + minutes * 60))
session=0
while [ $SECONDS -lt $deadline ]; do
    session=$((session + 1))
    dir=$work/slow-$session
    folder "$dir/host"
    folder "$dir/guest"
    otherTable >"$dir/guest/vorpelix.top"
    cp "$root/levels/"*.vrx "$dir/host/"
    left=$((deadline - SECONDS))
    (cd "$dir/host" && inSpace vx-host timeout $((left + 300)) "$root/bench/run-under-xvfb.sh" \
        "$build/network_soak" -- /Y "$left" "$dir/host.log" >"$dir/host.out" 2>&1) &
    hostRun=$!
    sleep 1
    (cd "$dir/guest" && inSpace vx-guest timeout $((left + 300)) "$root/bench/run-under-xvfb.sh" \
        "$build/network_soak" -- /Y:10.26.0.1 $((left + 3600)) "$dir/guest.log" >"$dir/guest.out" 2>&1) &
    guestRun=$!
    while kill -0 "$hostRun" 2>/dev/null || kill -0 "$guestRun" 2>/dev/null; do
        sleep 2
        stopEnded "$dir"
    done
    wait "$hostRun" || true
    wait "$guestRun" || true
    echo "session $session: host $(grep '^end ' "$dir/host.log" || echo 'no end'), guest $(grep '^end ' "$dir/guest.log" || echo 'no end')"
done

python3 - "$work" "$session" <<'EOF'
import statistics, sys
work, sessions = sys.argv[1], int(sys.argv[2])
NOMINAL = 9.0  # ms of a tick at /N:100

def read(path):
    m = {"rounds": {}, "drawn": {}, "starts": [], "presses": [], "delay": {}, "end": None}
    try:
        lines = open(path).read().splitlines()
    except OSError:
        return m
    for line in lines:
        w = line.split()
        if not w:
            continue
        if w[0] == "tick":
            m["drawn"][(int(w[1]), int(w[2]))] = int(w[4])
            m["starts"].append((int(w[1]), int(w[2]), int(w[3])))
        elif w[0] == "press":
            m["presses"].append((int(w[1]), int(w[3]), int(w[4])))
        elif w[0] == "round":
            m["rounds"][int(w[1])] = (int(w[2]), w[3])
        elif w[0] == "delay":
            m["delay"][int(w[1])] = int(w[2])
        elif w[0] == "end":
            m["end"] = (int(w[1]), " ".join(w[2:]))
    return m

rounds = same = 0
drops, desyncs, shown, lengths = [], [], [], []
in_time = 0
for s in range(1, sessions + 1):
    host, guest = read(f"{work}/slow-{s}/host.log"), read(f"{work}/slow-{s}/guest.log")
    both = sorted(set(host["rounds"]) & set(guest["rounds"]))
    rounds += len(both)
    same += sum(host["rounds"][r] == guest["rounds"][r] for r in both)
    desyncs += [(s, r) for r in both if host["rounds"][r] != guest["rounds"][r]]
    for side, m in (("host", host), ("guest", guest)):
        end = m["end"]
        if end is None or end[0] != 0:
            drops.append((s, side, end[1] if end else "no end written"))
        if end and "differ" in end[1]:
            desyncs.append((s, side))
    for me, other in ((host, guest), (guest, host)):
        for r, counts, at in me["presses"]:
            if (r, counts) in other["drawn"] and r in other["delay"]:
                wait = (other["drawn"][(r, counts)] - at) / 1e6
                shown.append(wait)
                in_time += wait <= (other["delay"][r] + 1) * NOMINAL
        starts = me["starts"]
        lengths += [(b[2] - a[2]) / 1e6 for a, b in zip(starts, starts[1:])
                    if a[0] == b[0] and b[1] == a[1] + 1 and a[1] >= 1]

print(f"sessions {sessions}; rounds ended on both machines {rounds}, {same} of them in the same state")
print(f"drops (a machine's session ending otherwise than by ESC at a round end): {len(drops)}")
for d in drops:
    print(f"  session {d[0]}, {d[1]}: {d[2]}")
print(f"desyncs: {len(desyncs)} {desyncs if desyncs else ''}")
if shown:
    shown.sort()
    print(f"press to the other screen: {len(shown)} presses, median {statistics.median(shown):.1f} ms, "
          f"p90 {shown[int(0.9 * (len(shown) - 1))]:.1f} ms, max {shown[-1]:.1f} ms; "
          f"{in_time / len(shown):.1%} within input delay + 1 tick")
if lengths:
    lengths.sort()
    print(f"tick length over the nominal 9 ms: median {statistics.median(lengths) / NOMINAL:.4f}, "
          f"p90 {lengths[int(0.9 * (len(lengths) - 1))] / NOMINAL:.4f}, over {len(lengths)} ticks of both machines")
EOF
