// The current random item: food or the hole, on a random free cell, blinking before it rots.
#include "game.h"

#include <algorithm>

namespace {
int randomCell() {
    return int(fieldSize * randomFraction());
}

// A random Empty cell drawn as x, then y, again until one is free. When few cells are free the
// drawing gives up after a while and picks one of the free cells at random, and with none free
// there is no cell at all: the round goes on without a new item or poop.
bool findFreeCell(const Playfield& playfield, int& x, int& y) {
    if (std::find(playfield.cells.begin(), playfield.cells.end(), Empty) == playfield.cells.end())
        return false;
    for (int attempt = 0; attempt < 2000; ++attempt) {
        x = randomCell();
        y = randomCell();
        if (cellAt(playfield, x, y) == Empty) return true;
    }
    std::vector<int> free;
    for (int i = 0; i < fieldSize * fieldSize; ++i)
        if (playfield.cells[i] == Empty) free.push_back(i);
    int chosen = free[std::min(free.size() - 1, size_t(float(free.size()) * randomFraction()))];
    x = chosen % fieldSize;
    y = chosen / fieldSize;
    return true;
}

// The index in itemKinds of the next item: food only at first, from the 16th item on the hole
// too, and from the 26th the hole twice as often as each food.
int drawKind(int itemsPlaced) {
    constexpr int kindCount = int(itemKinds.size());
    int kind = int(foodKindCount * randomFraction());
    if (itemsPlaced > 15) kind = int(kindCount * randomFraction());
    if (itemsPlaced > 25) kind = std::min(kindCount - 1, int((kindCount + 1) * randomFraction()));
    return kind;
}

void blink(Game& game) {
    ItemState& item = game.item;
    int x = item.currentItemX, y = item.currentItemY, timer = item.itemTimer;
    if (timer == 100) {
        PixelBox cell = cellBox(x, y);
        game.bank.blinkImage = captureTile(cell.left, cell.top, cell.right, cell.bottom);
        drawCell(game, x, y, tileEmpty);
        game.pendingSound = soundItemBlinks;
    }
    if (timer == 90 || timer == 70 || timer == 50 || timer == 30 || timer == 10)
        pasteTile(cellLeft(x), cellTop(y), game.bank.blinkImage);
    if (timer == 80 || timer == 60 || timer == 40 || timer == 20) drawCell(game, x, y, tileEmpty);
}
} // namespace

void placeItem(Game& game) {
    int x = 0, y = 0;
    game.item.present = findFreeCell(game.playfield, x, y);
    if (!game.item.present) return;
    if (game.item.itemsPlaced < INT16_MAX) ++game.item.itemsPlaced;
    const ItemKind& kind = itemKinds[drawKind(game.item.itemsPlaced)];
    drawCell(game, x, y, kind.tile);
    if (kind.appears != noSound) game.pendingSound = kind.appears;
    setCell(game.playfield, x, y, kind.code);
    game.item.itemTimer = kind.timer;
    game.item.currentItemX = std::int16_t(x);
    game.item.currentItemY = std::int16_t(y);
}

void tickItem(Game& game) {
    ItemState& item = game.item;
    if (!item.present) return placeItem(game); // waits for a free cell
    --item.itemTimer;
    blink(game);
    int x = item.currentItemX, y = item.currentItemY, timer = item.itemTimer;
    bool hole = isHole(cellAt(game.playfield, x, y));
    if (hole && timer == 100) game.pendingSound = soundHoleBlinks;
    if (hole && (timer == 50 || timer == 40 || timer == 30 || timer == 20 || timer == 10))
        dropRandomPoop(game);
    if (timer == 0) {
        drawCell(game, x, y, tilePoop);
        setCell(game.playfield, x, y, Poop);
        game.pendingSound = soundPoop;
        placeItem(game);
    }
}

void dropRandomPoop(Game& game) {
    int x = 0, y = 0;
    if (!findFreeCell(game.playfield, x, y)) return;
    drawCell(game, x, y, tilePoop);
    game.pendingSound = soundHoleDropsPoop;
    setCell(game.playfield, x, y, Poop);
}
