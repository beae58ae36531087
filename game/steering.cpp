// The steering keys of both worms, read from one shared keyboard, and the keys the computer
// presses for the worms it steers.
#include "computer.h"
#include "game.h"

#include <utility>

namespace {
// A key for a direction other than the worm's current one.
bool differsFromDirection(const Worm& w, const std::string& key, const PlayerKeys& keys) {
    return (key == keys.up && w.dy != -1) || (key == keys.left && w.dx != -1) ||
           (key == keys.right && w.dx != 1) || (key == keys.down && w.dy != 1);
}

void turn(Worm& w, const std::string& key, const PlayerKeys& keys) {
    if (key == keys.up && w.dy != 1) {
        w.dx = 0, w.dy = -1, w.turned = true;
    } else if (key == keys.left && w.dx != 1) {
        w.dx = -1, w.dy = 0, w.facing = facingLeft, w.turned = true;
    } else if (key == keys.right && w.dx != -1) {
        w.dx = 1, w.dy = 0, w.facing = facingRight, w.turned = true;
    } else if (key == keys.down && w.dy != -1) {
        w.dx = 0, w.dy = 1, w.turned = true;
    }
}

// Kept: `key` is shared by both worms within a pass: a held-back key that is applied replaces it.
void steer(Worm& w, std::string& key, const PlayerKeys& keys) {
    if (!w.turned && !w.pendingKey.empty()) key = std::exchange(w.pendingKey, "");
    if (w.turned && differsFromDirection(w, key, keys)) w.pendingKey = key;
    if (w.dead || w.turned) return;
    turn(w, key, keys);
}

std::string keyFor(Direction d, const PlayerKeys& keys) {
    if (d.dy < 0) return keys.up;
    if (d.dx < 0) return keys.left;
    if (d.dx > 0) return keys.right;
    return keys.down;
}

// It watches the round in every tick, and decides once per step: in the tick in which the worm
// steps, or while it still stands.
void steerByComputer(Game& game, Worm& w) {
    if (!steeredByComputer(game, w)) return;
    ComputerMind& mind = mindOf(game, w);
    watchRound(game, w, mind);
    if (!decidesThisTick(w)) return;
    Direction d = computerDirection(game, w, mind);
    if (d.dx == 0 && d.dy == 0) return;
    const PlayerKeys& keys = traitsOf(w).keys;
    std::string key = keyFor(d, keys);
    steer(w, key, keys);
}
} // namespace

// The first gamepad steers the first worm a person steers (magenta before cyan), the second the
// other; the magenta worm's letters are the keys at their places, whatever the keyboard's layout.
void beginSteering(const Game& game) {
    std::vector<PlayerKeys> people;
    for (const WormTraits& traits : bothWorms())
        if (!(game.settings.*traits.computer)) people.push_back(traits.keys);
    steerWith(people);
}

void endSteering() {
    steerWith({});
}

TickInput readTickKeys() {
    TickInput input;
    for (std::string& key : input.cyan) {
        key = pollKey();
        if (key == keyEscape) { // the keys behind it stay unread
            input.escape = true;
            break;
        }
    }
    return input;
}

// The players' keys never steer a worm that the computer steers. The computer decides first, on
// the round as the screen shows it, before the tick's keys of the players turn their worms.
void steerWorms(Game& game, const TickInput& input) {
    steerByComputer(game, game.magenta);
    steerByComputer(game, game.cyan);
    const PlayerKeys &cyanKeys = traitsOf(game.cyan).keys,
                     &magentaKeys = traitsOf(game.magenta).keys;
    for (int pass = 0; pass < keyReadsPerTick; ++pass) {
        std::string key = input.cyan[pass];
        if (!game.settings.computerCyan) steer(game.cyan, key, cyanKeys);
        // From one keyboard the magenta worm sees the pass's key after the cyan worm's turn; the
        // magenta worm's keys are letters of either case.
        key = input.oneKeyboard ? lowerCase(key) : input.magenta[pass];
        if (!game.settings.computerMagenta) steer(game.magenta, key, magentaKeys);
    }
}
