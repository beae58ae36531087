// The messages two machines exchange in network play, as bytes on the link, and their strict
// reader: the other machine is never trusted, so anything of a wrong size or out of range is
// refused with the reason. Apart from every transport.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint16_t networkProtocolVersion = 3;
constexpr int defaultNetworkPort = 24024;
constexpr std::size_t sentLevelLimit = 16384; // bytes of a level file; a real one has about 650
constexpr std::size_t sentNameLimit = 24;     // as the table keeps a name
constexpr int largestInputDelay = 60; // ticks; a round trip of more than a second is no game

enum class NetKind : std::uint8_t {
    hello = 1,    // the first message of each side: protocol version and which side it is
    ping = 2,     // the host measures the round trip ...
    pong = 3,     // ... and the joining machine answers at once
    round = 4,    // host: what the next round is played with
    keys = 5,     // one machine's keys that count at a tick
    check = 6,    // a hash of the round's state as a tick begins
    name = 7,     // the name typed for one's own worm at the round end
    ready = 8,    // ENTER at the round end: ready for the next round
    bye = 9,      // the game ends on this machine, and why
    alive = 10,   // nothing else to say for a second: the machine is still there
    recent = 11,  // unreliable: the keys of the last few ticks again, and how early keys come
    entries = 12, // as a round ends: the worms this machine's high-score table takes
};

enum class NetSide : std::uint8_t { host = 1, guest = 2 };
enum class ByeReason : std::uint8_t { escape = 1, disagreement = 2, refused = 3 };

// A direction pressed in one of a tick's four key reads; none when no steering key came.
enum class NetDirection : std::uint8_t { none = 0, up = 1, left = 2, right = 3, down = 4 };
constexpr int keyReadsPerTick = 4;
using TickKeys = std::array<NetDirection, keyReadsPerTick>;
constexpr std::size_t recentTicksLimit = 8; // of a recent message

// One message; only the fields of its kind are sent.
struct NetMessage {
    NetKind kind = NetKind::hello;
    std::uint16_t version = networkProtocolVersion; // hello
    NetSide side = NetSide::host;                   // hello; name: whose worm
    std::uint32_t number = 0; // ping, pong: the stamp; keys, check, recent: the (first) tick; bye
    TickKeys keys{};          // keys
    std::vector<TickKeys> recentKeys; // recent: of the ticks from `number` on
    std::uint32_t roundTag = 0;       // recent: which round
    std::int16_t earlyTenthsMs = 0;   // recent: how early the other's keys came lately
    std::uint64_t hash = 0;           // check
    double seed = 0;                  // round: what the random numbers are seeded with
    std::int16_t speedPercent = 100, inputDelay = 1, magentaScore = 0, cyanScore = 0; // round
    std::string levelBytes;               // round: the level file as the host read it
    std::string name;                     // name
    ByeReason reason = ByeReason::escape; // bye
    std::uint8_t takes = 0;               // entries: 1 the magenta worm, 2 the cyan worm, or both
};

std::string encodeMessage(const NetMessage& message);
// "" with `message` filled, or why the bytes are refused. A round's level bytes are read by the
// caller, with the level reader.
std::string decodeMessage(const std::string& bytes, NetMessage& message);
