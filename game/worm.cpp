// The two worms: start, pace, one step, sinking into the hole, and death.
#include "game.h"
#include "highScores.h"

#include <algorithm>

const std::array<WormTraits, 2>& bothWorms() {
    static const std::array<WormTraits, 2> traits{{
        {MagentaWorm,
         magentaStart,
         facingRight,
         tileMagentaBody,
         tileMagentaHeadLeft,
         tileMagentaHeadRight,
         13,
         5,
         magentaPanel,
         40,
         5,
         4,
         magentaEntry,
         &Settings::computerMagenta,
         {"w", "a", "d", "z"}},
        {CyanWorm,
         cyanStart,
         facingLeft,
         tileCyanBody,
         tileCyanHeadLeft,
         tileCyanHeadRight,
         11,
         3,
         cyanPanel,
         120,
         10,
         9,
         cyanEntry,
         &Settings::computerCyan,
         {keyUp, keyLeft, keyRight, keyDown}},
    }};
    return traits;
}

const WormTraits& traitsOf(const Worm& w) {
    return bothWorms()[w.code == MagentaWorm ? 0 : 1];
}

void drawColourBox(const WormTraits& traits, const PixelBox& box) {
    drawBox(box.left, box.top, box.right, box.bottom, traits.darkColour);
    fillBox(box.left, box.top, box.right - 1, box.bottom - 1, traits.colour);
}

namespace {
Tile headTile(const Worm& w) {
    const WormTraits& traits = traitsOf(w);
    return w.facing == facingLeft ? traits.headLeft : traits.headRight;
}

void pasteInPanel(const Game& game, const Worm& w) {
    CellPosition place = iconPlace(traitsOf(w).panel, w.eatenCount);
    pasteTile(place.x, place.y, game.bank.eatenIcon);
}

void clearPanel(const Worm& w) {
    const PixelBox& icons = traitsOf(w).panel.icons;
    fillBox(icons.left, icons.top, icons.right, icons.bottom, 0);
}

Worm startingWorm(std::int16_t code) {
    Worm w;
    w.code = code;
    const WormTraits& traits = traitsOf(w);
    w.headX = std::int16_t(traits.start.x);
    w.headY = std::int16_t(traits.start.y);
    w.facing = traits.startFacing;
    w.trailX.fill(-1);
    w.trailY.fill(-1);
    w.trailX[1] = w.headX;
    w.trailY[1] = w.headY;
    return w;
}

void eat(Game& game, Worm& w, std::int16_t code) {
    int x = w.headX, y = w.headY;
    bool currentItem =
        game.item.present && x == game.item.currentItemX && y == game.item.currentItemY;
    const ItemKind& kind = *itemKindOf(code);
    if (kind.poopAfter) w.poopCountdown = kind.poopAfter;
    // The item may be blinked off right now: put its picture back before taking the icon.
    if (currentItem && game.item.itemTimer <= 100)
        pasteTile(cellLeft(x), cellTop(y), game.bank.blinkImage);
    // Kept: 19 x 19, one pixel short of the tile on the right and at the bottom.
    game.bank.eatenIcon = captureTile(cellLeft(x), cellTop(y), cellLeft(x) + 18, cellTop(y) + 18);
    pasteInPanel(game, w);
    game.pendingSound = kind.taken;
    ++w.eatenCount;
    if (w.points < INT16_MAX) ++w.points;
    if (w.eatenCount == foodsToMaxPace) {
        w.maxPace = true;
        w.eatenCount = 0;
        clearPanel(w);
    }
    if (currentItem) placeItem(game);
}

// In a growing step the tail stays on the cell it cleared in the step before, and that cell may
// since have been taken by the other worm's head or by a new item.
void moveTail(Game& game, Worm& w) {
    int tailIndex = ringIndex(w.writeIndex - trailSpan(w));
    int tx = w.trailX[tailIndex], ty = w.trailY[tailIndex];
    if (tx == -1 || ty == -1) return;
    std::int16_t code = cellAt(game.playfield, tx, ty);
    // Mended: the tail cell was changed whatever held it, which cut a gap into the other worm
    // or wiped an item; now only the worm's own cell, or a cell it left empty or with poop.
    bool ours = code == w.code || code == Empty || code == Poop;
    if (w.poopCountdown == 1 && ours) {
        drawCell(game, tx, ty, tilePoop);
        setCell(game.playfield, tx, ty, Poop);
        game.pendingSound = soundPoop;
    } else if (code == w.code) {
        drawCell(game, tx, ty, tileEmpty);
        setCell(game.playfield, tx, ty, Empty);
    }
}

void advanceTrail(Worm& w) {
    if (++w.writeIndex == trailLength + 1) w.writeIndex = 1;
}

void recordHead(Worm& w) {
    w.trailX[w.writeIndex] = w.headX;
    w.trailY[w.writeIndex] = w.headY;
    advanceTrail(w);
}

void sinkStep(Game& game, Worm& w) {
    drawCell(game, w.headX, w.headY, traitsOf(w).body);
    setCell(game.playfield, w.headX, w.headY, Wall); // solid for the other worm while in use
    advanceTrail(w);
    int tailIndex = ringIndex(w.writeIndex - trailSpan(w));
    int tx = w.trailX[tailIndex], ty = w.trailY[tailIndex];
    if (tx != -1 && ty != -1) {
        drawCell(game, tx, ty, tileEmpty);
        setCell(game.playfield, tx, ty, Empty);
    }
    game.item.itemTimer = 1000;
    if (tx == w.headX && ty == w.headY) { // the last cell has gone in
        drawCell(game, tx, ty, tileHole);
        setCell(game.playfield, tx, ty, Hole);
        w.holeState = throughHole;
    }
}
} // namespace

void startWorms(Game& game) {
    game.item.itemsPlaced = 0;
    game.magenta = startingWorm(MagentaWorm);
    game.cyan = startingWorm(CyanWorm);
    for (const Worm* w : {&game.magenta, &game.cyan})
        setCell(game.playfield, w->headX, w->headY, w->code);
    placeItem(game);
    for (const Worm* w : {&game.magenta, &game.cyan})
        drawCell(game, w->headX, w->headY, headTile(*w));
}

void tickWorm(Game& game, Worm& w) {
    if (w.dx == 0 && w.dy == 0) return; // never steered: neither moves nor counts
    if (--w.stepCountdown > 0) return;
    stepWorm(game, w);
    w.stepCountdown = std::int16_t(nextStepTicks(w));
}

void stepWorm(Game& game, Worm& w) {
    w.turned = false;
    if (w.dead || w.holeState == throughHole) return;
    if (w.holeState == sinking) return sinkStep(game, w);
    drawCell(game, w.headX, w.headY, traitsOf(w).body);
    w.poopCountdown = std::int16_t(std::max(0, w.poopCountdown - 1));
    w.headX = std::int16_t(w.headX + w.dx);
    w.headY = std::int16_t(w.headY + w.dy);
    if (!inField(w.headX, w.headY)) {
        w.headX = std::int16_t(w.headX - w.dx);
        w.headY = std::int16_t(w.headY - w.dy);
        return killWorm(game, w);
    }
    std::int16_t code = cellAt(game.playfield, w.headX, w.headY);
    if (isSolid(code)) {
        w.headX = std::int16_t(w.headX - w.dx);
        w.headY = std::int16_t(w.headY - w.dy);
        return killWorm(game, w);
    }
    if (isHole(code)) {
        w.holeState = sinking;
        game.pendingSound = itemKindOf(code)->taken;
        // Mended: the timer was held only from the first sinking step, so a hole entered in its
        // last ticks rotted under the worm and stayed open for good once it had gone in.
        game.item.itemTimer = 1000;
    } else if (isFood(code)) {
        eat(game, w, code);
    }
    drawCell(game, w.headX, w.headY, headTile(w));
    recordHead(w);
    moveTail(game, w);
    if (cellAt(game.playfield, w.headX, w.headY) == Poop) return killWorm(game, w);
    setCell(game.playfield, w.headX, w.headY, w.code);
}

void killWorm(Game& game, Worm& w) {
    game.pendingSound = soundPoop;
    w.dead = true;
    drawCell(game, w.headX, w.headY, tileDeadHead);
    // Kept: a worm that dies on its start cell keeps its body's colours.
    if (CellPosition{w.headX, w.headY} == traitsOf(w).start) return;
    int remaining = trailSpan(w);
    int i = ringIndex(w.writeIndex - 2);
    do {
        if (w.trailX[i] != -1 && w.trailY[i] != -1)
            drawCell(game, w.trailX[i], w.trailY[i], tileDeadBody);
        i = ringIndex(i - 1);
        --remaining;
    } while (remaining > 2);
}
