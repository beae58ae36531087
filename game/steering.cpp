// The steering keys of both worms, read from one shared keyboard.
#include "game.h"

#include <utility>

namespace {
const PlayerKeys cyanKeys{keyUp, keyLeft, keyRight, keyDown};
const PlayerKeys magentaKeys{"w", "a", "d", "z"};

// A key for a direction other than the worm's current one.
bool differsFromDirection(const Worm& w, const std::string& key, const PlayerKeys& keys) {
    return (key == keys.up && w.dy != -1) || (key == keys.left && w.dx != -1) ||
           (key == keys.right && w.dx != 1) || (key == keys.down && w.dy != 1);
}

void turn(Worm& w, const std::string& key, const PlayerKeys& keys) {
    if (key == keys.up && w.dy != 1) {
        w.dx = 0, w.dy = -1, w.turned = true;
    } else if (key == keys.left && w.dx != 1) {
        w.dx = -1, w.dy = 0, w.facing = 1, w.turned = true;
    } else if (key == keys.right && w.dx != -1) {
        w.dx = 1, w.dy = 0, w.facing = 2, w.turned = true;
    } else if (key == keys.down && w.dy != -1) {
        w.dx = 0, w.dy = 1, w.turned = true;
    }
}

// `key` is shared by both worms within a pass: a held-back key that is applied replaces it.
void steer(Worm& w, std::string& key, const PlayerKeys& keys) {
    if (!w.turned && !w.pendingKey.empty()) key = std::exchange(w.pendingKey, "");
    if (w.turned && differsFromDirection(w, key, keys)) w.pendingKey = key;
    if (w.dead || w.turned) return;
    turn(w, key, keys);
}
} // namespace

// The first gamepad steers the magenta worm, the second the cyan one; the magenta worm's letters
// are the keys at their places, whatever the keyboard's layout.
void beginSteering() {
    steerWith({magentaKeys, cyanKeys});
}

void endSteering() {
    steerWith({});
}

void pollSteering(Game& game) {
    for (int pass = 0; pass < 4; ++pass) {
        std::string key = pollKey();
        if (key == keyEscape) return quitGame(game); // the keys behind it stay unread
        steer(game.cyan, key, cyanKeys);
        key = lowerCase(key);
        steer(game.magenta, key, magentaKeys);
    }
}
