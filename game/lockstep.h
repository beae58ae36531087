// Two machines playing one round in lockstep: each sends its keys stamped with the tick at which
// they count, a few ticks ahead (the input delay hides the network), and runs a tick only with
// both machines' keys for it. Hashes of the state at agreed ticks are compared, so that two
// machines that no longer play the same round stop at once. No transport and no screen here.
//
// Each tick's keys go twice: in order on the reliable way, which is the guarantee, and again in
// every unreliable message of the next few ticks, which comes sooner when the reliable way waits
// to resend a loss. Whichever copy comes first counts; the copies must agree.
#pragma once

#include "netMessages.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr long checkEveryTicks = 16;
constexpr int earlyWindowTicks = 16; // how early the other's keys came: the median of this many

struct PeerTick {
    bool known = false;
    TickKeys keys{};
    double knownAt = 0; // the clock when the first copy came
};

struct Lockstep {
    int inputDelay = 1;
    std::uint32_t roundTag = 0; // tells this round's unreliable messages from others
    bool started = false;
    std::vector<TickKeys> own;   // by tick, from tick 0
    std::vector<PeerTick> peer;  // by tick, from tick 0, by whichever way they came first
    std::size_t peerInOrder = 0; // the ticks whose reliable copy came
    std::map<std::uint32_t, std::uint64_t> ownChecks, peerChecks; // not yet compared
    long lastPeerCheck = -1; // checks come in rising order of ticks
    long disagreedAt = -1;   // the first tick whose hashes differ
    // How long before a tick began its keys from the other machine were there (less than 0: how
    // long it waited), over the last ticks; and the median of that the other machine last told.
    std::array<double, earlyWindowTicks> ownEarly{};
    long earlyTicks = 0;
    double peerEarly = 0;
    bool peerEarlyKnown = false;
    double hurrySeconds = 0; // of a lag behind the other machine, still to make good
};

// The round begins (on a fresh record, which may hold the other machine's first keys already);
// returns the keys messages of the first ticks, which nobody could press.
std::vector<NetMessage> startLockstep(Lockstep& lockstep, int inputDelay, std::uint32_t roundTag);
// The tag of the round played with `seed`.
std::uint32_t roundTagOf(double seed);
// Keys read now count `inputDelay` ticks on: kept, and returned as the message to send.
NetMessage stampOwnKeys(Lockstep& lockstep, const TickKeys& keys);
// The unreliable message to send after a stamp: the keys of the last ticks stamped.
NetMessage recentOwnKeys(const Lockstep& lockstep);
// A keys, check or recent message from the other machine, come at `now`: "" when taken, or why
// it is refused. A difference of hashes is no refusal: it sets disagreedAt.
std::string takePeerMessage(Lockstep& lockstep, const NetMessage& message, double now);
bool peerKeysArrived(const Lockstep& lockstep, long tick);
const TickKeys& peerKeys(const Lockstep& lockstep, long tick);
// Tick `tick` began at `began`, and its keys from the other machine are there now. The first
// ticks, whose keys were sent before the round began here, do not count.
void noteTickBegan(Lockstep& lockstep, long tick, double began);
// How far this machine's ticks lag behind the other's, from how early each has the other's
// keys; 0 while not known or when it is ahead.
double secondsBehind(const Lockstep& lockstep);
// How much shorter this machine makes tick `tick` (of `tickSeconds`) to make good a lag behind
// the other: what it last found it lags, spread over the next ticks, each at least 3/4 long.
double catchUpSeconds(Lockstep& lockstep, long tick, double tickSeconds);
// Our hash as `tick` begins: kept to compare, and returned as the message to send.
NetMessage checkState(Lockstep& lockstep, long tick, std::uint64_t hash);
// Whether the other machine's hash for `tick` has come (and was compared).
bool peerCheckArrived(const Lockstep& lockstep, long tick);

// The input delay for the longest round trip measured: the ticks a key needs to reach the other
// machine, one tick for what the measure missed, and one so that a message lost on its way is
// made good by the next one in time.
int inputDelayFor(double roundTripSeconds, double tickSeconds);
