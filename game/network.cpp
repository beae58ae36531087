// Network play: the two machines' session over the link, from joining to the last round end.
// The round itself runs as ever; this only brings the other worm's keys and compares states.
#include "game.h"
#include "highScores.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double pumpSeconds = 0.02; // the longest wait for the link between looks at the keys
constexpr int roundTripAnswers = 16; // the host's pings before a round
constexpr double pingEverySeconds = 0.01;
// The other machine is gone when no message has come from it for this long while the two are
// linked, on this machine's clock, whatever the transport thinks; so the link says something at
// least every second, whatever this machine does meanwhile.
constexpr double silenceSeconds = 5;
constexpr double aliveEverySeconds = 1;
// What the other machine sends of itself, without its player (its hello, the answers to pings,
// the round, its keys once it plays, its check at the round's end), comes within this long.
constexpr double goOnSeconds = 10;
constexpr std::size_t heldKeysLimit = 32; // as a keyboard's buffer holds

bool isHost(const Game& game) {
    return game.settings.networkSide == NetSide::host;
}

NetSide otherSide(NetSide side) {
    return side == NetSide::host ? NetSide::guest : NetSide::host;
}

void send(const NetMessage& message) {
    linkSend(encodeMessage(message));
}

// The clock is the time of day: a span across midnight comes out right too.
double secondsSince(double then) {
    double span = timerSeconds() - then;
    return span < 0 ? span + 24 * 3600 : span;
}

// Silence counts from the moment the two machines are linked, not from when this one began to
// wait for the other: a host may wait as long as its player likes.
void noteLinked(NetPlay& net) {
    if (net.linked || linkState() != LinkState::connected) return;
    net.linked = true;
    net.lastHeardAt = timerSeconds();
    NetMessage alive;
    alive.kind = NetKind::alive;
    linkKeepAlive(encodeMessage(alive), aliveEverySeconds);
}

void sendBye(ByeReason reason, long tick = 0) {
    NetMessage bye;
    bye.kind = NetKind::bye;
    bye.reason = reason;
    bye.number = std::uint32_t(std::max(tick, 0L));
    send(bye);
}

[[noreturn]] void refuse(const std::string& why) {
    sendBye(ByeReason::refused);
    linkClose();
    failProgram(say(Text::netRefused, {why}));
}

// What the protocol expects of the other machine did not come in time, though it may say it is
// there: a stranger, or a program that hangs.
[[noreturn]] void stalled(const std::string& what) {
    sendBye(ByeReason::refused);
    linkClose();
    failProgram(say(Text::netStalled, {what, std::to_string(int(goOnSeconds))}));
}

[[noreturn]] void disagree(long tick) {
    sendBye(ByeReason::disagreement, tick);
    linkClose();
    failProgram(say(Text::netDiffer, {std::to_string(tick)}));
}

// ESC on this machine: the other hears of it, and the game ends here.
void endByEscape(Game& game, long tick = 0) {
    sendBye(ByeReason::escape, tick);
    linkClose();
    quitGame(game);
}

// The other machine ended the game: by ESC as ESC here would (game.quit, the program returns),
// else as a fault.
void endedByPeer(Game& game, const NetMessage& bye) {
    linkClose();
    if (bye.reason == ByeReason::disagreement)
        failProgram(say(Text::netDiffer, {std::to_string(bye.number)}));
    if (bye.reason == ByeReason::refused) failProgram(say(Text::netRefusedByOther));
    printWarning(say(Text::netOtherPressedEscape));
    quitGame(game);
}

// Pings and their answers go the unreliable way, so that a loss costs a sample rather than
// adding a resend to it. A ping carries the host's clock in milliseconds: an answer that comes
// after its measure, or to a ping of another round, is not taken.
std::uint32_t pingStamp() {
    return std::uint32_t(std::llround(timerSeconds() * 1000));
}

void takePong(NetPlay& net, const NetMessage& pong) {
    if (net.pingsSince < 0 || net.roundTrips.size() >= std::size_t(roundTripAnswers)) return;
    double trip = secondsSince(pong.number / 1000.0);
    if (trip <= secondsSince(net.pingsSince)) net.roundTrips.push_back(trip);
}

[[noreturn]] void outOfPlace(const NetMessage& message) {
    refuse(say(Text::netOutOfPlace, {std::to_string(int(message.kind))}));
}

// A message that waits for the part of the game that takes it. Only what may come before this
// machine is there waits, one of each kind: anything else is out of place, so that a stranger's
// flood is refused rather than kept.
void keepForLater(Game& game, const NetMessage& message) {
    NetPlay& net = game.net;
    bool helloDue = message.kind == NetKind::hello && !net.greeted;
    bool roundDue = message.kind == NetKind::round && !isHost(game);
    bool roundEnd = message.kind == NetKind::entries || message.kind == NetKind::name ||
                    message.kind == NetKind::ready;
    // While ticks run, only keys and checks may come, and with the other's last check what its
    // table takes: the rest comes after the round.
    if ((net.ticking && message.kind != NetKind::entries) || !(helloDue || roundDue || roundEnd))
        outOfPlace(message);
    for (const NetMessage& waiting : net.inbox)
        if (waiting.kind == message.kind) outOfPlace(message);
    net.inbox.push_back(message);
}

// One message from the other machine: keys and checks go to the lockstep, a ping is answered, a
// goodbye ends the game; the rest waits in the inbox.
void take(Game& game, const std::string& bytes) {
    NetMessage message;
    if (std::string why = decodeMessage(bytes, message); !why.empty()) refuse(why);
    switch (message.kind) {
    case NetKind::keys:
    case NetKind::check:
    case NetKind::recent:
        if (std::string why = takePeerMessage(game.net.lockstep, message, timerSeconds());
            !why.empty())
            refuse(why);
        if (game.net.lockstep.disagreedAt >= 0) disagree(game.net.lockstep.disagreedAt);
        return;
    case NetKind::ping:
        message.kind = NetKind::pong;
        return linkSendUnreliable(encodeMessage(message));
    case NetKind::pong:
        return takePong(game.net, message);
    case NetKind::alive:
        return;
    case NetKind::bye:
        return endedByPeer(game, message);
    default:
        keepForLater(game, message);
    }
}

// Takes in what the link brings within `seconds`, and then all that has come besides; stops at
// the other machine's ESC (game.quit).
void pump(Game& game, double seconds) {
    constexpr int messagesAtOnce = 64;
    NetPlay& net = game.net;
    noteLinked(net);
    std::string bytes;
    int taken = 0;
    while (!game.quit && taken < messagesAtOnce && linkReceive(taken == 0 ? seconds : 0, bytes)) {
        net.lastHeardAt = timerSeconds();
        take(game, bytes);
        ++taken;
    }
    if (taken > 0 || game.quit) return;
    noteLinked(net);
    // What came before the end is taken first: the goodbye or answer it may hold counts.
    if (linkState() == LinkState::gone) failProgram(say(Text::netOtherGone, {linkGoneReason()}));
    if (net.linked && linkState() == LinkState::connected &&
        secondsSince(net.lastHeardAt) >= silenceSeconds)
        failProgram(say(Text::netOtherGone, {say(Text::netSilent)}));
}

// The next message of the inbox, which must be of `kind`; waits for it, ESC giving up (then
// none, as when the other machine ended the game meanwhile). What the other machine sends of
// itself (`what` it is) must come in time; what waits for its player may take as long as it
// likes. Keys typed meanwhile were shown nowhere, so they go nowhere: they are dropped.
std::optional<NetMessage> awaitMessage(Game& game, NetKind kind, const std::string& what,
                                       bool ofItself) {
    double since = timerSeconds();
    while (game.net.inbox.empty()) {
        if (pollKey() == keyEscape) {
            endByEscape(game);
            return {};
        }
        if (ofItself && secondsSince(since) >= goOnSeconds) stalled(what);
        pump(game, pumpSeconds);
        if (game.quit) return {};
    }
    for (std::string key = pollKey(); !key.empty(); key = pollKey()) // typed while it waited
        if (key == keyEscape) {
            endByEscape(game);
            return {};
        }
    NetMessage message = game.net.inbox.front();
    game.net.inbox.pop_front();
    if (message.kind != kind) outOfPlace(message);
    return message;
}

double tickSeconds(const Game& game) {
    return 0.009 / (game.settings.speedPercent / 100.0);
}

// The longest of a few round trips: the input delay must cover the slow messages too. False when
// the game ended meanwhile.
bool measureRoundTrip(Game& game) {
    NetPlay& net = game.net;
    net.roundTrips.clear();
    net.pingsSince = timerSeconds();
    double lastPing = -1;
    while (net.roundTrips.size() < std::size_t(roundTripAnswers)) {
        if (pollKey() == keyEscape) endByEscape(game);
        if (game.quit) return false;
        if (secondsSince(net.pingsSince) >= goOnSeconds) stalled(say(Text::netNoPingAnswers));
        if (lastPing < 0 || secondsSince(lastPing) >= pingEverySeconds) {
            lastPing = timerSeconds();
            NetMessage ping;
            ping.kind = NetKind::ping;
            ping.number = pingStamp();
            linkSendUnreliable(encodeMessage(ping));
        }
        pump(game, pingEverySeconds);
    }
    net.pingsSince = -1;
    net.roundTripSeconds = *std::max_element(net.roundTrips.begin(), net.roundTrips.end());
    return true;
}

void startRound(Game& game, double seed, int inputDelay) {
    seedRandom(seed);
    for (const NetMessage& first : startLockstep(game.net.lockstep, inputDelay, roundTagOf(seed)))
        send(first);
    std::string trip =
        isHost(game) ? say(Text::netRoundTrip,
                           {std::to_string(int(std::lround(game.net.roundTripSeconds * 1000)))})
                     : "";
    printWarning(
        say(Text::netRoundLine, {game.level.levelTitle, std::to_string(inputDelay), trip}));
}

void sendRound(Game& game) {
    const std::string& name = game.levelNames[game.levelIndex - 1];
    NetMessage round;
    round.kind = NetKind::round;
    round.levelBytes = readFileBytes(name);
    if (round.levelBytes.size() > sentLevelLimit) failProgram(say(Text::netLevelTooLarge, {name}));
    // Both machines play what these bytes read as, even if the file changed since its choice.
    failOnProblem(tryReadLevelBytes(name, round.levelBytes, game.level));
    if (std::string problem = levelRowsProblem(game.level); !problem.empty())
        failProgram(say(Text::levelRefused, {name, problem}));
    if (!measureRoundTrip(game)) return;
    int magenta = 0, cyan = 0;
    readRunningScores(magenta, cyan);
    round.seed = timerSeconds();
    round.speedPercent = game.settings.speedPercent;
    round.inputDelay = std::int16_t(inputDelayFor(game.net.roundTripSeconds, tickSeconds(game)));
    round.magentaScore = std::int16_t(magenta);
    round.cyanScore = std::int16_t(cyan);
    send(round);
    // The other machine begins when the round comes, some half a round trip on: so does this one.
    std::vector<double> trips = game.net.roundTrips;
    std::nth_element(trips.begin(), trips.begin() + long(trips.size() / 2), trips.end());
    double oneWay = trips[trips.size() / 2] / 2;
    for (double sent = timerSeconds(); secondsSince(sent) < oneWay && !game.quit;)
        pump(game, std::min(pumpSeconds, oneWay));
    if (!game.quit) startRound(game, round.seed, round.inputDelay);
}

void takeRound(Game& game) {
    std::optional<NetMessage> round =
        awaitMessage(game, NetKind::round, say(Text::netNoRound), true);
    if (!round) return;
    FileProblem unread = tryReadLevelBytes(say(Text::netOtherLevel), round->levelBytes, game.level);
    if (unread.any()) refuse(say(Text::netLevel, {unread.reason}));
    if (std::string problem = levelRowsProblem(game.level); !problem.empty())
        refuse(say(Text::netLevel, {problem}));
    game.settings.speedPercent = round->speedPercent;
    int magenta = 0, cyan = 0;
    readRunningScores(magenta, cyan);
    // Both files of running scores go on from the host's, so that both round ends agree.
    if (magenta != round->magentaScore || cyan != round->cyanScore)
        writeRunningScores(round->magentaScore, round->cyanScore);
    startRound(game, round->seed, round->inputDelay);
}

NetDirection directionOfKey(const std::string& key) {
    std::string k = lowerCase(key);
    if (key == keyUp || k == "w") return NetDirection::up;
    if (key == keyLeft || k == "a") return NetDirection::left;
    if (key == keyRight || k == "d") return NetDirection::right;
    if (key == keyDown || k == "z") return NetDirection::down;
    return NetDirection::none;
}

// The pace's wait of this tick, shortened while this machine makes good a lag behind the other.
void keepInStep(Game& game, long tick) {
    NetPlay& net = game.net;
    if (net.plainWaitCount == 0) net.plainWaitCount = game.waitCount;
    double tickLength = tickSeconds(game);
    double shorter = catchUpSeconds(net.lockstep, tick, tickLength);
    game.waitCount = net.plainWaitCount * float(1 - shorter / tickLength);
}

template <typename Hash> void mix(Hash& hash, std::int64_t value) {
    for (int i = 0; i < 8; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
}

void mixWorm(std::uint64_t& h, const Worm& w) {
    for (std::int64_t v :
         {std::int64_t(w.code), std::int64_t(w.headX), std::int64_t(w.headY), std::int64_t(w.dx),
          std::int64_t(w.dy), std::int64_t(w.facing), std::int64_t(w.writeIndex),
          std::int64_t(w.points), std::int64_t(w.eatenCount), std::int64_t(w.maxPace),
          std::int64_t(w.stepCountdown), std::int64_t(w.poopCountdown), std::int64_t(w.turned),
          std::int64_t(w.dead), std::int64_t(w.holeState)})
        mix(h, v);
    for (int i = 0; i <= trailLength; ++i) mix(h, w.trailX[i] * 65536 + w.trailY[i]);
    for (char c : w.pendingKey) mix(h, c);
}
} // namespace

bool networkPlay(const Game& game) {
    return game.settings.network;
}

std::uint64_t roundStateHash(const Game& game) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::int16_t cell : game.playfield.cells) mix(h, cell);
    mixWorm(h, game.magenta);
    mixWorm(h, game.cyan);
    const ItemState& item = game.item;
    for (std::int64_t v : {std::int64_t(item.currentItemX), std::int64_t(item.currentItemY),
                           std::int64_t(item.itemTimer), std::int64_t(item.itemsPlaced),
                           std::int64_t(item.present), std::int64_t(game.ticks)})
        mix(h, v);
    return h;
}

bool connectPeer(Game& game) {
    if (!networkPlay(game)) return true;
    if (linkState() == LinkState::connected) { // from the first start on
        game.net.greeted = true;
        noteLinked(game.net);
        return true;
    }
    const Settings& s = game.settings;
    std::string why;
    std::string port = std::to_string(s.port);
    auto cannot = [&](const std::string& why) {
        failProgram(isHost(game) ? say(Text::netCannotWait, {port, why})
                                 : say(Text::netCannotJoin, {s.peerAddress, why}));
    };
    if (isHost(game) ? !linkHost(s.port, why) : !linkJoin(s.peerAddress, s.port, why)) cannot(why);
    printWarning(isHost(game) ? say(Text::netWaiting, {port})
                              : say(Text::netJoining, {s.peerAddress, port}));
    prepareScreen(); // the window, which takes the ESC
    double joinedAt = timerSeconds();
    while (linkState() == LinkState::waiting) {
        if (pollKey() == keyEscape) {
            linkClose();
            printWarning(say(Text::netGaveUp));
            return false;
        }
        // The host waits as long as its player likes; a machine that is there answers at once.
        if (!isHost(game) && secondsSince(joinedAt) >= silenceSeconds) {
            linkClose();
            failProgram(say(Text::netCannotJoin, {s.peerAddress, say(Text::netNobodyAnswered)}));
        }
        pump(game, pumpSeconds);
    }
    if (linkState() == LinkState::gone) cannot(linkGoneReason());
    noteLinked(game.net);
    printWarning(say(Text::netPlayingWith, {linkPeerName()}));
    NetMessage hello;
    hello.side = s.networkSide;
    send(hello);
    std::optional<NetMessage> theirs =
        awaitMessage(game, NetKind::hello, say(Text::netNoHello), true);
    if (!theirs) return false;
    game.net.greeted = true;
    if (theirs->version != networkProtocolVersion)
        refuse(say(Text::netProtocolVersion,
                   {std::to_string(theirs->version), std::to_string(networkProtocolVersion)}));
    if (theirs->side != otherSide(s.networkSide)) refuse(say(Text::netSameSide));
    return true;
}

void shareRound(Game& game) {
    if (!networkPlay(game)) return;
    if (isHost(game))
        sendRound(game);
    else
        takeRound(game);
}

namespace {
// A key of this machine's player for the tick: first those read while a tick waited.
std::string nextTickKey(NetPlay& net) {
    if (net.heldKeys.empty()) return pollKey();
    std::string key = std::move(net.heldKeys.front());
    net.heldKeys.pop_front();
    return key;
}

// Waits for the other machine's keys for `tick`, in the player's hands: ESC ends the game, other
// keys are kept for the next ticks. False when the game ended.
bool awaitPeerKeys(Game& game, long tick) {
    Lockstep& lockstep = game.net.lockstep;
    double began = timerSeconds();
    while (!peerKeysArrived(lockstep, tick)) {
        // Its first ticks wait for its player at its title picture; once it plays, keys come.
        bool playing = lockstep.peer.size() > std::size_t(lockstep.inputDelay);
        if (playing && secondsSince(began) >= goOnSeconds)
            stalled(say(Text::netNoKeys, {std::to_string(tick)}));
        if (std::string key = pollKey(); key == keyEscape) {
            endByEscape(game, tick);
            return false;
        } else if (!key.empty() && game.net.heldKeys.size() < heldKeysLimit) {
            game.net.heldKeys.push_back(key);
        }
        pump(game, pumpSeconds);
        if (game.quit) return false;
    }
    return true;
}
} // namespace

namespace {
std::string keyOf(NetDirection d, const PlayerKeys& keys) {
    switch (d) {
    case NetDirection::up:
        return keys.up;
    case NetDirection::left:
        return keys.left;
    case NetDirection::right:
        return keys.right;
    case NetDirection::down:
        return keys.down;
    default:
        return "";
    }
}
} // namespace

TickInput exchangeTickKeys(Game& game) {
    Lockstep& lockstep = game.net.lockstep;
    long tick = game.ticks;
    TickInput input;
    TickKeys mine{};
    for (NetDirection& read : mine) {
        std::string key = nextTickKey(game.net);
        if (key == keyEscape) { // the keys behind it stay unread
            sendBye(ByeReason::escape, tick);
            linkClose();
            input.escape = true;
            return input;
        }
        read = directionOfKey(key);
    }
    send(stampOwnKeys(lockstep, mine));
    linkSendUnreliable(encodeMessage(recentOwnKeys(lockstep)));
    if (tick % checkEveryTicks == 0) send(checkState(lockstep, tick, roundStateHash(game)));
    if (lockstep.disagreedAt >= 0) disagree(lockstep.disagreedAt);
    game.net.ticking = true;
    pump(game, 0); // every tick: the link's acknowledgements go on even when nothing is missing
    double began = timerSeconds();
    bool both = !game.quit && awaitPeerKeys(game, tick);
    game.net.ticking = false;
    if (!both) return input;
    noteTickBegan(lockstep, tick, began);
    keepInStep(game, tick);
    const TickKeys& own = lockstep.own[std::size_t(tick)];
    const TickKeys& peer = peerKeys(lockstep, tick);
    const TickKeys& magenta = isHost(game) ? own : peer;
    const TickKeys& cyan = isHost(game) ? peer : own;
    input.oneKeyboard = false;
    for (int pass = 0; pass < keyReadsPerTick; ++pass) {
        input.magenta[std::size_t(pass)] =
            keyOf(magenta[std::size_t(pass)], traitsOf(game.magenta).keys);
        input.cyan[std::size_t(pass)] = keyOf(cyan[std::size_t(pass)], traitsOf(game.cyan).keys);
    }
    return input;
}

// The other machine's keys are taken within a millisecond of their coming, not only as the next
// tick begins: how early they came tells which machine is behind. The pieces add up to the
// calibrated wait; what the looks take is taken off the rest.
void paceWaitWatchingPeer(Game& game) {
    constexpr double passSeconds = countingPassNanoseconds / 1e9;
    constexpr double piecePasses = 5000;
    const double passes = std::floor(std::max(double(game.waitCount), 0.0));
    const double start = timerSeconds();
    game.net.ticking = true;
    // A host whose clock does not move while it counts (the headless twin) waits piece by piece.
    for (double counted = 0; counted < passes && !game.quit; counted += piecePasses) {
        double left = std::min(passes - counted, passes - secondsSince(start) / passSeconds);
        if (left < 1) break;
        countingLoop(float(std::min(left, piecePasses)));
        pump(game, 0);
    }
    game.net.ticking = false;
}

namespace {
// Which worms this machine's table takes, as its round end will offer them the table.
std::uint8_t ownTableTakes(const Game& game) {
    int magenta = 0, cyan = 0;
    readRunningScores(magenta, cyan);
    HighScoreTable table;
    tryLoadHighScores(table); // one that cannot be read ends the round end, as ever
    std::array<bool, 2> takes =
        tableTakes(game, table, addScores(magenta, roundScore(game.magenta)),
                   addScores(cyan, roundScore(game.cyan)));
    return std::uint8_t((takes[0] ? 1 : 0) | (takes[1] ? 2 : 0));
}
} // namespace

void checkRoundEnd(Game& game) {
    if (!networkPlay(game) || game.quit) return;
    if (game.net.plainWaitCount > 0) game.waitCount = game.net.plainWaitCount; // the wipe's pace
    Lockstep& lockstep = game.net.lockstep;
    send(checkState(lockstep, game.ticks, roundStateHash(game)));
    NetMessage entries;
    entries.kind = NetKind::entries;
    entries.takes = ownTableTakes(game);
    send(entries);
    for (double since = timerSeconds(); !peerCheckArrived(lockstep, game.ticks);) {
        if (secondsSince(since) >= goOnSeconds) stalled(say(Text::netNoRoundEndCheck));
        pump(game, pumpSeconds);
        if (game.quit) return;
    }
    if (lockstep.disagreedAt >= 0) disagree(lockstep.disagreedAt);
    std::optional<NetMessage> theirs =
        awaitMessage(game, NetKind::entries, say(Text::netNoTable), true);
    if (theirs) game.net.otherTableTakes = {(theirs->takes & 1) != 0, (theirs->takes & 2) != 0};
}

std::string waitKeyWatchingPeer(Game& game) {
    for (;;) {
        std::string key = pollKey();
        if (!key.empty()) return key;
        pump(game, pumpSeconds);
        if (game.quit) return "";
    }
}

std::optional<std::string> nameForTable(Game& game, const Worm& worm) {
    if (!networkPlay(game)) return readKeyboardLine();
    NetSide side = worm.code == MagentaWorm ? NetSide::host : NetSide::guest;
    if (side != game.settings.networkSide) {
        std::optional<NetMessage> name = awaitMessage(game, NetKind::name, "", false);
        if (!name) return {};
        if (name->side != side) refuse(say(Text::netWrongWorm));
        printText(name->name);
        newLine();
        return name->name;
    }
    std::string line;
    for (;;) {
        std::string key = waitKeyWatchingPeer(game);
        if (game.quit) return {};
        if (typeIntoLine(line, key)) break;
    }
    NetMessage name;
    name.kind = NetKind::name;
    name.side = side;
    name.name = line.substr(0, sentNameLimit);
    send(name);
    return line;
}

AfterRound answerRoundEndOverNetwork(Game& game) {
    for (;;) {
        std::string key = waitKeyWatchingPeer(game);
        if (game.quit) return AfterRound::End;
        if (key == keyEscape) {
            endByEscape(game);
            return AfterRound::End;
        }
        if (key != keyEnter) continue;
        NetMessage ready;
        ready.kind = NetKind::ready;
        send(ready);
        // ESC goes on ending the game while the other player has not answered yet.
        return awaitMessage(game, NetKind::ready, "", false) ? AfterRound::NextLevel
                                                             : AfterRound::End;
    }
}

void leaveNetwork(Game& game) {
    if (networkPlay(game)) linkClose();
}
