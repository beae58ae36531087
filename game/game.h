// The state of vorpelix, one record made fresh at every start, and the operations on it.
#pragma once

#include "legend.h"
#include "levelFile.h"
#include "lockstep.h"
#include "platform.h"
#include "rules.h"
#include "sounds.h"
#include "tileBank.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Which way a worm's head looks; a step up or down keeps it.
enum Facing : std::int16_t { facingLeft = 1, facingRight = 2 };
enum HoleState : std::int16_t { crawling = 0, sinking = 1, throughHole = 2 };

struct Playfield {
    std::array<std::int16_t, fieldSize * fieldSize> cells{}; // all Empty
};

struct Worm {
    std::int16_t code = MagentaWorm; // MagentaWorm or CyanWorm: which of the twins this is
    std::int16_t headX = 0, headY = 0;
    std::int16_t dx = 0, dy = 0;
    Facing facing = facingRight;
    std::array<std::int16_t, trailLength + 1> trailX{}, trailY{}; // entries 1..500
    std::int16_t writeIndex = 2;
    std::int16_t points = startPoints;
    std::int16_t eatenCount = 0;
    bool maxPace = false;
    std::int16_t stepCountdown = 1;
    std::int16_t poopCountdown = 0;
    bool turned = false;
    std::string pendingKey;
    bool dead = false;
    HoleState holeState = crawling;
};

struct ItemState {
    std::int16_t currentItemX = 0, currentItemY = 0;
    std::int16_t itemTimer = 0;
    std::int16_t itemsPlaced = 0;
    bool present = false; // false only while the playfield has had no free cell for an item
};

// The computer's levels of play, /V:1 to /V:5; it plays at full strength without /V.
constexpr int gentlestLevel = 1, fullStrength = 5;

struct Settings {
    std::string commandText;
    bool soundEnabled = true;
    std::int16_t speedPercent = 100;
    // Worms the computer steers (/T:1 magenta, /T:2 cyan, /T:12 both)
    bool computerMagenta = false, computerCyan = false;
    std::int16_t computerLevel = fullStrength; // its level of play
    // Network play: /Y waits for the other machine and steers the magenta worm, /Y:address[:port]
    // joins it and steers the cyan one.
    NetSide networkSide = NetSide::host;
    bool network = false;
    std::string peerAddress;
    int port = defaultNetworkPort;
};

// The round as two machines play it together.
struct NetPlay {
    Lockstep lockstep;
    std::deque<NetMessage> inbox; // messages that wait for the part of the game that takes them:
                                  // at most one of each kind
    bool linked = false;          // the two machines have met: from here on silence counts
    bool greeted = false;         // both said hello
    std::deque<std::string> heldKeys; // read while a tick waited for the other's keys, in order
    std::array<bool, 2> otherTableTakes{}; // magenta, cyan: the other machine's table takes them
    double roundTripSeconds = 0;    // measured by the host before the round: the longest of ...
    std::vector<double> roundTrips; // ... these, the answers to its pings so far
    double pingsSince = -1;         // timerSeconds() when the pings began, while they go on
    float plainWaitCount = 0;       // the pace's wait as calibrated, while catching up shortens it
    bool ticking = false;           // within a tick: waiting for the other's keys, or the pace
    double lastHeardAt = 0;         // timerSeconds() of the last message from the other machine
};

// What the computer has seen of a worm: where its head was, when it last stepped, and the poop
// still due from the foods it was seen to eat, counted as the worm counts it in its steps.
struct WatchedWorm {
    std::int16_t headCell = -1; // -1 until first seen
    long steppedAt = -1;        // the tick in which it was seen to step, -1 while it has not
    std::int16_t poopDue = 0;
};

// What the computer remembers of the round for the worm it steers: only what it has seen, and its
// own plans. It starts afresh with every round.
struct ComputerMind {
    std::int16_t level = 0; // 1 to 5; 0 until it first looks, then the settings' level
    long watchedTick = -1;  // the tick it last looked in
    std::int16_t itemCell = -1, itemCode = 0; // the current item as it last saw it
    std::int16_t itemLife = 1000;             // the ticks an item has from when it is seen new
    long itemSeenAt = 0;  // when it saw that item appear, or last saw a sinking worm hold it
    long noticedFrom = 0; // when it saw that item appear
    std::int16_t ownPoints = 0;
    long lastMealAt = 0;      // when its worm last ate
    std::uint32_t chance = 0; // its own random numbers, seeded from what the round showed first
    WatchedWorm magenta, cyan;
    Playfield seen; // the playfield as it last saw it
    // Its last decision's search: how many steps of both worms deep, how many positions weighed
    std::int16_t searchDepth = 0;
    int searchPositions = 0;
};

// What tells the two worms apart: all that the code picks by which worm it is.
struct WormTraits {
    CellCode code;
    CellPosition start;
    Facing startFacing;
    Tile body, headLeft, headRight;
    int colour, darkColour; // its texts and stripes, the stripes' frame
    PanelPlace panel;
    int resultTop, totalRow;  // at the round end: its result box and the text row of its total
    int promptRow;            // where it is asked for its name for the high-score table
    std::int16_t tableEntry;  // how the high-score table marks its entries
    bool Settings::*computer; // whether the computer steers it
    PlayerKeys keys;          // its steering keys, as pollKey() returns them
};
const std::array<WormTraits, 2>& bothWorms(); // magenta first
const WormTraits& traitsOf(const Worm& w);
// The box in the worm's colour, framed on the right and at the bottom in its dark colour.
void drawColourBox(const WormTraits& traits, const PixelBox& box);

struct Game {
    Settings settings;
    std::vector<std::string> levelNames;
    std::set<std::string> refusedLevels; // names refused in this start, exactly as listed
    int levelIndex = 0;
    LevelFile level;
    TileBank bank;
    Playfield playfield;
    Worm magenta, cyan;
    ComputerMind magentaMind, cyanMind;
    ItemState item;
    SoundEffect pendingSound = noSound;
    float waitCount = 0;
    long ticks = 0;    // ticks played in this round
    bool quit = false; // ESC: the program ends, with running scores of 0 and 0
    NetPlay net;
};

// How the program ends: runGame returns when ESC was pressed (game.quit, after the running
// scores were set to 0 and 0) or when the command line made no sense (the help text was shown):
// status 0. A failure ends it with status 1 and one line that says why: failProgram, or a plain
// file operation that fails (FileFailure), which main() reports. A file the game can do without
// (a refused level) is an answer it takes and goes on. Closing the window ends it at once with
// status 0 from inside the platform call that waits or reads a key; no game code runs after it.

// What the round end leads to.
enum class AfterRound { NextLevel, End };

// Start-up and command line. Both return false when the command line made no sense and the
// help text was shown instead: the program then ends.
bool startUp(Game& game);
bool readCommandLine(Game& game);
void showHelp();
void prepareScreen();

// Pacing
std::int64_t countingLoop(float limit); // returns the passes it made: floor(limit), or 0 below 1
void calibrateSpeed(Game& game);
void paceWait(const Game& game);

// Level sequence and round
void chooseLevel(Game& game); // scan, choose, load and check until a level is accepted
// Everything from the chosen level to the first tick: the hidden screen, the tile bank, the
// title picture when both running scores are 0, frame, playfield, calibration, and the worms
// with the first item in view.
// Reads both score files and tries that they can be written, ending the game as the round end
// would if not.
void checkScoreFiles();
void prepareRound(Game& game);
void drawFrame();
// The keys a tick steers with, gathered before it runs: for each of its four passes a key for
// each worm as pollKey() returns them ("" for none). From one keyboard both worms see the one key
// of the pass; over the network each machine's keys steer its own worm.
struct TickInput {
    std::array<std::string, keyReadsPerTick> cyan, magenta;
    bool oneKeyboard = true; // `cyan` holds each pass's key, which both worms see
    bool escape = false;     // ESC: the game ends before either worm moves in the tick
};
// The round's loop: each tick's keys of both worms are gathered (this machine's keyboard, and
// over the network the other machine's keys), then the tick runs on them.
TickInput gatherTickInput(Game& game); // game.quit when the other machine ended the game
// One tick, a function of the round's state and the keys of both worms (the computer steers its
// worms from the state as the tick finds it, before the players' keys).
void runTick(Game& game, const TickInput& input);
void playTick(Game& game);        // gathers the keys, then runs the tick
bool roundOver(const Game& game); // both worms dead or through the hole
void playRound(Game& game);       // ticks until the round is over or ESC was pressed
void quitGame(Game& game);        // running scores 0 and 0, and the program ends
void showTitle(Game& game);
void drawTitlePicture(const Game& game); // the picture without the key wait and the curtain

// Playfield
std::int16_t cellAt(const Playfield& playfield, int x, int y);
void setCell(Playfield& playfield, int x, int y, std::int16_t code);
void drawCell(const Game& game, int x, int y, Tile tile);
void parseLevel(Game& game, const std::array<std::string, fieldSize>& rows);

// Worms
void startWorms(Game& game);
void tickWorm(Game& game, Worm& worm);
void stepWorm(Game& game, Worm& worm);
void killWorm(Game& game, Worm& worm);
TickInput readTickKeys();                            // this machine's keyboard: up to four keys
void steerWorms(Game& game, const TickInput& input); // the computer, then the players' keys
void beginSteering(const Game& game); // for the length of a round: key places and gamepads steer
void endSteering();

// Computer players
bool steeredByComputer(const Game& game, const Worm& worm);
bool demoMode(const Game& game); // the computer steers both worms and goes on by itself
// A key, as waitKeys(1) gives it; in the demonstration ENTER after a pause when none comes.
std::string waitKeyOrDemoPause(Game& game);

// Network play, where each machine steers its own worm and the other machine's keys steer the
// other one. The link stays between starts of the game; a fault of the other machine ends the
// program with the reason.
bool networkPlay(const Game& game);
bool readNetworkPlay(Settings& settings); // the /Y forms; false when one makes no sense
// On the first start: waits for the other machine, or joins it; false when the player gave up.
bool connectPeer(Game& game);
// The host sends what the round is played with (level, seed, speed, running scores), the joining
// machine takes it; both start the round in lockstep.
void shareRound(Game& game);
// One tick's keys: this machine's read and sent, the other's waited for.
TickInput exchangeTickKeys(Game& game);
// The tick's pace wait, in pieces with looks at the link between them.
void paceWaitWatchingPeer(Game& game);
// Both machines end the round in the same state, and tell each other which worms their own
// high-score tables take, so that a player is asked for a name when either table takes it.
void checkRoundEnd(Game& game);
std::uint64_t roundStateHash(const Game& game);
// A key for this machine, while the other's messages are taken in.
std::string waitKeyWatchingPeer(Game& game);
// The name for a worm's entry in the table: typed here for this machine's worm, sent by the
// other machine for its worm; none when the game ended meanwhile (ESC here or there).
std::optional<std::string> nameForTable(Game& game, const Worm& worm);
AfterRound answerRoundEndOverNetwork(Game& game); // ENTER on both, or ESC on either
void leaveNetwork(Game& game);

// Items
void placeItem(Game& game);
void tickItem(Game& game);
void dropRandomPoop(Game& game);

// The running scores in vorpelix.scr, magenta first
void readRunningScores(int& magenta, int& cyan);
void writeRunningScores(int magenta, int cyan);

// Round end and high scores; ESC there quits the game.
AfterRound endRound(Game& game);
