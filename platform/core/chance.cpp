// The random generator: a 64-bit xorshift* seeded from the given value.
#include "core.h"
#include "platform.h"

#include <cstring>

namespace {

std::uint64_t nextRandom() {
    std::uint64_t& randomState = core::state().randomState;
    randomState ^= randomState >> 12;
    randomState ^= randomState << 25;
    randomState ^= randomState >> 27;
    return randomState * 0x2545F4914F6CDD1Dull;
}
} // namespace

void seedRandom(double seed) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    // splitmix64 of the seed's bits: nearby seeds give unrelated sequences, and never state 0
    bits += 0x9E3779B97F4A7C15ull;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    core::state().randomState = (bits ^ (bits >> 31)) | 1;
}

float randomFraction() {
    // 24 random bits over 2^24: exact in single precision and never 1.0
    return float(nextRandom() >> 40) / 16777216.0f;
}
