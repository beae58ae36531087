/*
 * Resets the headless backend, then draws, parses and starts a round in the caller's Game; level
 * files are loaded separately for its rows.
 */
#include "headless_round.h"

#include "headless.h"

#include <filesystem>

void startHeadlessRound(Game& game, const std::array<std::string, fieldSize>& rows, double seed) {
    HeadlessOptions options;
    options.idlePollLimit = 1L << 40;
    headlessReset(options);
    game.settings.soundEnabled = false;
    seedRandom(seed);
    prepareScreen();
    buildTileBank(game.bank, gameTiles());
    clearScreen();
    drawFrame();
    parseLevel(game, rows);
    resetPalette();
    startWorms(game);
}

std::vector<LevelFile> shippedLevels(const char* folder) {
    // The whole process stays in this folder afterwards: the scan and the bare file names below
    // depend on it.
    std::filesystem::current_path(folder);
    std::vector<LevelFile> levels;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() == ".vrx")
            levels.push_back(readLevelFile(entry.path().filename()));
    return levels;
}
