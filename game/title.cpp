// The title picture: the game's name and both worms in tiles, built up column by column.
#include "game.h"
#include "tileText.h"

namespace {
int titleTile(char c) {
    switch (c) {
    case 'A':
        return tileMagentaHeadRight;
    case 'a':
        return tileMagentaBody;
    case 'B':
        return tileCyanHeadLeft;
    case 'b':
        return tileCyanBody;
    case '.':
        return -1;
    default:
        const LevelCharacter* meaning = legendOfCharacter(c);
        return meaning ? meaning->tile : -1;
    }
}

void drawTitleColumn(const Game& game, int x) {
    for (int y = 0; y < titleRowCount; ++y) {
        char c = tileText[gameTileCount * tileSize + y][x];
        int tile = titleTile(c);
        if (tile < 0) continue;
        pasteTile(20 * x, 20 * y, game.bank[Tile(tile)]);
        if (c == '#' || c == '%') { // drop shadow
            fillBox(20 * x + 4, 20 * y + 20, 20 * x + 23, 20 * y + 23, 0);
            fillBox(20 * x + 20, 20 * y + 4, 20 * x + 23, 20 * y + 23, 0);
        }
    }
}
} // namespace

void drawTitlePicture(const Game& game) {
    clearScreen();
    fillBox(0, 0, 39, 479, 8);
    resetPalette();
    for (int x = 0; x < titleRowLength; ++x) {
        drawTitleColumn(game, x);
        delaySeconds(0.05);
        if (x < 30) fillBox(20 * x + 40, 0, 20 * x + 59, 479, 8);
    }
    resetPalette();
}

void showTitle(Game& game) {
    drawTitlePicture(game);
    // Mended: in the demonstration ESC only ended the picture, as any key does in a game.
    if (waitKeyOrDemoPause(game) == keyEscape && demoMode(game)) return quitGame(game);
    for (int x = 0; x < screenWidth; ++x) drawLine(x, 0, x, 479, 0);
    clearScreen();
    hideColours();
}
