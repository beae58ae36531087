/*
 * Prepares game folders and rounds for tests, runs the game to its end and checks the screen
 * against the playfield. A test either plays whole games through the two run functions, which turn
 * exceptions into return values, or calls startRound and then steps the round itself. startRound
 * uses a relative file name, so the test's folder must be the current one. The screen checks
 * compare pixels with the tile bank of the game they are given.
 */
#include "game_support.h"

#include "tileText.h"

#include <filesystem>
#include <fstream>
#include <optional>

void prepareGameFolder(const TemporaryFolder& folder, int magentaScore, int cyanScore,
                       const std::string& levelBytes) {
    folder.write("only.vrx",
                 levelBytes.empty() ? levelFileBytes(levelRows(), "Testi") : levelBytes);
    folder.write("vorpelix.scr", scoreFileBytes(magentaScore, cyanScore));
    folder.write("vorpelix.top", tableFileBytes(tableOfScores({50, 40, 30, 20, 10})));
}

// Catches ProgramExit alone: a file failure or a run out of scripted keys leaves as an exception,
// where runGameToEnd would report it as a result.
int runGameToExit() {
    try {
        runGame();
    } catch (const ProgramExit& end) { return end.status; }
    return 0;
}

GameEnd runGameToEnd() {
    try {
        runGame();
    } catch (const ProgramExit& end) {
        return {end.status, end.message};
    } catch (const FileFailure& failure) {
        return {1, failure.message};
    } catch (const HeadlessStarved&) { return {0, "", true}; }
    return {};
}

// A tick takes four polls, so tick 10 from base 0 begins at poll 40.
long tickPoll(long tick, long base) {
    return base + 4 * tick;
}

void startRound(Game& game, const std::array<std::string, fieldSize>& rows) {
    game.level.levelRows = rows;
    // Running scores of 1 and 1 skip the title picture; the folder's own file comes back after.
    const std::filesystem::path scores = "vorpelix.scr";
    // The optional tells a missing file from an empty one: the first is removed again afterwards,
    // the second is written back empty.
    std::optional<std::string> own;
    if (std::filesystem::exists(scores)) {
        std::ifstream in(scores, std::ios::binary);
        own = std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The unnamed stream closes at the end of this statement, so the scores are in the file before
    // prepareRound runs.
    std::ofstream(scores, std::ios::binary) << scoreFileBytes(1, 1);
    prepareRound(game);
    if (own)
        std::ofstream(scores, std::ios::binary) << *own;
    else
        std::filesystem::remove(scores);
}

// The playfield starts 80 pixels from the left edge: cell (3, 3) spans x 140 to 159 and y 60 to
// 79.
bool cellShows(const Game& game, int x, int y, Tile tile) {
    return captureTile(80 + 20 * x, 20 * y, 99 + 20 * x, 19 + 20 * y).pixels ==
           game.bank[tile].pixels;
}

namespace {
// Lists each picture a cell's code may have. An unknown code gives an empty list, which matches
// nothing and so fails the screen check.
std::vector<Tile> tilesFor(const Game& game, int x, int y) {
    switch (cellAt(game.playfield, x, y)) {
    case Empty:
        return {tileEmpty};
    case MagentaWorm:
        return {tileMagentaBody, tileMagentaHeadLeft, tileMagentaHeadRight, tileDeadHead,
                tileDeadBody};
    case CyanWorm:
        return {tileCyanBody, tileCyanHeadLeft, tileCyanHeadRight, tileDeadHead, tileDeadBody};
    case Wall:
        return {tileBlockWall, tileBrickWall,   tileTreeWall,
                tileRockWall,  tileMagentaBody, tileCyanBody};
    case Food1:
        return {tileFood1};
    case Food2:
        return {tileFood2};
    case Food3:
        return {tileFood3};
    case Food4:
        return {tileFood4};
    case Hole:
        return {tileHole};
    case Poop:
        return {tilePoop, tileDeadHead};
    default:
        return {};
    }
}

// Pixel positions at which every two tiles of the bank differ somewhere: comparing a cell at
// these alone tells which whole tile was pasted there.
std::vector<int> telltalePixels(const TileBank& bank) {
    std::vector<int> chosen;
    auto apart = [&](int a, int b) {
        for (int p : chosen)
            if (bank.tiles[a].pixels[p] != bank.tiles[b].pixels[p]) return true;
        return false;
    };
    // A pixel is added only for a pair that the chosen ones do not yet tell apart, which keeps the
    // list short. Two identical tiles add nothing.
    for (int a = 0; a < gameTileCount; ++a)
        for (int b = a + 1; b < gameTileCount; ++b)
            for (int p = 0; p < tileSize * tileSize && !apart(a, b); ++p)
                if (bank.tiles[a].pixels[p] != bank.tiles[b].pixels[p]) chosen.push_back(p);
    return chosen;
}

bool cellLooksLike(const Game& game, int x, int y, Tile tile, const std::vector<int>& telltales) {
    // Pixel indexes run row by row, 20 to a row: 47 is column 7 of row 2.
    for (int p : telltales)
        if (pixelAt(80 + 20 * x + p % 20, 20 * y + p / 20) != game.bank[tile].pixels[p])
            return false;
    return true;
}
} // namespace

::testing::AssertionResult screenMatchesPlayfield(const Game& game) {
    // Computed once from the first game's bank and reused for later games, so their banks must
    // hold the same tiles.
    static const std::vector<int> telltales = telltalePixels(game.bank);
    for (int y = 0; y < fieldSize; ++y)
        for (int x = 0; x < fieldSize; ++x) {
            bool item =
                game.item.present && x == game.item.currentItemX && y == game.item.currentItemY;
            // In its last 100 ticks an item may show as empty while its code stays in the
            // playfield.
            if (item && game.item.itemTimer <= 100 &&
                cellLooksLike(game, x, y, tileEmpty, telltales))
                continue;
            bool shown = false;
            for (Tile t : tilesFor(game, x, y))
                shown = shown || cellLooksLike(game, x, y, t, telltales);
            if (!shown)
                return ::testing::AssertionFailure()
                       << "cell (" << x << ", " << y << ") with code "
                       << cellAt(game.playfield, x, y) << " shows another picture after tick "
                       << game.ticks;
        }
    return ::testing::AssertionSuccess();
}
