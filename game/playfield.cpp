// The 24 x 24 playfield of cell codes, and the level rows that fill it.
#include "game.h"

std::int16_t cellAt(const Playfield& playfield, int x, int y) {
    return playfield.cells[y * fieldSize + x];
}

void setCell(Playfield& playfield, int x, int y, std::int16_t code) {
    playfield.cells[y * fieldSize + x] = code;
}

void drawCell(const Game& game, int x, int y, Tile tile) {
    pasteTile(80 + 20 * x, 20 * y, game.bank[tile]);
}

namespace {
std::int16_t codeOfLevelCharacter(char c) {
    switch (c) {
    case '1':
        return Food1;
    case '2':
        return Food2;
    case '3':
        return Food3;
    case '4':
        return Food4;
    case '&':
        return Poop;
    case '#':
    case '%':
    case '!':
    case ':':
        return Wall;
    default:
        return Empty;
    }
}
} // namespace

void parseLevel(Game& game, const std::array<std::string, levelSize>& rows) {
    for (int y = 0; y < fieldSize; ++y)
        for (int x = 0; x < fieldSize; ++x) {
            char c = rows[y][x];
            int tile = tileOfLevelCharacter(c);
            if (tile < 0) continue; // unknown characters stay Empty on the grey background
            drawCell(game, x, y, Tile(tile));
            setCell(game.playfield, x, y, codeOfLevelCharacter(c));
        }
}
