// The level sequence and the round loop.
#include "game.h"
#include "highScores.h"

#include <algorithm>
#include <filesystem>

namespace {
// Mended: every refusal scanned the folder again, so thousands of refused files took minutes;
// the folder is scanned once per start and refused levels leave the list.
void scanLevels(Game& game) {
    game.levelNames.clear();
    for (std::string name = findFirstFile("*.VRX"); !name.empty(); name = findNextFile())
        game.levelNames.push_back(name);
    for (const std::string& name : unshownFileNames())
        printWarning(say(Text::levelNameUnshown, {name}));
}

void pickLevel(Game& game) {
    const std::string& text = game.settings.commandText;
    game.levelIndex = 0;
    if (countOccurrences(text, "/K:") > 0)
        for (size_t i = 0; i < game.levelNames.size(); ++i) {
            std::string name = upperCase(game.levelNames[i]);
            std::string pattern = "/K:" + name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
            if (countOccurrences(text, pattern) > 0) game.levelIndex = int(i) + 1; // last one wins
        }
    if (game.levelIndex == 0)
        game.levelIndex = std::min(int(game.levelNames.size()),
                                   1 + int(float(game.levelNames.size()) * randomFraction()));
}

// A file that cannot be read as 25 items is refused like one with a row of the wrong length.
// Returns why the file is refused, or "" when it can be played.
std::string loadLevel(Game& game, const std::string& name) {
    FileProblem problem = tryReadLevelFile(name, game.level);
    return problem.any() ? problem.reason : levelRowsProblem(game.level);
}
} // namespace

void readRunningScores(int& magenta, int& cyan) {
    openForReading("vorpelix.scr");
    magenta = readNumber();
    cyan = readNumber();
    closeAllFiles();
}

void writeRunningScores(int magenta, int cyan) {
    openForWriting("vorpelix.scr");
    writeNumber(magenta);
    writeZoneGap();
    writeNumber(cyan);
    endLine();
    closeAllFiles();
}

void chooseLevel(Game& game) {
    scanLevels(game);
    for (;;) {
        if (game.levelNames.empty())
            failProgram(say(Text::noPlayableLevel, {std::filesystem::current_path().string()}));
        pickLevel(game);
        std::string name = game.levelNames[game.levelIndex - 1];
        std::string problem = loadLevel(game, name);
        if (problem.empty()) return;
        // Mended: a refusal said nothing, so a player's /K: level gave another level unexplained.
        printWarning(say(Text::levelRefused, {name, problem}));
        // Mended: refused names were kept in upper case and so also hid a good twin "AB.VRX".
        game.refusedLevels.insert(name);
        game.levelNames.erase(game.levelNames.begin() + (game.levelIndex - 1));
    }
}

void drawFrame() {
    fillBox(fieldLeft, 0, fieldRight, fieldPixels - 1, 8);
    for (const WormTraits& traits : bothWorms()) drawColourBox(traits, traits.panel.colourBox);
}

// One player against the computer, whose worm alone plays on.
bool onlyComputerPlaysOn(const Game& game) {
    const Settings& s = game.settings;
    if (networkPlay(game) || s.computerMagenta == s.computerCyan) return false;
    const Worm &person = s.computerMagenta ? game.cyan : game.magenta,
               &computer = s.computerMagenta ? game.magenta : game.cyan;
    return wormOut(person) && !wormOut(computer);
}

TickInput gatherTickInput(Game& game) {
    return networkPlay(game) ? exchangeTickKeys(game) : readTickKeys();
}

void runTick(Game& game, const TickInput& input) {
    tickItem(game);
    if (input.escape) return quitGame(game); // no worm moves in this tick
    steerWorms(game, input);
    tickWorm(game, game.magenta);
    tickWorm(game, game.cyan);
    // The player who took a touch host's offer sees the rest of the round at once: it is played
    // by the same rules, without waits or sounds, to the round end.
    if (restOfRoundAsked(onlyComputerPlaysOn(game))) {
        game.pendingSound = noSound;
    } else if (game.pendingSound != noSound && game.settings.soundEnabled) {
        playMusic(soundEffectText(game.pendingSound));
        game.pendingSound = noSound; // a tick that starts a sound has no pacing wait
    } else if (networkPlay(game)) {
        paceWaitWatchingPeer(game);
    } else {
        paceWait(game);
    }
    ++game.ticks;
}

void playTick(Game& game) {
    TickInput input = gatherTickInput(game);
    if (!game.quit) runTick(game, input); // the other machine may have ended the game meanwhile
}

bool roundOver(const Game& game) {
    return wormOut(game.magenta) && wormOut(game.cyan);
}

// Mended: a folder the game cannot write, or a missing table, came to light only at the round end,
// after a whole round played for nothing. Both files are read and tried, unchanged, at the start.
void checkScoreFiles() {
    int magenta = 0, cyan = 0;
    readRunningScores(magenta, cyan);
    loadHighScores();
    checkWritable("vorpelix.scr");
    checkWritable("vorpelix.top");
    mergePendingEntries();
}

void prepareRound(Game& game) {
    prepareScreen();
    buildTileBank(game.bank, gameTiles());
    clearScreen();
    int magentaScore = 0, cyanScore = 0;
    readRunningScores(magentaScore, cyanScore);
    if (magentaScore == 0 && cyanScore == 0) showTitle(game);
    if (game.quit) return; // ESC in the demonstration's title
    drawFrame();
    parseLevel(game, game.level.levelRows);
    calibrateSpeed(game);
    beginSteering(game); // before the playfield shows, so that no early key is taken as typed
    resetPalette();
    startWorms(game);
}

void playRound(Game& game) {
    while (!game.quit && !roundOver(game)) playTick(game);
    restOfRoundAsked(false); // the offer ends with the round
    endSteering();
}

void quitGame(Game& game) {
    writeRunningScores(0, 0);
    game.quit = true;
}
