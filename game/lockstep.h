// Two machines playing one round in lockstep: each sends its keys stamped with the tick at which
// they count, a few ticks ahead (the input delay hides the network), and runs a tick only with
// both machines' keys for it. Hashes of the state at agreed ticks are compared, so that two
// machines that no longer play the same round stop at once. No transport and no screen here.
#pragma once

#include "netMessages.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr long checkEveryTicks = 16;

struct Lockstep {
    int inputDelay = 1;
    std::vector<TickKeys> own, peer;                              // by tick, from tick 0
    std::map<std::uint32_t, std::uint64_t> ownChecks, peerChecks; // not yet compared
    long lastPeerCheck = -1; // checks come in rising order of ticks
    long disagreedAt = -1;   // the first tick whose hashes differ
};

// The round begins (on a fresh record, which may hold the other machine's first keys already);
// returns the keys messages of the first ticks, which nobody could press.
std::vector<NetMessage> startLockstep(Lockstep& lockstep, int inputDelay);
// Keys read now count `inputDelay` ticks on: kept, and returned as the message to send.
NetMessage stampOwnKeys(Lockstep& lockstep, const TickKeys& keys);
// A keys or check message from the other machine: "" when taken, or why it is refused. A
// difference of hashes is no refusal: it sets disagreedAt.
std::string takePeerMessage(Lockstep& lockstep, const NetMessage& message);
bool peerKeysArrived(const Lockstep& lockstep, long tick);
// Our hash as `tick` begins: kept to compare, and returned as the message to send.
NetMessage checkState(Lockstep& lockstep, long tick, std::uint64_t hash);
// Whether the other machine's hash for `tick` has come (and was compared).
bool peerCheckArrived(const Lockstep& lockstep, long tick);

// The input delay for a measured round trip: the ticks a key needs to reach the other machine,
// with one tick to spare.
int inputDelayFor(double roundTripSeconds, double tickSeconds);
