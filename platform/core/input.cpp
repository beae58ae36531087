#include "input.h"

#include <cmath>
#include <mutex>

namespace {
struct Devices {
    std::mutex mutex;
    bool gamepads = false;
    bool mouse = false;
    std::vector<PlayerKeys> players; // while steering
    TouchControls touch;
    bool restOfRoundOffered = false, restOfRoundTaken = false;
};

Devices& devices() {
    // Never deleted, because a plain static would be destroyed at exit while that thread could
    // still lock its mutex.
    static Devices& instance = *new Devices; // the SDL host thread may outlive main()
    return instance;
}

// The caller holds the lock, as `players` is the shared list. The comparison is exact, so letters
// must arrive in lower case.
bool isSteeringLetter(const std::vector<PlayerKeys>& players, const std::string& key) {
    for (const PlayerKeys& p : players)
        for (const std::string* k : {&p.up, &p.left, &p.right, &p.down})
            if (*k == key) return true;
    return false;
}

std::string directionKey(const PlayerKeys& keys, input::PadDirection direction) {
    switch (direction) {
    case input::PadDirection::up:
        return keys.up;
    case input::PadDirection::left:
        return keys.left;
    case input::PadDirection::right:
        return keys.right;
    case input::PadDirection::down:
        return keys.down;
    default:
        return "";
    }
}

// Keys of more than one character fail here, so they are never held back as steering letters, even
// when a player steers with them.
bool isLetter(const std::string& key) {
    return key.size() == 1 && key[0] >= 'a' && key[0] <= 'z';
}
} // namespace

void input::reset() {
    std::lock_guard lock(devices().mutex);
    devices().gamepads = devices().mouse = false;
    devices().players.clear();
    devices().touch = {};
    devices().restOfRoundOffered = devices().restOfRoundTaken = false;
}

void useGamepads(bool on) {
    std::lock_guard lock(devices().mutex);
    devices().gamepads = on;
}

void steerWith(const std::vector<PlayerKeys>& players) {
    std::lock_guard lock(devices().mutex);
    devices().players = players;
}

void useMouse(bool on) {
    std::lock_guard lock(devices().mutex);
    devices().mouse = on;
}

void offerTouchControls(const TouchControls& controls) {
    std::lock_guard lock(devices().mutex);
    devices().touch = controls;
}

bool restOfRoundAsked(bool offered) {
    std::lock_guard lock(devices().mutex);
    Devices& d = devices();
    d.restOfRoundOffered = offered;
    if (!offered) d.restOfRoundTaken = false;
    return d.restOfRoundTaken;
}

bool input::restOfRoundOffered() {
    std::lock_guard lock(devices().mutex);
    return devices().restOfRoundOffered;
}

void input::takeRestOfRound() {
    std::lock_guard lock(devices().mutex);
    if (devices().restOfRoundOffered) devices().restOfRoundTaken = true;
}

TouchControls input::touchControls() {
    std::lock_guard lock(devices().mutex);
    return devices().touch;
}

std::string input::swipeKey(int side, PadDirection direction) {
    std::lock_guard lock(devices().mutex);
    const std::vector<PlayerKeys>& players = devices().players;
    if (players.empty() || side < 0 || side > 1) return "";
    // The index stays in range: one player takes both halves, and otherwise the list has at least
    // two entries while `side` is 0 or 1.
    return directionKey(players[players.size() == 1 ? 0 : size_t(side)], direction);
}

bool input::gamepadsOn() {
    std::lock_guard lock(devices().mutex);
    return devices().gamepads;
}

bool input::mouseOn() {
    std::lock_guard lock(devices().mutex);
    return devices().mouse;
}

std::string input::keyAtPlace(char place) {
    std::string letter(1, place);
    std::lock_guard lock(devices().mutex);
    return isLetter(letter) && isSteeringLetter(devices().players, letter) ? letter : "";
}

bool input::typedKeyPasses(const std::string& key) {
    // Lower-casing catches shifted letters too: while "w" steers, both "w" and "W" are held back,
    // but "5" passes.
    std::string lower = lowerCase(key);
    std::lock_guard lock(devices().mutex);
    return !(isLetter(lower) && isSteeringLetter(devices().players, lower));
}

std::string input::padButtonKey(PadButton button) {
    // gamepadsOn() takes the lock itself and the mutex is not recursive, so this function must not
    // hold it here.
    if (!gamepadsOn()) return "";
    if (button == PadButton::a || button == PadButton::start) return keyEnter;
    if (button == PadButton::back) return keyEscape;
    return "";
}

std::string input::padDirectionKey(int pad, PadDirection direction) {
    std::lock_guard lock(devices().mutex);
    const Devices& d = devices();
    // Pad n steers player n, so a pad beyond the last player delivers nothing.
    if (!d.gamepads || pad < 0 || pad >= int(d.players.size())) return "";
    return directionKey(d.players[pad], direction);
}

input::PadDirection input::stickDirection(float x, float y, PadDirection before) {
    float across = std::abs(x), along = std::abs(y);
    if (std::max(across, along) < stickDeadZone) return PadDirection::none;
    PadDirection horizontal = x < 0 ? PadDirection::left : PadDirection::right;
    PadDirection vertical = y < 0 ? PadDirection::up : PadDirection::down;
    // The old direction wins until the other axis leads by the hysteresis. Held right with across
    // 0.5, an along of 0.6 stays right (below 0.65), while 0.7 turns up or down. Crossing to the
    // opposite side ends the hold at once, since `horizontal` then differs from `before`.
    if (before == horizontal && across >= stickDeadZone && along < across + stickHysteresis)
        return horizontal;
    if (before == vertical && along >= stickDeadZone && across < along + stickHysteresis)
        return vertical;
    return across >= along ? horizontal : vertical;
}
