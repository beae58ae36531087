/*
 * Keeps two machines' rounds in step by numbering each side's keys by tick and comparing the state
 * hashes both make for the same tick. It sends nothing itself: the caller sends the messages
 * returned here and hands in those that arrive. startLockstep must come before the round's first
 * stamped keys, as it clears the own keys and so restarts their numbering.
 */
#include "lockstep.h"

#include <algorithm>
#include <cmath>

namespace {
// Either hash may come first, so both sides call this and the later one finds the pair. Matched
// pairs are erased, leaving only checks that still wait.
void compare(Lockstep& lockstep, std::uint32_t tick) {
    auto own = lockstep.ownChecks.find(tick), peer = lockstep.peerChecks.find(tick);
    if (own == lockstep.ownChecks.end() || peer == lockstep.peerChecks.end()) return;
    // Negative means no disagreement yet; a later one does not replace the first.
    if (own->second != peer->second && lockstep.disagreedAt < 0) lockstep.disagreedAt = tick;
    lockstep.ownChecks.erase(own);
    lockstep.peerChecks.erase(peer);
}
} // namespace

std::vector<NetMessage> startLockstep(Lockstep& lockstep, int inputDelay) {
    lockstep.inputDelay = inputDelay; // what the other machine sent already stays
    lockstep.own.clear();
    std::vector<NetMessage> first;
    // With a delay of 3, ticks 0 to 2 get empty keys and the next keys stamped count for tick 3.
    for (int tick = 0; tick < inputDelay; ++tick) first.push_back(stampOwnKeys(lockstep, {}));
    return first;
}

NetMessage stampOwnKeys(Lockstep& lockstep, const TickKeys& keys) {
    NetMessage message;
    message.kind = NetKind::keys;
    message.number = std::uint32_t(lockstep.own.size());
    message.keys = keys;
    lockstep.own.push_back(keys);
    return message;
}

std::string takePeerMessage(Lockstep& lockstep, const NetMessage& message) {
    if (message.kind == NetKind::keys) {
        // A key's place in the queue is its tick, so a gap or repeat would shift all later keys.
        if (message.number != lockstep.peer.size())
            return "keys for tick " + std::to_string(message.number) + " came where tick " +
                   std::to_string(lockstep.peer.size()) + " was due";
        lockstep.peer.push_back(message.keys);
        return "";
    }
    if (message.kind == NetKind::check) {
        // A repeated number is refused too; peerCheckArrived relies on the numbers rising.
        if (long(message.number) <= lockstep.lastPeerCheck)
            return "a check of tick " + std::to_string(message.number) + " out of order";
        lockstep.lastPeerCheck = message.number;
        lockstep.peerChecks[message.number] = message.hash;
        compare(lockstep, message.number);
        return "";
    }
    return "a message that does not belong in a round";
}

bool peerKeysArrived(const Lockstep& lockstep, long tick) {
    return tick >= 0 && std::size_t(tick) < lockstep.peer.size();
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
    // A round trip of 0.1 s with ticks of 0.04 s gives 1.25 ticks one way, rounded up to 2, plus 1
    // to spare: 3.
    return std::clamp(int(std::ceil(oneWay / tickSeconds)) + 1, 1, 60);
}
