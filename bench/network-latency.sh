#!/usr/bin/env bash
# Network play over a slow link: two programs (build/network_round) in network namespaces of
# their own, one round of TICKS ticks at /N:100, first over a link that delays each way by
# 50 ms +- 10 ms (vde_switch and wirefilter, since the kernel may lack netem) and loses 2 % of the
# UDP packets each way (nftables), then over a plain link, side by side. Prints for each machine
# the ticks' lengths over the nominal 9 ms, the input delay chosen and the round trip measured,
# and how long after each key press the other machine had drawn the tick in which it counts,
# against input delay + 1 tick.
# Needs root, iproute2, vde2 (vde_switch, wirefilter), nftables, Xvfb; everything it makes is
# removed at the end.
#   bench/network-latency.sh [BUILD] [TICKS]     (default build, 3000)
#
# The soak: MINUTES (default 30) of play (build/network_soak) over a slower link, 60 ms +- 20 ms
# each way and 3 % of the UDP packets lost each way, round after round, each machine pressing
# a steering key every quarter second and ENTER every quarter second between rounds; a session
# that ends early is counted as a drop and the next one begins. Prints the rounds played (and
# how many of them both machines ended in the same state), the drops with their reasons, the
# desyncs, and the press-to-other-screen times as above.
#   bench/network-latency.sh soak [BUILD] [MINUTES]
#
# One soak (2027-01-05, 30 minutes, both programs and the link on the shared 15-core machine while
# other developers' full test runs went on; the game as of the commit that brought this soak):
#   sessions 1; rounds ended on both machines 291, 291 of them in the same state
#   drops: 0; desyncs: 0
#   press to the other screen: 3154 presses, median 99.1 ms, p90 111.6 ms, max 239.0 ms; 85.7%
#     within input delay + 1 tick (the input delay was 10 to 12 ticks)
#   tick length over the nominal 9 ms: median 1.0046, p90 1.0707, over 93782 ticks of both
# (47473 ticks of play in all, a round lasting 122 ticks at the median: the rest of the half
# hour went to round ends, title pictures and the round trips measured before each round.)
#
# One run (2027-01-01, 3000 ticks, both programs and the link on one 15-core machine that other
# developers' test runs shared, load average about 6; a press every 50 ticks on each machine):
#   link  machine median  p90     max  delay  trip     own    other  limit  in time
#   slow  host    1.0060  1.0196  1.51     9  114.4ms  81.7ms 79.6ms 90ms   100% of 60
#   slow  guest   1.0052  1.0178  1.49     9           81.6ms 81.1ms 90ms    98% of 60
#   plain host    1.0017  1.0053  1.37     3    0.6ms  27.1ms 25.7ms 36ms   100% of 43
#   plain guest   1.0011  1.0050  1.31     3           27.1ms 26.0ms 36ms   100% of 42
# (over the slow link the slowest press showed on the other screen after 86.6 ms and 90.6 ms;
# the round over the plain link ended at tick 2136, both worms dead.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=latency
if [ "${1:-}" = soak ]; then mode=soak; shift; fi
build=$(cd "${1:-$root/build}" && pwd)
ticks=${2:-3000}
minutes=${2:-30}
for tool in ip vde_switch wirefilter nft Xvfb python3; do
    command -v "$tool" >/dev/null || { echo "network-latency: $tool is missing" >&2; exit 2; }
done
[ "$(id -u)" = 0 ] || { echo "network-latency: needs root for the namespaces" >&2; exit 2; }
program=network_round
[ "$mode" = soak ] && program=network_soak
[ -x "$build/$program" ] || { echo "network-latency: no $build/$program" >&2; exit 2; }
work=$(mktemp -d /tmp/vorpelix-netbench.XXXXXX)
spaces=(vx-host vx-guest vx-wire)

stopAll() {
    for space in "${spaces[@]}"; do
        if ip netns list | grep -qw "$space"; then
            for pid in $(ip netns pids "$space"); do kill "$pid" 2>/dev/null || true; done
            sleep 0.2
            for pid in $(ip netns pids "$space"); do kill -9 "$pid" 2>/dev/null || true; done
            ip netns del "$space"
        fi
    done
}
# With KEEP=folder, the machines' logs are kept there.
trap 'stopAll; [ -n "${KEEP:-}" ] && cp -r "$work"/slow* "$work/plain" "$KEEP/" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

# host 10.26.0.1 <-> wire <-> guest 10.26.0.2; with `slow`, the wire is a hub and a wirefilter
# that delays DELAY+JITTER ms each way, and each machine drops LOSS % of the UDP packets it gets.
makeLink() {
    local slow=$1 delay=${2:-50} jitter=${3:-10} loss=${4:-2}
    stopAll
    for space in "${spaces[@]}"; do ip netns add "$space"; ip -n "$space" link set lo up; done
    local n=1
    for side in host guest; do
        ip link add "vx$side" type veth peer name "vx$side-w"
        ip link set "vx$side" netns "vx-$side"
        ip link set "vx$side-w" netns vx-wire
        ip -n "vx-$side" addr add "10.26.0.$n/24" dev "vx$side"
        ip -n "vx-$side" link set "vx$side" up
        ip -n vx-wire link set "vx$side-w" up
        n=$((n + 1))
    done
    if [ "$slow" = slow ]; then
        for end in a b; do
            ip netns exec vx-wire ip tuntap add "tap$end" mode tap
            ip -n vx-wire link add "br$end" type bridge
            ip -n vx-wire link set "tap$end" master "br$end"
            ip -n vx-wire link set "tap$end" up
            ip -n vx-wire link set "br$end" up
        done
        ip -n vx-wire link set vxhost-w master bra
        ip -n vx-wire link set vxguest-w master brb
        ip netns exec vx-wire vde_switch --daemon --hub --tap tapa --sock "$work/switch" \
            </dev/null >"$work/switch.log" 2>&1
        sleep 0.5
        ip netns exec vx-wire setsid -f sh -c "sleep infinity | wirefilter -v $work/switch:tap://tapb -d $delay+$jitter" \
            </dev/null >"$work/wirefilter.log" 2>&1
        for side in host guest; do
            ip netns exec "vx-$side" nft add table inet vxloss
            ip netns exec "vx-$side" nft add chain inet vxloss in '{ type filter hook input priority 0 ; }'
            ip netns exec "vx-$side" nft add rule inet vxloss in meta l4proto udp numgen random mod 100 '<' "$loss" drop
        done
    else
        ip -n vx-wire link add br0 type bridge
        ip -n vx-wire link set vxhost-w master br0
        ip -n vx-wire link set vxguest-w master br0
        ip -n vx-wire link set br0 up
    fi
    sleep 1
}

# A command in a machine's network namespace, with a folder of its own for display sockets: a
# display server there finds every display number free and would take another's socket file.
inSpace() {
    local space=$1
    shift
    ip netns exec "$space" unshare -m sh -c \
        'mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec "$@"' sh "$@"
}

folder() {
    local dir=$1
    mkdir -p "$dir"
    printf ' 1             1 \r\n' >"$dir/vorpelix.scr"
    for i in 1 2 3 4 5; do printf ' 3             0            Mato\r\n'; done >"$dir/vorpelix.top"
}

playRound() {
    local name=$1
    folder "$work/$name/host"
    folder "$work/$name/guest"
    cp "$root/levels/avoin.vrx" "$work/$name/host/"
    (cd "$work/$name/host" && inSpace vx-host timeout 150 "$root/bench/run-under-xvfb.sh" \
        "$build/network_round" -- /Y "$ticks" "$work/$name/host.log" >"$work/$name/host.out" 2>&1) &
    local hostRun=$!
    sleep 1
    (cd "$work/$name/guest" && inSpace vx-guest timeout 150 "$root/bench/run-under-xvfb.sh" \
        "$build/network_round" -- /Y:10.26.0.1 "$ticks" "$work/$name/guest.log" >"$work/$name/guest.out" 2>&1) &
    local guestRun=$!
    wait "$hostRun" || echo "network-latency: the host ended with status $?: $(cat "$work/$name/host.out")"
    wait "$guestRun" || echo "network-latency: the guest ended with status $?: $(cat "$work/$name/guest.out")"
}

if [ "$mode" = soak ]; then
    # shellcheck source=bench/network-soak.sh
    . "$root/bench/network-soak.sh"
    exit 0
fi

echo "== slow link: 50 ms +- 10 ms each way, 2 % of UDP packets lost each way"
makeLink slow
playRound slow
echo "== plain link"
makeLink plain
playRound plain

python3 - "$work" <<'EOF'
import statistics, sys
work = sys.argv[1]
NOMINAL = 9.0  # ms of a tick at /N:100

def read(path):
    starts, drawn, presses, figures = [], [], [], {}
    for line in open(path):
        w = line.split()
        if w[0] == "tick":
            starts.append(int(w[2]))
            drawn.append(int(w[3]))
        elif w[0] == "press":
            presses.append((int(w[1]), int(w[2]), int(w[3])))
        else:
            figures[w[0]] = float(w[1])
    return starts, drawn, presses, figures

print(f"{'link':6} {'machine':8} {'ticks':>6} {'median':>8} {'p90':>8} {'max':>8} {'>2% long':>9} "
      f"{'delay':>6} {'trip':>7} {'presses':>8} {'own':>7} {'other':>7} {'other max':>10} "
      f"{'limit':>6} {'in time':>8}")
for link in ("slow", "plain"):
    machines = {m: read(f"{work}/{link}/{m}.log") for m in ("host", "guest")}
    for me, other in (("host", "guest"), ("guest", "host")):
        starts, drawn, presses, figures = machines[me]
        lengths = [(b - a) / 1e6 for a, b in zip(starts[1:], starts[2:])]  # from tick 1 on
        ratios = sorted(x / NOMINAL for x in lengths)
        long_share = sum(r > 1.02 for r in ratios) / len(ratios)
        delay = int(figures["delay"])
        other_drawn = machines[other][1]
        # A press counts in tick `counts`: it shows on a screen once that tick is drawn there.
        shown = [(drawn[c] - at, other_drawn[c] - at) for _, c, at in presses
                 if c < len(drawn) and c < len(other_drawn)]
        own = [o / 1e6 for o, _ in shown]
        waits = [x / 1e6 for _, x in shown]
        limit = (delay + 1) * NOMINAL
        trip = figures["roundtrip"] * 1000 if me == "host" else float("nan")
        print(f"{link:6} {me:8} {len(lengths):6d} {statistics.median(ratios):8.4f} "
              f"{ratios[int(0.9 * (len(ratios) - 1))]:8.4f} {ratios[-1]:8.2f} {long_share:9.2%} "
              f"{delay:6d} {trip:5.1f}ms {len(waits):8d} {statistics.median(own):5.1f}ms "
              f"{statistics.median(waits):5.1f}ms {max(waits):8.1f}ms {limit:4.0f}ms "
              f"{sum(w <= limit for w in waits) / len(waits):8.0%}")
print("median, p90, max: a tick's length over the nominal 9 ms (ticks from the second on); "
      "trip: the longest of the host's 16 round trips before the round; own, other: the median "
      "time from a press on this machine to the drawing of the tick in which it counts, on this "
      "machine and on the other (the window shows a drawn picture at its next frame, 1/60 s at "
      "most later, on both alike); in time: the share of this machine's presses drawn on the "
      "other within the limit, input delay + 1 tick")
EOF
