// The computer's steering. For every cell it works out which worm can be there first, by each
// worm's pace and by the order of the worms in a tick (magenta steps first), and so which part of
// the playfield, which food and whether the hole are its own. Where the heads are near it looks a
// few steps ahead, against the other worm's best replies. It goes into the hole when the other
// worm can no longer pass its result. The lower levels of play react late, turn late now and then,
// look less far and go for the nearest item, as people do.
#include "computer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>

namespace {
constexpr int cellCount = fieldSize * fieldSize;
constexpr int never = INT_MAX / 2; // a key no step reaches
constexpr int ringSize = 512;      // a worm's cells, tail first, in a ring
constexpr int own = 0, rival = 1;
constexpr int holeScatterTicks = 55; // the closing hole drops poop from its last 50 ticks on
constexpr int ownDeath = -100000;    // worse than anything else that can happen to the own worm
constexpr int slipHarm = 400;        // how much worse a step late may be: less than a trap

// What sets the levels of play apart.
struct LevelOfPlay {
    int lookAhead = 1;      // steps of both worms looked ahead at most
    int positions = 0;      // positions weighed a decision at most, beyond the first look
    int nearHeads = 0;      // how near, in cells apart, heads must be to weigh the other's steps
    int reactionSteps = 0;  // steps before it notices a new item
    int slipPercent = 0;    // decisions in which it turns one step late
    bool rivalry = false;   // it counts the cells and food the other worm reaches first as its
    bool roomSense = false; // it keeps out of room too small for its length
    bool rotSense = false;  // it minds that the item rots and the hole closes
    bool byEye = false;     // it goes for the item only, judging how near by the look
    int eyeRange = 0;       // by eye, cells apart beyond which an item is not worth going for
    int holeMargin = 0;     // lead over a worm still eating that makes the hole worth it
    bool outlasts = false;  // it waits for the other worm to be out: one still eating may pass it
    bool firstHole = false; // content with what it has, it takes the first hole it sees
};
const LevelOfPlay levelsOfPlay[] = {
    {},
    {.reactionSteps = 60,
     .slipPercent = 50,
     .roomSense = true,
     .rotSense = true,
     .byEye = true,
     .eyeRange = 1,
     .firstHole = true},
    {.reactionSteps = 20,
     .slipPercent = 30,
     .roomSense = true,
     .rotSense = true,
     .byEye = true,
     .eyeRange = 8},
    {.reactionSteps = 10, .slipPercent = 26, .rivalry = true, .roomSense = true},
    {.lookAhead = 2,
     .positions = 20,
     .nearHeads = 3,
     .reactionSteps = 6,
     .slipPercent = 12,
     .rivalry = true,
     .roomSense = true,
     .rotSense = true,
     .outlasts = true},
    {.lookAhead = 16,
     .positions = 40,
     .nearHeads = 10,
     .rivalry = true,
     .roomSense = true,
     .rotSense = true,
     .outlasts = true},
};
static_assert(std::size(levelsOfPlay) == fullStrength + 1, "a row for every level of play");

// Keys of time: a step in tick t (counted from the decision's tick) has the key 2t for the magenta
// worm and 2t + 1 for the cyan one, so that earlier keys are the steps taken first.
int stepKey(int tick, bool magenta) {
    return 2 * tick + (magenta ? 0 : 1);
}

struct SimWorm {
    std::int16_t code = MagentaWorm;
    bool crawling = false; // steered, alive and out of the hole: it takes steps
    bool dead = false, inHole = false;
    int head = 0, dx = 0, dy = 0;
    int points = startPoints, eaten = 0;
    bool maxPace = false;
    int poopDue = 0;
    int nextKey = 0;      // the key of its next step
    bool searched = true; // its steps are weighed in the search
    int steps = 0;        // taken in the search
    int tail = 0, count = 0;
    std::array<std::int16_t, ringSize> ring{};

    int pace() const { return nextStepTicks(eaten, maxPace); }
    int length() const { return bodyLength(points); }
    int result() const { return roundScore(points, dead); }
    int cell(int age) const { return ring[(tail + age) % ringSize]; }
};

// The round as the search plays it on: the cells, both worms (own first), the item.
struct Sim {
    std::array<std::int16_t, cellCount> cells{};
    SimWorm worms[2];
    int itemCell = -1;        // the current item's cell, -1 once eaten
    int itemCloseKey = never; // steps from this key on find it rotted into poop
    int holeCell = -1;
};

// What holds for the whole of one decision.
struct Plan {
    const LevelOfPlay* level = nullptr;
    bool holeWanted = false;
    bool itemNoticed = true;
    bool hungry = false; // it has not eaten for long: the item is worth a fight
};

struct Neighbours {
    std::array<std::array<std::int16_t, 4>, cellCount> of{};
    Neighbours() {
        for (int c = 0; c < cellCount; ++c) {
            int x = c % fieldSize, y = c / fieldSize;
            of[c] = {std::int16_t(y > 0 ? c - fieldSize : -1), std::int16_t(x > 0 ? c - 1 : -1),
                     std::int16_t(x < fieldSize - 1 ? c + 1 : -1),
                     std::int16_t(y < fieldSize - 1 ? c + fieldSize : -1)};
        }
    }
};
const Neighbours neighbours;

// The direction of a worm's last step, as its head and neck show it; both 0 while it has not
// stepped. A key pressed for the next step does not show.
Direction seenDirection(const Worm& w) {
    int neck = ringIndex(w.writeIndex - 2);
    if (w.trailX[neck] < 0 || w.trailY[neck] < 0) return {};
    int dx = w.headX - w.trailX[neck], dy = w.headY - w.trailY[neck];
    if (std::abs(dx) + std::abs(dy) != 1) return {}; // sinking: the head stays in the hole
    return {std::int16_t(dx), std::int16_t(dy)};
}

// A worm as the computer sees it: the own worm goes the way its key asked, the other as its last
// step went. Both step in time with their last seen step at the pace their meals give them; the
// own worm steps at once when it has not been seen to step, the other may.
SimWorm simWorm(const Worm& w, const WatchedWorm& seen, long ticks, bool isOwn) {
    SimWorm s;
    s.code = w.code;
    s.dead = w.dead;
    s.inHole = w.holeState != crawling;
    s.crawling = !w.dead && !s.inHole;
    s.head = w.headY * fieldSize + w.headX;
    Direction d = isOwn ? Direction{w.dx, w.dy} : seenDirection(w);
    s.dx = d.dx, s.dy = d.dy;
    s.points = w.points, s.eaten = w.eatenCount, s.maxPace = w.maxPace;
    s.poopDue = seen.poopDue;
    long countdown = seen.steppedAt >= 0 ? seen.steppedAt + s.pace() - ticks + 1 : 1;
    s.nextKey = stepKey(int(std::max(0L, countdown - 1)), w.code == MagentaWorm);
    for (int age = 0; age < bodyLength(w); ++age) { // the tail first, the head last
        int i = bodyPartIndex(w, age);
        if (w.trailX[i] < 0 || w.trailY[i] < 0) continue; // not yet crawled that far
        s.ring[s.count++] = std::int16_t(w.trailY[i] * fieldSize + w.trailX[i]);
    }
    return s;
}

// One step of a worm in the search, as the round takes it: the head goes first, the tail after.
void stepSim(Sim& sim, SimWorm& w, int dx, int dy, const Plan& plan) {
    int x = w.head % fieldSize + dx, y = w.head / fieldSize + dy;
    int key = w.nextKey;
    w.nextKey += 2 * w.pace();
    ++w.steps;
    w.dx = dx, w.dy = dy;
    bool poopNow = poopPartAge(w.poopDue) == 0; // the tail's cell, if it leaves one in this step
    w.poopDue = std::max(0, w.poopDue - 1);
    int to = y * fieldSize + x;
    std::int16_t code = inField(x, y) ? sim.cells[to] : std::int16_t(Wall);
    bool rotted = to == sim.itemCell && key >= sim.itemCloseKey;
    if (!inField(x, y) || isDeadly(code) || (isHole(code) && !plan.holeWanted) || rotted) {
        w.dead = true, w.crawling = false;
        return;
    }
    if (isHole(code)) {
        w.inHole = true, w.crawling = false;
        return;
    }
    if (isFood(code)) {
        ++w.points;
        if (++w.eaten == foodsToMaxPace) w.maxPace = true, w.eaten = 0;
        if (int after = itemKindOf(code)->poopAfter) w.poopDue = after;
        if (to == sim.itemCell) sim.itemCell = -1;
    }
    w.head = to;
    w.ring[(w.tail + w.count) % ringSize] = std::int16_t(to);
    ++w.count;
    sim.cells[to] = w.code;
    while (w.count > w.length()) {
        int t = w.cell(0);
        if (sim.cells[t] == w.code) sim.cells[t] = poopNow ? Poop : Empty;
        w.tail = (w.tail + 1) % ringSize;
        --w.count;
    }
}

// Returns how many cells are free or will be.
int openingKeys(const Sim& sim, const Plan& plan, std::array<int, cellCount>& open) {
    for (int c = 0; c < cellCount; ++c) {
        std::int16_t code = sim.cells[c];
        bool free = code == Empty || isFood(code) || (isHole(code) && plan.holeWanted);
        open[c] = free ? -1 : never;
    }
    for (const SimWorm& w : sim.worms) {
        bool leaving = w.crawling || w.inHole;
        int step = 2 * w.pace(), poopAge = poopPartAge(w.poopDue);
        // The other worm may eat on its way and grow: its tail may stay a step longer.
        int growth = &w == &sim.worms[rival] && w.crawling ? 1 : 0;
        for (int age = 0; age < w.count; ++age) {
            int c = w.cell(age);
            if (sim.cells[c] != w.code) continue;
            // Free once the tail has left it, in the step before the first that may enter it.
            int leftIn = bodyPartFreeFrom(age) - 1;
            open[c] = leaving && age != poopAge ? w.nextKey + (leftIn - 1 + growth) * step : never;
        }
    }
    return int(std::count_if(open.begin(), open.end(), [](int key) { return key != never; }));
}

struct Land {
    int free = 0;                    // cells that are or will be free
    int reach[2] = {0, 0};           // cells each worm gets to first
    int cells[2] = {0, 0};           // of them, those it gets to without waiting: room to live in
    bool escape[2] = {false, false}; // it gets to a cell a tail leaves, in time to follow it
    int depth[2] = {0, 0};           // the most steps it can go on without waiting
    int target = 0;                  // the worth of the best target it reaches first
    int strictTarget = 0;            // of those it reaches without waiting
};

// Nearer is better, and every target is worth less than having it: eating is worth 100.
int nearer(int worth, int steps) {
    return worth * 64 / (60 + 4 * steps);
}

int targetWorth(const Sim& sim, const Plan& plan, int cell, int steps, int key) {
    std::int16_t code = sim.cells[cell];
    if (plan.level->byEye) {
        int head = sim.worms[own].head;
        steps = std::abs(cell % fieldSize - head % fieldSize) +
                std::abs(cell / fieldSize - head / fieldSize);
        if (plan.level->eyeRange && steps > plan.level->eyeRange) return 0; // too far to bother
        // Nor one the other worm looks nearer to: it leaves that one to it.
        const SimWorm& other = sim.worms[rival];
        int theirs = std::abs(cell % fieldSize - other.head % fieldSize) +
                     std::abs(cell / fieldSize - other.head / fieldSize);
        if (other.crawling && theirs < steps) return 0;
    }
    if (cell == sim.holeCell && isHole(code))
        // Its last 50 ticks scatter poop that may fall in the way: in before them, or not at all.
        return plan.holeWanted && key < sim.itemCloseKey - 2 * holeScatterTicks
                   ? nearer(2000, steps)
                   : 0;
    if (!isFood(code)) return 0;
    // Food the level put there does not rot; but a hungry worm may have waited by it for long,
    // out of a pocket too small for it: it goes for the item instead.
    // Judging by eye, it minds only the item that comes and goes.
    if (cell != sim.itemCell) return plan.hungry || plan.level->byEye ? 0 : nearer(85, steps);
    if (!plan.itemNoticed || key >= sim.itemCloseKey) return 0;
    return nearer(99, steps);
}

// Both worms spread over the playfield in the order of time; a cell is the worm's that gets there
// first. A cell that a worm's body still holds is reached once it is free, as a worm can pass the
// time elsewhere; only cells reached without such waiting count as room that a worm can live in.
// `solo` lets only the own worm spread: the whole of its reach is its land.
struct Spreading {
    static constexpr int maxSteps = 1024, maxEntries = 8 * cellCount;
    std::array<std::int16_t, maxSteps> first;
    std::array<std::int16_t, maxEntries> next, cell;
    std::array<bool, maxEntries> strict;
    int count = 0, steps = 0; // entries used; the bucket now being taken
    int taken = -1;           // the entry in it now being taken
    int last = 0;             // the highest bucket used
    Spreading() { first.fill(-1); }
    void reset() {
        std::fill(first.begin(), first.begin() + last + 1, std::int16_t(-1));
        count = steps = last = 0, taken = -1;
    }
    void add(int c, int at, bool withoutWaiting) {
        if (at >= maxSteps || count == maxEntries) return;
        last = std::max(last, at);
        cell[count] = std::int16_t(c), strict[count] = withoutWaiting;
        next[count] = first[at], first[at] = std::int16_t(count++);
    }
    // Moves to the next entry; false when none is left.
    bool advance() {
        for (int at = steps; at <= last; ++at) {
            int entry = first[at];
            if (entry >= 0) {
                first[at] = next[entry];
                steps = at, taken = entry;
                return true;
            }
        }
        steps = last + 1;
        return false;
    }
};

using Owners = std::array<std::int8_t, cellCount>; // the worm that gets to a cell first, or -1

Land spread(const Sim& sim, const Plan& plan, bool solo, const std::array<int, cellCount>& open,
            int free, Owners& owner) {
    Land land;
    land.free = free;
    owner.fill(-1);
    std::array<std::uint8_t, cellCount> seen{};
    static thread_local Spreading fronts[2];
    int first[2], step[2];
    bool live[2] = {false, false};
    for (int w = 0; w < 2; ++w) {
        const SimWorm& worm = sim.worms[w];
        fronts[w].reset();
        first[w] = worm.nextKey, step[w] = 2 * worm.pace();
        if (!worm.crawling || (solo && w == rival)) continue;
        fronts[w].add(worm.head, 0, true);
        live[w] = fronts[w].advance();
    }
    auto keyOf = [&](int w, int steps) { return first[w] + (steps - 1) * step[w]; };
    for (;;) {
        int w = live[own] ? own : rival;
        if (!live[w]) break;
        if (live[rival] && keyOf(rival, fronts[rival].steps) < keyOf(own, fronts[own].steps))
            w = rival;
        Spreading& f = fronts[w];
        int c = f.cell[f.taken], steps = f.steps;
        bool strict = f.strict[f.taken];
        if (owner[c] < 0) {
            owner[c] = std::int8_t(w);
            ++land.reach[w];
            land.cells[w] += strict;
            if (strict) land.depth[w] = std::max(land.depth[w], steps);
            // Following a tail without waiting for it is a way to go on for ever.
            if (strict && steps > 0 && open[c] >= 0 && open[c] != never) land.escape[w] = true;
            std::int16_t code = sim.cells[c];
            if (steps > 0 && w == own && (isFood(code) || isHole(code))) {
                int worth = targetWorth(sim, plan, c, steps, keyOf(w, steps));
                land.target = std::max(land.target, worth);
                if (strict) land.strictTarget = std::max(land.strictTarget, worth);
            }
            // A worm that enters the hole goes no further.
            int next = keyOf(w, steps + 1);
            // A cell may be put in twice: once reached by waiting, then without, which wins.
            std::uint8_t mine = std::uint8_t(1 << w), mineStrict = std::uint8_t(4 << w);
            if (steps == 0 || !isHole(code))
                for (std::int16_t n : neighbours.of[c]) {
                    if (n < 0 || owner[n] >= 0 || (seen[n] & mineStrict) || open[n] == never)
                        continue;
                    int at = steps + 1, key = next;
                    if (open[n] >= key) { // it waits for the cell
                        at = (open[n] - first[w]) / step[w] + 2;
                        key = keyOf(w, at);
                    }
                    bool withoutWaiting = strict && at == steps + 1;
                    if ((seen[n] & mine) && !withoutWaiting) continue;
                    if (n == sim.itemCell && key >= sim.itemCloseKey) continue; // rotted by then
                    seen[n] |= withoutWaiting ? mine | mineStrict : mine;
                    f.add(n, at, withoutWaiting);
                }
        }
        live[w] = f.advance();
    }
    return land;
}

// Room that it cannot leave and that is too small for a worm's length is a trap: the less room,
// the surer its death. In a corridor a worm uses its room only once. A rough measure, for the
// other worm.
int trapped(const Land& land, int w, const SimWorm& worm) {
    // A corridor's cells are passed once: its room is no more than the way to its far end.
    int need = 2 * worm.length() + 12, cells = std::min(land.cells[w], land.depth[w] * 3 / 2);
    return land.escape[w] || cells >= need ? 0 : 100 + 1400 * (need - cells) / need;
}

// The own worm's way on, tried step by step: how many steps it can go on without dying, up to
// a few more than twice its length, or until it can follow its own tail. Its own cells and the
// other worm's free as their tails leave them; the cells it enters stay its own until its tail has
// passed, one step longer for each growth; food 3 and 4 leave a poop in the cell its tail leaves
// 7 steps after the meal. A 2-wide corridor lets it turn back, a 1-wide one does not: the way
// tells them apart where counting cells cannot. The other worm is taken as it lies.
struct WayOn {
    static constexpr int nodeBudget = 600; // steps tried for one position
    static constexpr int margin = 8;       // steps beyond twice its length that count as safe
    const Sim& sim;
    const Plan& plan;
    std::array<int, cellCount> freeFrom; // the first step that may enter the cell
    std::array<bool, cellCount> ownCell{};
    std::array<std::int16_t, cellCount> enteredIn{}; // the step that entered it, 0 for none
    int count = 0, goal = 0, nodes = 0, longest = 0;
    int first = 0, step = 0;
    int growth = 0;    // steps in which the tail stayed, so far on this way
    int poopSteps[64]; // steps whose tail cell gets the poop, on this way
    int poops = 0;
    int firstPoop = 0; // the step in which the poop it is already due drops, 0 for none

    WayOn(const Sim& s, const Plan& p, const std::array<int, cellCount>& open, const Owners& owner)
        : sim(s), plan(p) {
        const SimWorm& me = sim.worms[own];
        count = me.count, goal = std::min(2 * count + margin, 80);
        firstPoop = me.poopDue >= 2 ? me.poopDue - 1 : 0;
        first = me.nextKey, step = 2 * me.pace();
        for (int c = 0; c < cellCount; ++c) {
            int key = open[c];
            freeFrom[c] = key == -1      ? 0
                          : key == never ? never
                          : key < first  ? 1
                                         : (key - first) / step + 2;
            // What the other worm gets to first is its, as far as this way knows.
            if (owner[c] == rival) freeFrom[c] = never;
            ownCell[c] = sim.cells[c] == me.code;
        }
    }
    int keyOf(int steps) const { return first + (steps - 1) * step; }
    // The first step from which `c` may be entered on this way.
    int opensIn(int c) const {
        if (enteredIn[c]) return enteredIn[c] + count + 1 + growth;
        return ownCell[c] && freeFrom[c] != never ? freeFrom[c] + growth : freeFrom[c];
    }
    bool enterable(int c, int steps) const {
        int from = opensIn(c);
        if (from > steps) return false;
        for (int i = 0; i < poops; ++i)
            if (from - 1 == poopSteps[i] && from > 0) return false;
        return !(c == sim.itemCell && keyOf(steps) >= sim.itemCloseKey);
    }
    // A head beside a cell that its tail has left can follow the tail for ever, unless a poop is
    // still to drop on its body.
    bool followsTail(int head, int steps) const {
        if (firstPoop > steps) return false;
        for (int i = 0; i < poops; ++i)
            if (poopSteps[i] > steps) return false;
        for (std::int16_t next : neighbours.of[head])
            if (next >= 0 && (ownCell[next] || enteredIn[next]) && enterable(next, steps + 1))
                return true;
        return false;
    }
    int onward(int c, int steps) const {
        int n = 0;
        for (std::int16_t next : neighbours.of[c]) n += next >= 0 && enterable(next, steps);
        return n;
    }
    // True once the way has gone far enough.
    bool go(int head, int from, int steps, int points) {
        longest = std::max(longest, steps);
        if (steps >= goal || (steps > 0 && followsTail(head, steps))) return true;
        if (++nodes > nodeBudget) return false;
        // Straight on first, so that a corridor is used one lane out and the other back; then the
        // turn with the fewer ways on, as one walks along a wall.
        int order[4], ways[4], n = 0;
        int ahead = 2 * head - from;
        for (std::int16_t next : neighbours.of[head]) {
            if (next < 0 || !enterable(next, steps + 1)) continue;
            if (isHole(sim.cells[next])) {
                if (plan.holeWanted) return longest = goal, true;
                continue;
            }
            int k = n++;
            order[k] = next, ways[k] = next == ahead ? -1 : onward(next, steps + 2);
            while (k > 0 && ways[k] < ways[k - 1])
                std::swap(order[k], order[k - 1]), std::swap(ways[k], ways[k - 1]), --k;
        }
        for (int i = 0; i < n; ++i) {
            int c = order[i];
            std::int16_t code = sim.cells[c];
            bool food = isFood(code) && !enteredIn[c];
            int grew = food && bodyLength(points + 1) > bodyLength(points);
            const ItemKind* kind = food ? itemKindOf(code) : nullptr;
            bool poop = kind && kind->poopAfter && poops < 64;
            enteredIn[c] = std::int16_t(steps + 1);
            growth += grew;
            if (poop) poopSteps[poops++] = steps + 1 + kind->poopAfter - 1;
            bool far = go(c, head, steps + 1, points + food);
            poops -= poop;
            growth -= grew;
            enteredIn[c] = 0;
            if (far) return true;
        }
        return false;
    }
};

// How sure a trap the own worm is in: 0 when it has a way on, more the shorter its way.
int ownTrap(const Sim& sim, const Plan& plan, const std::array<int, cellCount>& open,
            const Owners& owner) {
    WayOn way(sim, plan, open, owner);
    const SimWorm& me = sim.worms[own];
    int behind = me.head - (me.dy * fieldSize + me.dx);
    if (way.go(me.head, behind, 0, me.points)) return 0;
    return 100 + 1400 * (way.goal - way.longest) / way.goal;
}

// The worth of a position for the own worm, in hundredths of a food of its result.
int evaluate(const Sim& sim, const Plan& plan) {
    const SimWorm& me = sim.worms[own];
    const SimWorm& other = sim.worms[rival];
    int value = 100 * (me.result() - other.result());
    if (me.dead) return value + ownDeath + 10 * me.steps; // the later, the more time for luck
    if (me.inHole) return value + 3000;
    if (other.dead) value += 2500;
    // Hungry, it goes for food that the other worm may get first.
    bool rivalry = plan.level->rivalry && !plan.hungry;
    std::array<int, cellCount> open;
    int free = openingKeys(sim, plan, open);
    Owners owner;
    Land land = spread(sim, plan, !rivalry, open, free, owner);
    // A worm in a trap cannot pass the time until a body has gone: only what it reaches without
    // waiting is within its reach. Where room is plenty, there is no need to try the way on.
    bool plenty = land.cells[own] >= 4 * me.count + 24;
    int trap = plan.level->roomSense && !plenty ? ownTrap(sim, plan, open, owner) : 0;
    value += (trap ? land.strictTarget : land.target) - trap;
    // The next item comes on any free cell: the more of them it gets to first, the better.
    value += 150 * (land.reach[own] - land.reach[rival]) / std::max(1, land.free);
    if (rivalry && other.crawling) value += trapped(land, rival, other) / 2;
    return value;
}

const int directions[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
const int moveOrder[4] = {0, 3, 1, 2}; // fixed, so that ties always go the same way

bool reverses(const SimWorm& w, int d) {
    return (w.dx || w.dy) && directions[d][0] == -w.dx && directions[d][1] == -w.dy;
}

// The worm whose step comes next in the search, or -1 when neither takes one. A worm far from the
// other one is left where it lies: its steps change nothing within the look.
int nextMover(const Sim& sim) {
    int m = -1;
    for (int w = 0; w < 2; ++w) {
        const SimWorm& worm = sim.worms[w];
        if (worm.crawling && worm.searched && (m < 0 || worm.nextKey < sim.worms[m].nextKey)) m = w;
    }
    return m;
}

// One decision's search, on a budget of positions to weigh: past it the look is cut short.
struct Search {
    const Plan& plan;
    int budget = 0;
    int weighed = 0;
    bool cutShort = false;
};

// The steps of a worm in the search, the likeliest best first: on, then the turns; a step into
// what kills at once last.
int orderSteps(const Sim& sim, const SimWorm& w, int* order) {
    int n = 0, last = 4;
    int steps[4];
    for (int d : moveOrder) {
        if (reverses(w, d)) continue;
        int x = w.head % fieldSize + directions[d][0], y = w.head / fieldSize + directions[d][1];
        bool deadly = !inField(x, y) || isDeadly(sim.cells[y * fieldSize + x]);
        if (deadly) {
            steps[--last] = d;
        } else if (directions[d][0] == w.dx && directions[d][1] == w.dy) {
            std::copy_backward(steps, steps + n, steps + n + 1), steps[0] = d, ++n;
        } else {
            steps[n++] = d;
        }
    }
    int count = n;
    for (int i = 3; i >= last; --i) steps[count++] = steps[i];
    std::copy(steps, steps + count, order);
    return count;
}

// Looks `plies` steps ahead, both worms' in the order of time, the own worm taking the best and
// the other the worst for it (alpha-beta). Where both step in one tick, the second knows the
// first one's step.
int lookAhead(const Sim& sim, Search& search, int plies, int alpha, int beta) {
    int mover = nextMover(sim);
    if (mover < 0 || plies <= 0 || !sim.worms[own].crawling) {
        if (++search.weighed > search.budget) return search.cutShort = true, 0;
        return evaluate(sim, search.plan);
    }
    bool maximise = mover == own;
    int best = maximise ? INT_MIN : INT_MAX;
    int order[4], count = orderSteps(sim, sim.worms[mover], order);
    for (int i = 0; i < count && !search.cutShort; ++i) {
        int d = order[i];
        Sim next = sim;
        stepSim(next, next.worms[mover], directions[d][0], directions[d][1], search.plan);
        int value = lookAhead(next, search, plies - 1, alpha, beta);
        if (maximise) {
            best = std::max(best, value), alpha = std::max(alpha, value);
        } else {
            best = std::min(best, value), beta = std::min(beta, value);
        }
        if (alpha >= beta) break;
    }
    return best;
}

// The worth of the own worm's step `d`: steps of the other worm that come before it are taken
// knowing it, as the worst for the own worm.
int worthOfStep(const Sim& sim, Search& search, int d, int plies, int alpha) {
    if (nextMover(sim) == rival) {
        int worst = INT_MAX;
        int order[4], count = orderSteps(sim, sim.worms[rival], order);
        for (int i = 0; i < count && !search.cutShort; ++i) {
            Sim reply = sim;
            stepSim(reply, reply.worms[rival], directions[order[i]][0], directions[order[i]][1],
                    search.plan);
            worst = std::min(worst, worthOfStep(reply, search, d, plies - 1, alpha));
            if (worst <= alpha) break;
        }
        return worst;
    }
    Sim next = sim;
    stepSim(next, next.worms[own], directions[d][0], directions[d][1], search.plan);
    return lookAhead(next, search, plies - 1, alpha, INT_MAX);
}

struct Choice {
    int direction = -1, worth = INT_MIN;
    int depth = 1;               // steps of both worms looked ahead
    std::array<int, 4> worths{}; // of each own step, as far as weighed (INT_MIN: not)
};

// A step into what kills now is worse than one that the other worm may make a death.
bool deadlyNow(const Sim& sim, int d) {
    const SimWorm& me = sim.worms[own];
    int x = me.head % fieldSize + directions[d][0], y = me.head / fieldSize + directions[d][1];
    return !inField(x, y) || isDeadly(sim.cells[y * fieldSize + x]);
}

// The own worm's steps in `order`, each weighed `plies` deep into `worths`; the best of those
// weighed to the end. A step weighed after the best was found is only known to be no better
// when its worth is no more.
Choice bestStep(const Sim& sim, Search& search, int plies, const std::array<int, 4>& order,
                std::array<int, 4>& worths) {
    Choice best;
    for (int d : order) {
        if (reverses(sim.worms[own], d)) continue;
        int worth =
            deadlyNow(sim, d) ? 2 * ownDeath : worthOfStep(sim, search, d, plies, best.worth);
        if (search.cutShort) break;
        worths[d] = worth;
        if (worth > best.worth) best = {d, worth, plies};
    }
    return best;
}

// Straight on first, so that a tie keeps the worm's way: a worm that weaves fills both lanes of
// a corridor and cannot turn back in it.
std::array<int, 4> ownOrder(const SimWorm& me) {
    std::array<int, 4> order{0, 3, 1, 2};
    for (int i = 0; i < 4; ++i)
        if (directions[order[i]][0] == me.dx && directions[order[i]][1] == me.dy)
            std::rotate(order.begin(), order.begin() + i, order.begin() + i + 1);
    return order;
}

// Iterative deepening: one step further at a time, the best step of the look before weighed
// first, until the budget of positions runs out or the look is as deep as the level goes. A
// deeper look that is cut short still counts for the steps it weighed to the end: the first of
// them is the best of the look before, and any that beat it are better.
Choice deepening(const Sim& sim, const Plan& plan, int maxPlies, int budget, int& weighed) {
    Search search{plan};
    search.budget = 1 << 30; // the first look is always made
    std::array<int, 4> order = ownOrder(sim.worms[own]), worths{};
    worths.fill(INT_MIN);
    Choice best = bestStep(sim, search, 1, order, worths);
    search.budget = budget;
    for (int plies = 2; plies <= maxPlies && search.weighed < budget; ++plies) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return worths[a] > worths[b]; });
        int before = search.weighed;
        Choice further = bestStep(sim, search, plies, order, worths);
        if (further.direction >= 0) best = further;
        // A look that weighed as many positions as were left gains nothing from one more.
        if (search.cutShort || search.weighed == before) break;
    }
    weighed = search.weighed;
    best.worths = worths;
    return best;
}

// From when it saw the item appear, or last saw a sinking worm hold the hole; a tick short rather
// than long, as an item placed within a tick shows only in the next.
int estimatedTimeLeft(const Game& game, const ComputerMind& mind) {
    if (!game.item.present || mind.itemCell < 0) return never / 4;
    return std::max(1, mind.itemLife - 1 - int(game.ticks - mind.itemSeenAt));
}

const WatchedWorm& watchedOf(const ComputerMind& mind, const Worm& w) {
    return w.code == MagentaWorm ? mind.magenta : mind.cyan;
}

Sim simOf(const Game& game, const Worm& w, const ComputerMind& mind) {
    const Worm& other = &w == &game.magenta ? game.cyan : game.magenta;
    Sim sim;
    sim.cells = game.playfield.cells;
    sim.worms[own] = simWorm(w, watchedOf(mind, w), game.ticks, true);
    sim.worms[rival] = simWorm(other, watchedOf(mind, other), game.ticks, false);
    // A worm not seen to step waits for its player: a wall for now.
    if (!sim.worms[rival].dx && !sim.worms[rival].dy) sim.worms[rival].crawling = false;
    sim.worms[own].crawling = !w.dead && w.holeState == crawling;
    if (game.item.present && mind.itemCell >= 0) {
        sim.itemCell = mind.itemCell;
        sim.itemCloseKey =
            levelsOfPlay[mind.level].rotSense ? 2 * estimatedTimeLeft(game, mind) : never / 2;
        if (isHole(mind.itemCode)) sim.holeCell = mind.itemCell;
    }
    return sim;
}

// The hole ends its round with what it has: worth it once the other worm cannot pass that, as it
// is dead or gone already. A worm still eating may yet pass any lead, and has the playfield to
// itself to do it: the stronger levels wait for it to be out, the others go in with a lead; the
// gentlest goes in whenever it has anything.
bool holeWanted(const Sim& sim, const LevelOfPlay& level) {
    const SimWorm& me = sim.worms[own];
    const SimWorm& other = sim.worms[rival];
    if (level.firstHole) return me.result() > 0;
    if (level.outlasts && other.crawling) return false;
    if (!other.crawling) return me.result() > other.result();
    return me.result() >= other.result() + level.holeMargin && me.result() > 0;
}

std::uint32_t nextChance(ComputerMind& mind) {
    std::uint32_t x = mind.chance;
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    return mind.chance = x;
}

// Looked at once a tick, before the tick's keys: a head on a new cell stepped in the tick before;
// one that entered a food that makes poop has the poop to drop.
void watchWorm(const Game& game, const Worm& w, WatchedWorm& seen, const Playfield& before) {
    std::int16_t head = std::int16_t(w.headY * fieldSize + w.headX);
    if (seen.headCell >= 0 && head != seen.headCell && !w.dead) {
        seen.steppedAt = game.ticks - 1;
        const ItemKind* kind = itemKindOf(before.cells[head]);
        seen.poopDue =
            kind && kind->poopAfter ? kind->poopAfter : std::int16_t(std::max(0, seen.poopDue - 1));
    }
    seen.headCell = head;
}

bool safeAhead(const Playfield& playfield, const Worm& w) {
    return !killsOnEntry(playfield, w.headX + w.dx, w.headY + w.dy) &&
           !isHole(cellAt(playfield, w.headX + w.dx, w.headY + w.dy));
}

} // namespace

bool decidesThisTick(const Worm& w) {
    bool standing = w.dx == 0 && w.dy == 0;
    return !w.dead && w.holeState == crawling && (standing || w.stepCountdown == 1);
}

ComputerMind& mindOf(Game& game, const Worm& worm) {
    return &worm == &game.magenta ? game.magentaMind : game.cyanMind;
}

void watchRound(const Game& game, const Worm& w, ComputerMind& mind) {
    if (mind.watchedTick == game.ticks) return;
    if (mind.watchedTick < 0) {
        mind.level =
            std::int16_t(std::clamp(int(mind.level ? mind.level : game.settings.computerLevel),
                                    gentlestLevel, fullStrength));
        std::uint32_t seed = 2166136261u ^ std::uint32_t(w.code);
        for (std::int16_t code : game.playfield.cells)
            seed = (seed ^ std::uint16_t(code)) * 16777619u;
        seed ^= std::uint32_t(game.item.currentItemY * fieldSize + game.item.currentItemX) << 16;
        mind.chance = seed ? seed : 1;
        mind.ownPoints = w.points;
        mind.lastMealAt = game.ticks;
    }
    mind.watchedTick = game.ticks;
    if (w.points != mind.ownPoints) mind.ownPoints = w.points, mind.lastMealAt = game.ticks;
    watchWorm(game, game.magenta, mind.magenta, mind.seen);
    watchWorm(game, game.cyan, mind.cyan, mind.seen);
    mind.seen = game.playfield;
    const ItemState& item = game.item;
    int cell = item.present ? item.currentItemY * fieldSize + item.currentItemX : -1;
    std::int16_t code = cell >= 0 ? game.playfield.cells[cell] : std::int16_t(0);
    bool holeHeld = game.magenta.holeState == sinking || game.cyan.holeState == sinking;
    if (cell < 0) {
        mind.itemCell = -1;
    } else if (cell != mind.itemCell) { // a new item, with its whole time before it
        mind.itemCell = std::int16_t(cell), mind.itemCode = code;
        const ItemKind* kind = itemKindOf(code);
        mind.itemLife = kind ? kind->timer : itemKinds[0].timer;
        mind.itemSeenAt = mind.noticedFrom = game.ticks;
    }
    if (holeHeld) { // the hole waits for the worm in it, and then has a food's time
        mind.itemLife = itemKinds[0].timer;
        mind.itemSeenAt = game.ticks;
    }
}

Direction computerDirection(const Game& game, const Worm& w, ComputerMind& mind) {
    watchRound(game, w, mind);
    const LevelOfPlay& level = levelsOfPlay[mind.level];
    Sim sim = simOf(game, w, mind);
    Plan plan;
    plan.level = &level;
    plan.holeWanted = holeWanted(sim, level);
    int pace = sim.worms[own].pace();
    plan.itemNoticed = game.ticks >= mind.noticedFrom + long(level.reactionSteps) * pace;
    plan.hungry = game.ticks - mind.lastMealAt > 4000;
    SimWorm& other = sim.worms[rival];
    int apart = std::abs(sim.worms[own].head % fieldSize - other.head % fieldSize) +
                std::abs(sim.worms[own].head / fieldSize - other.head / fieldSize);
    // Far off, or hungry, it does not weigh the other worm's steps: two worms that keep each
    // other in check beside the food eat nothing.
    other.searched = apart <= level.nearHeads && !plan.hungry;
    int positions = 0;
    Choice best = deepening(sim, plan, level.lookAhead, level.positions, positions);
    if (best.worth < ownDeath / 2 && !plan.holeWanted) { // every way a death: better the hole
        plan.holeWanted = true;
        int more = 0;
        best = deepening(sim, plan, 1, 0, more);
        positions += more;
    }
    mind.searchDepth = std::int16_t(best.depth), mind.searchPositions = positions;
    int d = best.direction;
    if (d < 0) return {};
    Direction chosen{std::int16_t(directions[d][0]), std::int16_t(directions[d][1])};
    bool straight = chosen.dx == w.dx && chosen.dy == w.dy;
    if (straight) return {};
    // A turn one step late, now and then, where going on is no death nor trap that it sees.
    int on = -1;
    for (int i = 0; i < 4; ++i)
        if (directions[i][0] == w.dx && directions[i][1] == w.dy) on = i;
    bool harmless = on >= 0 && best.worths[on] >= best.worth - slipHarm;
    if (harmless && int(nextChance(mind) % 100) < level.slipPercent && safeAhead(game.playfield, w))
        return {};
    return chosen;
}
