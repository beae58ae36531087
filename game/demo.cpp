// Which worms the computer steers, and the demonstration in which it steers both.
#include "game.h"

namespace {
constexpr double demoPauseSeconds = 4; // before the computer presses ENTER itself
constexpr double demoPollSeconds = 0.05;
} // namespace

bool steeredByComputer(const Game& game, const Worm& worm) {
    return game.settings.*traitsOf(worm).computer;
}

bool demoMode(const Game& game) {
    return game.settings.computerMagenta && game.settings.computerCyan;
}

std::string waitKeyOrDemoPause(Game& game) {
    if (networkPlay(game)) return waitKeyWatchingPeer(game);
    if (!demoMode(game)) return waitKeys(1);
    for (double waited = 0; waited < demoPauseSeconds; waited += demoPollSeconds) {
        std::string key = pollKey();
        if (!key.empty()) return key;
        delaySeconds(demoPollSeconds);
    }
    return keyEnter;
}
