#include "lockstep.h"
#include "platform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr std::int16_t earlyUnknown = std::numeric_limits<std::int16_t>::min();

void compare(Lockstep& lockstep, std::uint32_t tick) {
    auto own = lockstep.ownChecks.find(tick), peer = lockstep.peerChecks.find(tick);
    if (own == lockstep.ownChecks.end() || peer == lockstep.peerChecks.end()) return;
    if (own->second != peer->second && lockstep.disagreedAt < 0) lockstep.disagreedAt = tick;
    lockstep.ownChecks.erase(own);
    lockstep.peerChecks.erase(peer);
}

// One copy of the other machine's keys for `tick`: the first counts, a later one must agree.
std::string takeCopy(Lockstep& lockstep, std::size_t tick, const TickKeys& keys, double now) {
    if (lockstep.peer.size() <= tick) lockstep.peer.resize(tick + 1);
    PeerTick& slot = lockstep.peer[tick];
    if (slot.known)
        return slot.keys == keys ? "" : say(Text::netCopiesDiffer, {std::to_string(tick)});
    slot = {true, keys, now};
    return "";
}

// The median of the last ticks: the jitter of the way is the same both ways and cancels out, and
// a tick waiting for a resend or the ticks after it do not count much.
double usualEarly(const Lockstep& lockstep) {
    std::array<double, earlyWindowTicks> early = lockstep.ownEarly;
    auto count = std::min<long>(lockstep.earlyTicks, earlyWindowTicks);
    auto middle = early.begin() + count / 2;
    std::nth_element(early.begin(), middle, early.begin() + count);
    return *middle;
}

std::string takeRecent(Lockstep& lockstep, const NetMessage& message, double now) {
    // Another round's, or one before this machine began the round: the reliable way brings them.
    if (!lockstep.started || message.roundTag != lockstep.roundTag) return "";
    std::size_t last = std::size_t(message.number) + message.recentKeys.size() - 1;
    // The other machine stamps at most the input delay past the last tick we stamped.
    if (last > lockstep.own.size() + std::size_t(lockstep.inputDelay))
        return say(Text::netKeysTooFar, {std::to_string(last)});
    for (std::size_t i = 0; i < message.recentKeys.size(); ++i)
        if (std::string why = takeCopy(lockstep, message.number + i, message.recentKeys[i], now);
            !why.empty())
            return why;
    if (message.earlyTenthsMs != earlyUnknown) {
        lockstep.peerEarly = message.earlyTenthsMs / 10000.0;
        lockstep.peerEarlyKnown = true;
    }
    return "";
}
} // namespace

std::vector<NetMessage> startLockstep(Lockstep& lockstep, int inputDelay, std::uint32_t roundTag) {
    lockstep.inputDelay = inputDelay; // what the other machine sent already stays
    lockstep.roundTag = roundTag;
    lockstep.started = true;
    lockstep.own.clear();
    std::vector<NetMessage> first;
    for (int tick = 0; tick < inputDelay; ++tick) first.push_back(stampOwnKeys(lockstep, {}));
    return first;
}

std::uint32_t roundTagOf(double seed) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    return std::uint32_t(bits ^ (bits >> 32));
}

NetMessage stampOwnKeys(Lockstep& lockstep, const TickKeys& keys) {
    NetMessage message;
    message.kind = NetKind::keys;
    message.number = std::uint32_t(lockstep.own.size());
    message.keys = keys;
    lockstep.own.push_back(keys);
    return message;
}

NetMessage recentOwnKeys(const Lockstep& lockstep) {
    NetMessage message;
    message.kind = NetKind::recent;
    message.roundTag = lockstep.roundTag;
    std::size_t first = lockstep.own.size() - std::min(lockstep.own.size(), recentTicksLimit);
    message.number = std::uint32_t(first);
    message.recentKeys.assign(lockstep.own.begin() + long(first), lockstep.own.end());
    message.earlyTenthsMs =
        lockstep.earlyTicks == 0
            ? earlyUnknown
            : std::int16_t(std::clamp(std::lround(usualEarly(lockstep) * 10000), -32767L, 32767L));
    return message;
}

std::string takePeerMessage(Lockstep& lockstep, const NetMessage& message, double now) {
    // Nothing the other machine sends lies further on than the input delay past what this one
    // sent: a stranger's long run of ticks is refused, not kept.
    std::size_t furthest = lockstep.own.size() + std::size_t(largestInputDelay);
    if ((message.kind == NetKind::keys || message.kind == NetKind::check) &&
        message.number > furthest)
        return say(message.kind == NetKind::keys ? Text::netKeysTooFar : Text::netCheckTooFar,
                   {std::to_string(message.number)});
    if (message.kind == NetKind::keys) {
        if (message.number != lockstep.peerInOrder)
            return say(Text::netKeysOutOfOrder,
                       {std::to_string(message.number), std::to_string(lockstep.peerInOrder)});
        ++lockstep.peerInOrder;
        return takeCopy(lockstep, message.number, message.keys, now);
    }
    if (message.kind == NetKind::recent) return takeRecent(lockstep, message, now);
    if (message.kind == NetKind::check) {
        if (long(message.number) <= lockstep.lastPeerCheck)
            return say(Text::netCheckOutOfOrder, {std::to_string(message.number)});
        lockstep.lastPeerCheck = message.number;
        lockstep.peerChecks[message.number] = message.hash;
        compare(lockstep, message.number);
        return "";
    }
    return say(Text::netNotInRound);
}

bool peerKeysArrived(const Lockstep& lockstep, long tick) {
    return tick >= 0 && std::size_t(tick) < lockstep.peer.size() &&
           lockstep.peer[std::size_t(tick)].known;
}

const TickKeys& peerKeys(const Lockstep& lockstep, long tick) {
    return lockstep.peer.at(std::size_t(tick)).keys;
}

void noteTickBegan(Lockstep& lockstep, long tick, double began) {
    if (tick < lockstep.inputDelay) return; // their keys were sent before the round began here
    double early = began - lockstep.peer.at(std::size_t(tick)).knownAt;
    lockstep.ownEarly[std::size_t(lockstep.earlyTicks % earlyWindowTicks)] = early;
    ++lockstep.earlyTicks;
}

double secondsBehind(const Lockstep& lockstep) {
    if (!lockstep.peerEarlyKnown || lockstep.earlyTicks < earlyWindowTicks) return 0;
    return std::max(0.0, (usualEarly(lockstep) - lockstep.peerEarly) / 2);
}

// Only the machine behind hurries, and the pace of both stays the calibrated one. What the two
// know of each other is some 30 ticks old: it looks again only when its last hurry shows, else
// the two would swing to and fro.
// Mended: shortening every tick while spare keys were in hand made both machines play 23 % fast
// on a quick link, where there always are some.
double catchUpSeconds(Lockstep& lockstep, long tick, double tickSeconds) {
    constexpr long lookEveryTicks = 64;
    constexpr double smallestLag = 0.0005; // seconds: what the measure cannot tell from nothing
    if (tick % lookEveryTicks == lookEveryTicks / 2) { // the first look as soon as it can tell
        double lag = secondsBehind(lockstep);
        lockstep.hurrySeconds = lag >= smallestLag ? lag : 0;
    }
    double shorter = std::min(lockstep.hurrySeconds, tickSeconds / 4);
    lockstep.hurrySeconds -= shorter;
    return shorter;
}

NetMessage checkState(Lockstep& lockstep, long tick, std::uint64_t hash) {
    lockstep.ownChecks[std::uint32_t(tick)] = hash;
    compare(lockstep, std::uint32_t(tick));
    NetMessage message;
    message.kind = NetKind::check;
    message.number = std::uint32_t(tick);
    message.hash = hash;
    return message;
}

bool peerCheckArrived(const Lockstep& lockstep, long tick) {
    return lockstep.lastPeerCheck >= tick;
}

int inputDelayFor(double roundTripSeconds, double tickSeconds) {
    double oneWay = std::max(roundTripSeconds, 0.0) / 2;
    return std::clamp(int(std::ceil(oneWay / tickSeconds)) + 2, 2, largestInputDelay);
}
