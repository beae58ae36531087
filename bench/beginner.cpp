#include "beginner.h"

#include <array>

namespace {
constexpr int cellCount = fieldSize * fieldSize;
// At the game's pace of 100 %, a tick of 9 ms: 250-400 ms are 28-44 ticks.
constexpr int shortestLag = 28, longestLag = 44;
constexpr int slipOneIn = 8, wrongKeyOneIn = 40;
const int directions[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};

std::uint32_t next(BeginnerMind& mind) {
    std::uint32_t x = mind.chance;
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    return mind.chance = x;
}

// What it sees: the playfield of a while ago, but its own worm where it is now, as a player
// keeps track of the worm under his own fingers; and it expects the other worm's head to have
// gone on the way it was going for as long as it looks back.
Playfield lateView(const Game& game, const Worm& own, BeginnerMind& mind) {
    int lag = shortestLag + int(next(mind) % (longestLag - shortestLag + 1));
    long back = std::min<long>(lag, mind.watched - 1);
    const BeginnerSight& sight =
        mind.seen[size_t((mind.watched - 1 - back) % long(mind.seen.size()))];
    Playfield view = sight.playfield;
    for (int c = 0; c < cellCount; ++c) {
        std::int16_t now = game.playfield.cells[size_t(c)];
        if (now == own.code)
            view.cells[size_t(c)] = own.code;
        else if (view.cells[size_t(c)] == own.code)
            view.cells[size_t(c)] = now; // its tail has left it
    }
    int x = sight.otherX, y = sight.otherY;
    for (int steps = int(back) / sight.otherPace + 1; steps > 0 && (sight.otherDx || sight.otherDy);
         --steps) {
        x += sight.otherDx, y += sight.otherDy;
        if (!inField(x, y) || view.cells[size_t(y * fieldSize + x)] != Empty) break;
        view.cells[size_t(y * fieldSize + x)] = Wall;
    }
    return view;
}

bool reverses(const Worm& w, int d) {
    return (w.dx || w.dy) && directions[d][0] == -w.dx && directions[d][1] == -w.dy;
}

// A target for it: food, and the hole once its worm is no shorter than the other one.
bool target(std::int16_t code, bool holeWanted) {
    return isFood(code) || (holeWanted && isHole(code));
}

bool open(std::int16_t code, bool holeWanted) {
    return code == Empty || target(code, holeWanted);
}

// The first step of the shortest way to the nearest target, -1 when it sees none.
int towardsNearest(const Playfield& view, const Worm& own, bool holeWanted) {
    std::array<int, cellCount> firstStep;
    firstStep.fill(-2);
    std::vector<int> queue;
    int head = own.headY * fieldSize + own.headX;
    firstStep[size_t(head)] = -1;
    queue.push_back(head);
    for (size_t i = 0; i < queue.size(); ++i) {
        int c = queue[i], x = c % fieldSize, y = c / fieldSize;
        if (c != head && target(view.cells[size_t(c)], holeWanted)) return firstStep[size_t(c)];
        for (int d = 0; d < 4; ++d) {
            if (c == head && reverses(own, d)) continue;
            int nx = x + directions[d][0], ny = y + directions[d][1], n = ny * fieldSize + nx;
            if (!inField(nx, ny) || firstStep[size_t(n)] != -2) continue;
            if (!open(view.cells[size_t(n)], holeWanted)) continue;
            firstStep[size_t(n)] = c == head ? d : firstStep[size_t(c)];
            queue.push_back(n);
        }
    }
    return -1;
}

bool safe(const Playfield& view, const Worm& own, int d, bool holeWanted) {
    int x = own.headX + directions[d][0], y = own.headY + directions[d][1];
    return inField(x, y) && open(view.cells[size_t(y * fieldSize + x)], holeWanted);
}

// The open cells it sees beyond a step, counted up to `enough`: a player sees a pocket too small
// for the worm, if not the one that closes in a while.
int roomBeyond(const Playfield& view, const Worm& own, int d, bool holeWanted, int enough) {
    if (!safe(view, own, d, holeWanted)) return -1;
    std::array<bool, cellCount> seen{};
    int first = (own.headY + directions[d][1]) * fieldSize + own.headX + directions[d][0];
    std::vector<int> queue{first};
    seen[size_t(first)] = true;
    for (size_t i = 0; i < queue.size() && int(queue.size()) < enough; ++i) {
        int c = queue[i], x = c % fieldSize, y = c / fieldSize;
        if (isHole(view.cells[size_t(c)])) return enough;
        for (const auto& step : directions) {
            int nx = x + step[0], ny = y + step[1], n = ny * fieldSize + nx;
            if (!inField(nx, ny) || seen[size_t(n)] || !open(view.cells[size_t(n)], holeWanted))
                continue;
            seen[size_t(n)] = true;
            queue.push_back(n);
        }
    }
    return std::min(enough, int(queue.size()));
}
} // namespace

BeginnerMind beginnerMind(std::uint32_t seed) {
    BeginnerMind mind;
    mind.seen.resize(longestLag + 1);
    mind.chance = seed ? seed : 1;
    return mind;
}

void beginnerWatch(const Game& game, const Worm& own, BeginnerMind& mind) {
    const Worm& other = &own == &game.magenta ? game.cyan : game.magenta;
    BeginnerSight& sight = mind.seen[size_t(mind.watched % long(mind.seen.size()))];
    sight.playfield = game.playfield;
    sight.otherX = other.headX, sight.otherY = other.headY;
    bool moving = !other.dead && other.holeState == crawling;
    sight.otherDx = moving ? other.dx : 0, sight.otherDy = moving ? other.dy : 0;
    sight.otherPace = std::int16_t(nextStepTicks(other));
    ++mind.watched;
}

PreviousDirection beginnerDirection(const Game& game, const Worm& own, BeginnerMind& mind) {
    Playfield view = lateView(game, own, mind);
    const Worm& other = &own == &game.magenta ? game.cyan : game.magenta;
    bool holeWanted = bodyLength(own) >= bodyLength(other) || wormOut(other);
    int d = towardsNearest(view, own, holeWanted);
    int straight = -1;
    for (int i = 0; i < 4; ++i)
        if (directions[i][0] == own.dx && directions[i][1] == own.dy) straight = i;
    // Towards the food where the room it sees is enough for its length; else where most room is,
    // straight on where that is as good.
    int enough = 2 * bodyLength(own) + 4, room[4];
    for (int i = 0; i < 4; ++i)
        room[i] = reverses(own, i) ? -1 : roomBeyond(view, own, i, holeWanted, enough);
    if (d < 0 || room[d] < enough) {
        d = straight >= 0 ? straight : 3;
        for (int i = 0; i < 4; ++i)
            if (room[i] > room[d]) d = i;
    }
    // A key is pressed only to turn: 1 in 40 of them is another key than meant.
    if (d != straight && next(mind) % wrongKeyOneIn == 0) {
        int others[3], count = 0;
        for (int i = 0; i < 4; ++i)
            if (i != d && !reverses(own, i)) others[count++] = i;
        d = others[next(mind) % std::uint32_t(count)];
    }
    // A step late, now and then, where it sees the way on open.
    bool onOpen = straight >= 0 && safe(view, own, straight, holeWanted);
    if (d != straight && onOpen && next(mind) % slipOneIn == 0) return {};
    if (d == straight) return {};
    return {std::int16_t(directions[d][0]), std::int16_t(directions[d][1])};
}
