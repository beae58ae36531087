#!/usr/bin/env bash
# Network play over a slow link: two programs (build/network_round) in network namespaces of
# their own, one round of TICKS ticks at /N:100, first over a link that delays each way by
# 50 ms +- 10 ms (vde_switch and wirefilter, since the kernel may lack netem) and loses 2 % of the
# UDP packets each way (nftables), then over a plain link, side by side. Prints for each machine
# the ticks' lengths over the nominal 9 ms, the input delay chosen and the round trip measured,
# and how long each key press took to count on the other machine against input delay + 1 tick.
# Needs root, iproute2, vde-switch, vde-wirefilter, nftables, Xvfb; everything it makes is
# removed at the end.
#   bench/network-latency.sh [BUILD] [TICKS]     (default build, 3000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
ticks=${2:-3000}
for tool in ip vde_switch wirefilter nft Xvfb python3; do
    command -v "$tool" >/dev/null || { echo "network-latency: $tool is missing" >&2; exit 2; }
done
[ "$(id -u)" = 0 ] || { echo "network-latency: needs root for the namespaces" >&2; exit 2; }
[ -x "$build/network_round" ] || { echo "network-latency: no $build/network_round" >&2; exit 2; }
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
trap 'stopAll; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

# host 10.26.0.1 <-> wire <-> guest 10.26.0.2; with `slow`, the wire is a hub and a wirefilter.
makeLink() {
    local slow=$1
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
        ip netns exec vx-wire setsid -f sh -c "sleep infinity | wirefilter -v $work/switch:tap://tapb -d 50+10" \
            </dev/null >"$work/wirefilter.log" 2>&1
        for side in host guest; do
            ip netns exec "vx-$side" nft add table inet vxloss
            ip netns exec "vx-$side" nft add chain inet vxloss in '{ type filter hook input priority 0 ; }'
            ip netns exec "vx-$side" nft add rule inet vxloss in meta l4proto udp numgen random mod 100 '<' 2 drop
        done
    else
        ip -n vx-wire link add br0 type bridge
        ip -n vx-wire link set vxhost-w master br0
        ip -n vx-wire link set vxguest-w master br0
        ip -n vx-wire link set br0 up
    fi
    sleep 1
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
    (cd "$work/$name/host" && ip netns exec vx-host timeout 150 "$root/bench/run-under-xvfb.sh" \
        "$build/network_round" -- /Y "$ticks" "$work/$name/host.log" >"$work/$name/host.out" 2>&1) &
    local hostRun=$!
    sleep 1
    (cd "$work/$name/guest" && ip netns exec vx-guest timeout 150 "$root/bench/run-under-xvfb.sh" \
        "$build/network_round" -- /Y:10.26.0.1 "$ticks" "$work/$name/guest.log" >"$work/$name/guest.out" 2>&1) &
    local guestRun=$!
    wait "$hostRun" || echo "network-latency: the host ended with status $?: $(cat "$work/$name/host.out")"
    wait "$guestRun" || echo "network-latency: the guest ended with status $?: $(cat "$work/$name/guest.out")"
}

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
    ticks, presses, figures = [], [], {}
    for line in open(path):
        w = line.split()
        if w[0] == "tick":
            ticks.append(int(w[2]))
        elif w[0] == "press":
            presses.append((int(w[1]), int(w[2]), int(w[3])))
        else:
            figures[w[0]] = float(w[1])
    return ticks, presses, figures

print(f"{'link':6} {'machine':8} {'ticks':>6} {'median':>8} {'p90':>8} {'max':>8} {'>2% long':>9} "
      f"{'delay':>6} {'trip':>7} {'presses':>8} {'key median':>11} {'key max':>8} {'limit':>7} {'in time':>8}")
for link in ("slow", "plain"):
    machines = {m: read(f"{work}/{link}/{m}.log") for m in ("host", "guest")}
    for me, other in (("host", "guest"), ("guest", "host")):
        ticks, presses, figures = machines[me]
        lengths = [(b - a) / 1e6 for a, b in zip(ticks[1:], ticks[2:])]  # from tick 1 on
        ratios = sorted(x / NOMINAL for x in lengths)
        long_share = sum(r > 1.02 for r in ratios) / len(ratios)
        delay = int(figures["delay"])
        other_ticks = machines[other][0]
        # A press counts in tick `counts` of the other machine: shown when that tick has ended.
        waits = [(other_ticks[c + 1] - at) / 1e6 for _, c, at in presses if c + 1 < len(other_ticks)]
        limit = (delay + 1) * NOMINAL
        trip = figures["roundtrip"] * 1000 if me == "host" else float("nan")
        print(f"{link:6} {me:8} {len(lengths):6d} {statistics.median(ratios):8.4f} "
              f"{ratios[int(0.9 * (len(ratios) - 1))]:8.4f} {ratios[-1]:8.2f} {long_share:9.2%} "
              f"{delay:6d} {trip:6.1f}ms {len(waits):8d} {statistics.median(waits):9.1f}ms "
              f"{max(waits):6.1f}ms {limit:5.0f}ms {sum(w <= limit for w in waits) / len(waits):8.0%}")
print("median, p90, max: a tick's length over the nominal 9 ms (ticks from the second on); "
      "key: from a press on this machine to the end of the tick in which it counts on the other; "
      "in time: the share of the presses within the limit, input delay + 1 tick")
EOF
