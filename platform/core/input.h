// What the programs asked of the devices beyond the plain keyboard, and the rules that turn
// gamepads and key places into keys. Both backends read it; the SDL host does so from its own
// thread, hence the lock inside.
#pragma once

#include "platform.h"

#include <string>

namespace input {
void reset();

// The steering letter that the key at the US-layout place of `place` (a-z) delivers now, or ""
// when that place steers nothing and the key types as usual.
std::string keyAtPlace(char place);
// Whether a typed key reaches the buffer: while steering, a steering letter comes only from its
// place, so that a layout which types it elsewhere does not steer twice.
bool typedKeyPasses(const std::string& key);

bool gamepadsOn();
enum class PadButton { a, start, back };
std::string padButtonKey(PadButton button); // "" when the button delivers nothing
enum class PadDirection { none, up, left, right, down };
// The key that pad number `pad` (from 0) delivers for a direction, or "" when it steers nothing.
std::string padDirectionKey(int pad, PadDirection direction);
// Where the stick points, each axis from -1 (left, up) to 1: none within the dead zone, otherwise
// the axis pushed furthest. Near the diagonal the direction held before stays, so a stick held
// there does not flicker between two directions.
PadDirection stickDirection(float x, float y, PadDirection before);
constexpr float stickDeadZone = 0.4f;
constexpr float stickHysteresis = 0.15f;

bool mouseOn();

TouchControls touchControls();
// Whether the program offers to play the rest of the round at once; the player takes the offer.
bool restOfRoundOffered();
void takeRestOfRound();
// The key a swipe delivers: while one player steers, any swipe steers that player's worm; while
// two do, a swipe on the left half (`side` 0) steers the first, on the right half the second.
// "" when the swipe steers nothing.
std::string swipeKey(int side, PadDirection direction);
} // namespace input
