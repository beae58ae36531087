// The 24 x 24 playfield of cell codes, and the level rows that fill it.
#include "game.h"

std::int16_t cellAt(const Playfield& playfield, int x, int y) {
    return playfield.cells[y * fieldSize + x];
}

void setCell(Playfield& playfield, int x, int y, std::int16_t code) {
    playfield.cells[y * fieldSize + x] = code;
}

void drawCell(const Game& game, int x, int y, Tile tile) {
    pasteTile(cellLeft(x), cellTop(y), game.bank[tile]);
}

void parseLevel(Game& game, const std::array<std::string, fieldSize>& rows) {
    for (int y = 0; y < fieldSize; ++y)
        for (int x = 0; x < fieldSize; ++x) {
            const LevelCharacter* meaning = legendOfCharacter(rows[y][x]);
            if (!meaning) continue; // unknown characters stay Empty on the grey background
            drawCell(game, x, y, meaning->tile);
            setCell(game.playfield, x, y, meaning->code);
        }
}
