// Network play: the /Y option, the messages' reader, and two machines in this process playing
// golden replays' keys over an in-memory link with delay and loss, faults included.
#include "command_line_read.h"
#include "game_support.h"
#include "highScores.h"
#include "replay.h"
#include "vorpelix.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// One command line and what it should set. When help is true the line is refused, and the loop
// checks neither side, address nor port.
struct NetworkOptionCase {
    std::vector<std::string> arguments;
    bool help;
    NetSide side;
    std::string address;
    int port;
};

TEST(CommandLine, TheNetworkOption) {
    // Without a port the default 24024 holds. An IPv6 address needs brackets to carry a port,
    // because ::1 on its own is taken whole as the address. Ports run from 1 to 65535, and a
    // second /Y, a /T:1 or a /N:5 beside it gets the whole line refused.
    const NetworkOptionCase cases[] = {
        {{"/Y"}, false, NetSide::host, "", 24024},
        {{"/y", "/N:150"}, false, NetSide::host, "", 24024},
        {{"/A/Y"}, false, NetSide::host, "", 24024},
        {{"/Y:127.0.0.1"}, false, NetSide::guest, "127.0.0.1", 24024},
        {{"/y:pelikone.example:4000"}, false, NetSide::guest, "pelikone.example", 4000},
        {{"/Y:::1"}, false, NetSide::guest, "::1", 24024},
        {{"/Y:[fe80::1]:65535"}, false, NetSide::guest, "fe80::1", 65535},
        {{"/Y:[::1]"}, false, NetSide::guest, "::1", 24024},
        {{"/Y:"}, true, NetSide::host, "", 0},
        {{"/YX"}, true, NetSide::host, "", 0},
        {{"/Y:host:"}, true, NetSide::host, "", 0},
        {{"/Y:host:0"}, true, NetSide::host, "", 0},
        {{"/Y:host:65536"}, true, NetSide::host, "", 0},
        {{"/Y:host:12x"}, true, NetSide::host, "", 0},
        {{"/Y:ho_st"}, true, NetSide::host, "", 0},
        {{"/Y:[::1"}, true, NetSide::host, "", 0},
        {{"/Y:[::1]x"}, true, NetSide::host, "", 0},
        {{"/Y", "/Y:host"}, true, NetSide::host, "", 0},
        {{"/Y", "/Y"}, true, NetSide::host, "", 0},
        {{"/Y", "/T:1"}, true, NetSide::host, "", 0},
        {{"/Y", "/N:5"}, true, NetSide::host, "", 0}, // as a /N: without a value outweighs /A
    };
    Game unknown;
    const std::string help = readArguments({"/Q"}, unknown).console;
    for (const auto& c : cases) {
        Game game;
        const auto [understood, console, label] = readArguments(c.arguments, game);
        EXPECT_EQ(understood, !c.help) << label;
        EXPECT_EQ(console == help, !understood) << label << ": the help text";
        if (!understood) continue;
        EXPECT_TRUE(game.settings.network) << label;
        EXPECT_EQ(game.settings.networkSide, c.side) << label;
        EXPECT_EQ(game.settings.peerAddress, c.address) << label;
        EXPECT_EQ(game.settings.port, c.port) << label;
    }
}

NetMessage messageOf(NetKind kind) {
    NetMessage m;
    m.kind = kind;
    return m;
}

TEST(NetworkMessages, EveryKindReadsBackAsItWasSent) {
    std::vector<NetMessage> sent;
    NetMessage hello = messageOf(NetKind::hello);
    hello.side = NetSide::guest;
    NetMessage round = messageOf(NetKind::round);
    round.seed = 43210.5;
    round.speedPercent = 250;
    round.inputDelay = 7;
    round.magentaScore = 32767;
    round.cyanScore = 12;
    round.levelBytes = std::string(650, '.');
    NetMessage keys = messageOf(NetKind::keys);
    keys.number = 123456;
    keys.keys = {NetDirection::down, NetDirection::none, NetDirection::up, NetDirection::right};
    NetMessage check = messageOf(NetKind::check);
    check.number = 4096;
    check.hash = 0xfedcba9876543210ull;
    NetMessage name = messageOf(NetKind::name);
    name.side = NetSide::guest;
    name.name = std::string(24, '\x8e');
    NetMessage bye = messageOf(NetKind::bye);
    bye.reason = ByeReason::disagreement;
    bye.number = 77;
    NetMessage ping = messageOf(NetKind::ping);
    ping.number = 3;
    NetMessage recent = messageOf(NetKind::recent);
    recent.roundTag = 0x89abcdef;
    recent.earlyTenthsMs = -250;
    recent.number = 70000;
    recent.recentKeys.assign(recentTicksLimit, TickKeys{NetDirection::left, NetDirection::none,
                                                        NetDirection::none, NetDirection::down});
    for (const NetMessage& m : {hello, round, keys, check, name, bye, ping,
                                messageOf(NetKind::ready), messageOf(NetKind::alive), recent}) {
        NetMessage back;
        ASSERT_EQ(decodeMessage(encodeMessage(m), back), "") << int(m.kind);
        EXPECT_EQ(encodeMessage(back), encodeMessage(m)) << int(m.kind);
        EXPECT_EQ(back.kind, m.kind);
    }
    NetMessage back;
    decodeMessage(encodeMessage(round), back);
    EXPECT_EQ(back.seed, 43210.5);
    EXPECT_EQ(back.levelBytes, round.levelBytes);
    decodeMessage(encodeMessage(keys), back);
    EXPECT_EQ(back.keys, keys.keys);
    EXPECT_EQ(back.number, 123456u);
    decodeMessage(encodeMessage(recent), back);
    EXPECT_EQ(back.recentKeys, recent.recentKeys);
    EXPECT_EQ(back.earlyTenthsMs, -250);
    EXPECT_EQ(back.roundTag, 0x89abcdefu);
}

TEST(NetworkMessages, TheReaderRefusesWhatDoesNotFit) {
    NetMessage keys = messageOf(NetKind::keys);
    std::string good = encodeMessage(keys);
    NetMessage round = messageOf(NetKind::round);
    round.levelBytes = "x";
    std::string roundBytes = encodeMessage(round);
    std::string nan = roundBytes;
    for (int i = 1; i <= 8; ++i) nan[i] = '\xff';
    std::string slow = roundBytes;
    slow[9] = 10, slow[10] = 0; // speed 10
    std::string longLevel = encodeMessage(messageOf(NetKind::round));
    longLevel[17] = '\x01', longLevel[18] = '\x41'; // 16641 bytes said
    longLevel += std::string(16641, '.');
    NetMessage recent = messageOf(NetKind::recent);
    recent.recentKeys.resize(2);
    std::string twoTicks = encodeMessage(recent); // the count of ticks is its byte 11
    std::string noTick = twoTicks.substr(0, 12), nineTicks = twoTicks;
    noTick[11] = 0;
    nineTicks[11] = 9;
    nineTicks += std::string(28, '\0');
    std::string lastTick = twoTicks;
    for (int i = 7; i <= 10; ++i) lastTick[i] = '\xff';
    const std::pair<std::string, std::string> cases[] = {
        {"", "an empty message"},
        {noTick, "count of ticks 0 is out of range"},
        {nineTicks, "count of ticks 9 is out of range"},
        {twoTicks.substr(0, twoTicks.size() - 1), "it ends too early"},
        {twoTicks.substr(0, 16) + "\x07" + twoTicks.substr(17), "key 7 is out of range"},
        {lastTick, "tick 4294967295 is out of range"},
        {"\x0d", "a message of unknown kind 13"},
        {std::string(1, '\0'), "a message of unknown kind 0"},
        {good.substr(0, good.size() - 1), "it ends too early"},
        {good + "x", "it has 1 bytes too many"},
        {good.substr(0, 5) + "\x05" + good.substr(6), "key 5 is out of range"},
        {std::string("\x01\x01\x00\x03", 4), "side 3 is out of range"},
        {std::string("\x07\x02\x19", 3) + std::string(25, 'a'), "a name of 25 bytes is too long"},
        {std::string("\x07\x02\x02"
                     "a\n",
                     5),
         "a name holds a control character"},
        {std::string("\x07\x02\x05"
                     "ab",
                     5),
         "it ends too early"},
        {nan, "the seed is not a number"},
        {slow, "speed 10 is out of range"},
        {longLevel, "a level of 16641 bytes is too long"},
        {std::string("\x09\x04\0\0\0\0", 6), "reason 4 is out of range"},
    };
    for (const auto& [bytes, why] : cases) {
        NetMessage m;
        EXPECT_EQ(decodeMessage(bytes, m), why) << why;
        EXPECT_EQ(m.kind, NetKind::hello) << why << ": nothing of it is kept";
    }
}

TEST(Lockstep, KeysComeInTheirOrderAndHashesAreCompared) {
    Lockstep a, b;
    std::vector<NetMessage> fromA = startLockstep(a, 3, 1), fromB = startLockstep(b, 3, 1);
    ASSERT_EQ(fromA.size(), 3u);
    for (const NetMessage& m : fromA) EXPECT_EQ(takePeerMessage(b, m, 0), "");
    EXPECT_TRUE(peerKeysArrived(b, 2));
    EXPECT_FALSE(peerKeysArrived(b, 3));
    NetMessage pressed = stampOwnKeys(a, {NetDirection::left});
    EXPECT_EQ(pressed.number, 3u) << "keys read now count three ticks on";
    NetMessage skipped = stampOwnKeys(a, {});
    EXPECT_EQ(takePeerMessage(b, skipped, 0), "keys for tick 4 came where tick 3 was due");
    EXPECT_EQ(takePeerMessage(b, pressed, 0), "");
    EXPECT_EQ(peerKeys(b, 3)[0], NetDirection::left);
    EXPECT_EQ(takePeerMessage(b, pressed, 0), "keys for tick 3 came where tick 4 was due");

    EXPECT_EQ(takePeerMessage(b, checkState(a, 16, 99), 0), "");
    checkState(b, 16, 99);
    EXPECT_EQ(b.disagreedAt, -1);
    EXPECT_EQ(takePeerMessage(b, checkState(a, 16, 99), 0), "a check of tick 16 out of order");
    checkState(b, 32, 5);
    EXPECT_EQ(takePeerMessage(b, checkState(a, 32, 6), 0), "");
    EXPECT_EQ(b.disagreedAt, 32);
    EXPECT_EQ(takePeerMessage(b, messageOf(NetKind::ready), 0),
              "a message that does not belong in a round");
}

TEST(Lockstep, AnUnreliableCopyCountsFirstAndMustAgreeWithTheReliableOne) {
    Lockstep a, b;
    std::vector<NetMessage> fromA = startLockstep(a, 3, 7);
    startLockstep(b, 3, 7);
    NetMessage first = stampOwnKeys(a, {NetDirection::up}); // tick 3
    NetMessage second = stampOwnKeys(a, {NetDirection::down});
    NetMessage recent = recentOwnKeys(a);
    EXPECT_EQ(recent.number, 0u);
    ASSERT_EQ(recent.recentKeys.size(), 5u);
    // The reliable way still waits to resend tick 0: the copies bring ticks 0 to 4 at once.
    EXPECT_EQ(takePeerMessage(b, recent, 1.5), "");
    EXPECT_TRUE(peerKeysArrived(b, 4));
    EXPECT_EQ(peerKeys(b, 3)[0], NetDirection::up);
    EXPECT_EQ(peerKeys(b, 4)[0], NetDirection::down);
    EXPECT_EQ(b.peer[4].knownAt, 1.5);
    for (const NetMessage& m : fromA) EXPECT_EQ(takePeerMessage(b, m, 2), "");
    EXPECT_EQ(takePeerMessage(b, first, 2), "") << "the same keys again";
    EXPECT_EQ(b.peer[3].knownAt, 1.5) << "the first copy counts";
    second.keys[0] = NetDirection::left;
    EXPECT_EQ(takePeerMessage(b, second, 2), "two copies of the keys for tick 4 differ");

    Lockstep c;
    NetMessage early = recentOwnKeys(a);
    EXPECT_EQ(takePeerMessage(c, early, 0), "") << "before the round began here";
    EXPECT_FALSE(peerKeysArrived(c, 0));
    startLockstep(c, 3, 8);
    EXPECT_EQ(takePeerMessage(c, early, 0), "") << "another round's";
    EXPECT_FALSE(peerKeysArrived(c, 0));
    Lockstep d;
    startLockstep(d, 1, 7); // with a tick of its own stamped: the other's go up to tick 2
    EXPECT_EQ(takePeerMessage(d, early, 0), "keys for tick 4, further on than any sent");
}

TEST(Lockstep, TheMachineThatHasTheOthersKeysLaterIsAheadAndTheOtherBehind) {
    Lockstep host, guest;
    startLockstep(host, 9, 1);
    startLockstep(guest, 9, 1);
    // Ticks of 9 ms, keys 50 ms on their way, the guest's ticks 6 ms after the host's.
    for (long tick = 0; tick < 40; ++tick) {
        double hostBegins = 0.009 * tick, guestBegins = hostBegins + 0.006;
        NetMessage fromHost = recentOwnKeys(host), fromGuest = recentOwnKeys(guest);
        stampOwnKeys(host, {});
        stampOwnKeys(guest, {});
        ASSERT_EQ(takePeerMessage(guest, fromHost, hostBegins + 0.05), "");
        ASSERT_EQ(takePeerMessage(host, fromGuest, guestBegins + 0.05), "");
        noteTickBegan(host, tick, std::max(hostBegins, host.peer[std::size_t(tick)].knownAt));
        noteTickBegan(guest, tick, std::max(guestBegins, guest.peer[std::size_t(tick)].knownAt));
    }
    EXPECT_NEAR(secondsBehind(guest), 0.006, 1e-4);
    EXPECT_EQ(secondsBehind(host), 0);
}

// What the two know of each other is some 30 ticks old: the machine behind looks at its lag once
// every 64 ticks and makes it good over the next ticks, each at least 3/4 of its length. A look
// in every tick would make it hurry on and on for a lag it has made good long since.
TEST(Lockstep, TheMachineBehindLooksAtItsLagOnlyEverySixtyFourTicks) {
    constexpr double tickSeconds = 0.009;
    Lockstep host, guest;
    startLockstep(host, 9, 1);
    startLockstep(guest, 9, 1);
    std::vector<long> hostHurried, guestHurried;
    double guestShorter = 0;
    for (long tick = 0; tick < 200; ++tick) { // the same schedule as above, which never catches up
        double hostBegins = tickSeconds * tick, guestBegins = hostBegins + 0.006;
        NetMessage fromHost = recentOwnKeys(host), fromGuest = recentOwnKeys(guest);
        stampOwnKeys(host, {});
        stampOwnKeys(guest, {});
        ASSERT_EQ(takePeerMessage(guest, fromHost, hostBegins + 0.05), "");
        ASSERT_EQ(takePeerMessage(host, fromGuest, guestBegins + 0.05), "");
        noteTickBegan(host, tick, std::max(hostBegins, host.peer[std::size_t(tick)].knownAt));
        noteTickBegan(guest, tick, std::max(guestBegins, guest.peer[std::size_t(tick)].knownAt));
        if (catchUpSeconds(host, tick, tickSeconds) > 0) hostHurried.push_back(tick);
        double shorter = catchUpSeconds(guest, tick, tickSeconds);
        EXPECT_LE(shorter, tickSeconds / 4);
        if (shorter > 0) guestHurried.push_back(tick);
        guestShorter += shorter;
    }
    EXPECT_EQ(guestHurried, (std::vector<long>{32, 33, 34, 96, 97, 98, 160, 161, 162}));
    EXPECT_NEAR(guestShorter, 3 * 0.006, 3e-4) << "the lag, once at each look";
    EXPECT_TRUE(hostHurried.empty());
}

TEST(Lockstep, TheInputDelayCoversHalfTheRoundTripAndTwoTicksMore) {
    EXPECT_EQ(inputDelayFor(0, 0.009), 2);
    EXPECT_EQ(inputDelayFor(0.12, 0.009), 9);   // 60 ms one way: 7 ticks, and two to spare
    EXPECT_EQ(inputDelayFor(0.12, 0.0045), 16); // at /N:200
    EXPECT_EQ(inputDelayFor(30, 0.009), 60);
}

// ---- Two machines ----

constexpr long tickLimit = 20'000;

struct MachineResult {
    int status = -1;
    std::string exitMessage;
    std::vector<std::string> warnings;
    std::string runningScores, table;
    std::uint64_t stateHash = 0, screenHash = 0;
    std::vector<long> roundTicks;
    int inputDelay = 0;
    double silentAt = -1, endedAt = -1; // the machine's clock when it fell silent, and at its end
    double firstRoundEndSeconds = 0;    // how long the first round end took on its clock
    std::vector<double> roundSeconds;   // how long each round's ticks took on its clock
};

// What one player does: the keys of the case for its own worm, and its own keys after rounds.
struct Player {
    NetSide side;
    std::vector<std::string> arguments;
    // Per round: a name up to its ENTER, typed when this player's prompt shows, then the answer,
    // given when no prompt shows, as a player who watches the screen types them.
    std::vector<std::vector<std::string>> after;
    long vanishAtTick = -1; // the program stops there without a word
    long silentAtTick = -1; // from there the program takes in all that comes and says nothing
    long afterPolls = 50;   // the round end's looks at the keys before the player answers
    std::optional<HighScoreTable> table = std::nullopt; // of its own folder, else the case's
    double writeSeconds = 0;                            // that each write of a file takes
    double joinAfterSeconds = 0; // the program starts when the other machine's clock shows this
    long failAtTick = -1;        // the program fails there (a fault of its own), as programs end
    // Per round: keys typed at the round end at once, whatever the screen shows.
    std::vector<std::vector<std::string>> early = {};
};

// Splits the keys of one replay between the two machines, so that each key given for a tick is
// pressed on exactly one of them.
bool ownKey(NetSide side, const std::string& key) {
    bool arrow = key == keyUp || key == keyDown || key == keyLeft || key == keyRight;
    return side == NetSide::guest ? arrow : !arrow; // ESC and the letters are the host's
}

// Thrown by playStart() and caught in playMachine(): it leaves the program in the middle of a
// round, and the peer has only the silence to go by.
struct Vanished {};

// A machine that hangs with its link open, as a stopped program: everything that comes is
// taken, nothing is sent, for up to a minute of its clock.
[[noreturn]] void fallSilent(MachineResult& result) {
    result.silentAt = headlessClock();
    linkKeepAlive("", 0);
    std::string bytes;
    while (linkState() == LinkState::connected && headlessClock() < result.silentAt + 60)
        linkReceive(0.02, bytes); // as often as the other machine looks
    throw Vanished{};
}

// Whether the worm's prompt for the high-score table shows: its first letter, in its colour.
bool promptShows(const WormTraits& traits) {
    int top = (traits.promptRow - 1) * 16, left = 29 * 8;
    for (int y = top; y < top + 16; ++y)
        for (int x = left; x < left + 8; ++x)
            if (pixelAt(x, y) == traits.colour) return true;
    return false;
}

void typeAtTheRoundEnd(const Player& player, const std::vector<std::string>& keys) {
    const WormTraits& own = bothWorms()[player.side == NetSide::host ? 0 : 1];
    const WormTraits& other = bothWorms()[player.side == NetSide::host ? 1 : 0];
    auto left = std::make_shared<std::deque<std::string>>(keys.begin(), keys.end());
    long from = headlessPollCount() + player.afterPolls;
    headlessOnKeyboardIdle([=](bool) {
        if (left->empty() || headlessPollCount() < from || promptShows(other)) return;
        bool name = promptShows(own);
        while (!left->empty()) {
            std::string key = left->front();
            left->pop_front();
            headlessKey(key, headlessPollCount());
            if (name && key == keyEnter) break;
        }
    });
}

// One start of the game as runGame() plays it, a tick at a time.
bool playStart(const ReplayRound& keys, const Player& player, MachineResult& result) {
    Game game;
    if (!startUp(game)) return false;
    if (player.side == NetSide::host) chooseLevel(game);
    checkScoreFiles();
    if (!connectPeer(game)) return false;
    shareRound(game);
    for (const auto& key : keys.before) headlessKey(key, headlessPollCount()); // for the title
    result.inputDelay = game.net.lockstep.inputDelay;
    prepareRound(game);
    double firstTick = headlessClock();
    long tick = 0;
    do {
        if (auto at = keys.atTick.find(tick); at != keys.atTick.end())
            for (const auto& key : at->second)
                if (ownKey(player.side, key)) headlessKey(key, headlessPollCount());
        if (tick == player.vanishAtTick) throw Vanished{};
        if (tick == player.failAtTick) failProgram("vorpelix: a fault of this machine");
        if (tick == player.silentAtTick) fallSilent(result);
        playTick(game);
        ++tick;
    } while (!game.quit && !roundOver(game) && tick < tickLimit);
    if (game.quit) return false;
    result.roundSeconds.push_back(headlessClock() - firstTick);
    checkRoundEnd(game);
    result.roundTicks.push_back(tick);
    result.stateHash = roundStateHash(game);
    size_t round = result.roundTicks.size() - 1;
    if (round < player.early.size())
        for (const auto& key : player.early[round])
            headlessKey(key, headlessPollCount() + player.afterPolls);
    if (round < player.after.size()) typeAtTheRoundEnd(player, player.after[round]);
    double roundEndStart = headlessClock();
    bool next = endRound(game) == AfterRound::NextLevel;
    headlessOnKeyboardIdle(nullptr);
    if (round == 0) result.firstRoundEndSeconds = headlessClock() - roundEndStart;
    if (!next) leaveNetwork(game);
    return next;
}

std::string fileText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void playMachine(const ReplayCase& replay, const Player& player, MachineResult& result) {
    HeadlessOptions options = startWith(player.arguments, replay.seed);
    options.idlePollLimit = 400'000;
    headlessReset(options);
    if (player.side == NetSide::host) {
        writeLevelFile("golden.vrx", replay.level);
    } else { // the joining machine plays the host's level, whatever its own folder holds
        LevelFile other = replay.level;
        other.levelRows.fill(std::string(fieldSize, '#'));
        writeLevelFile("muu.vrx", other);
    }
    writeRunningScores(replay.magentaScore, replay.cyanScore);
    saveHighScores(player.table ? *player.table : replay.table);
    options.writeSeconds = player.writeSeconds; // from the game's own writes on
    headlessReset(options);
    headlessWaitForOtherClock(player.joinAfterSeconds);
    try {
        result.status = runProgram([&] {
            for (const ReplayRound& keys : replay.rounds)
                if (!playStart(keys, player, result)) break;
        });
    } catch (const Vanished&) {
    } catch (const HeadlessStarved& starved) { result.exitMessage = "starved: " + starved.message; }
    if (result.exitMessage.empty()) result.exitMessage = headlessExitMessage();
    result.endedAt = headlessClock();
    result.warnings = headlessWarnings();
    result.runningScores = fileText("vorpelix.scr");
    result.table = fileText("vorpelix.top");
    result.screenHash = headlessScreenHash();
}

// The files as the game writes them, for comparing.
std::string scoresFile(int magenta, int cyan) {
    // The folder has to exist before the writer runs, as the writer puts the file in the current
    // folder. Using the game's own writer gives the tests bytes to compare without repeating the
    // file format.
    TemporaryFolder here;
    headlessReset();
    writeRunningScores(magenta, cyan);
    return here.read("vorpelix.scr");
}
std::string tableFile(const HighScoreTable& table) {
    TemporaryFolder here;
    headlessReset();
    saveHighScores(table);
    return here.read("vorpelix.top");
}

class TwoMachines : public ::testing::Test {
  protected:
    TemporaryFolder host, guest;
    MachineResult hostResult, guestResult;

    void play(const ReplayCase& replay, const Player& hostPlayer, const Player& guestPlayer,
              const HeadlessLink& link) {
        // Machine 0 is the host and machine 1 the guest, the same numbers that a link's tamper
        // function gets as from.
        std::vector<HeadlessMachine> machines(2);
        machines[0].folder = host.path().string();
        machines[0].body = [&] { playMachine(replay, hostPlayer, hostResult); };
        machines[1].folder = guest.path().string();
        machines[1].body = [&] { playMachine(replay, guestPlayer, guestResult); };
        headlessRunMachines(machines, link);
        // An exception inside a machine is kept in failure and thrown again here, so the test
        // fails with the true cause instead of comparing half-filled results.
        for (auto& m : machines)
            if (m.failure) std::rethrow_exception(m.failure);
    }
};

ReplayCase goldenCase(const std::string& name) {
    std::ifstream in(sourcePath("tests/golden/" + name + ".case"), std::ios::binary);
    return parseReplayCase(std::string(std::istreambuf_iterator<char>(in), {}));
}

HeadlessLink lossyLink() {
    HeadlessLink link;
    link.delaySeconds = 0.05;
    link.jitterSeconds = 0.02;
    link.lossShare = 0.02;
    link.resendSeconds = 0.15;
    return link;
}

// A link without jitter or loss, so that the game clock tells when a message came.
HeadlessLink steadyLink() {
    HeadlessLink link;
    link.delaySeconds = 0.05;
    link.jitterSeconds = 0;
    return link;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The keys after each round, one list per round: in worm_through_the_hole both press Enter after
// the first, and after the second the host types a name, Enter and ESC.
struct GoldenPair {
    std::string name;
    std::vector<std::vector<std::string>> hostAfter, guestAfter;
    int status; // of both programs
};

TEST_F(TwoMachines, PlayGoldenReplaysKeysToTheSameEndOverADelayingLossyLink) {
    const GoldenPair cases[] = {
        {"both_die_at_once", {{keyEnter}}, {{keyEnter}}, 0},
        {"both_eat_in_one_tick", {{keyEscape}}, {{}}, 0},
        {"full_table_with_a_tie",
         {{"P", "u", "n", "a", keyEnter, keyEscape}},
         {{"S", "i", "n", "i", keyEnter}},
         0},
        {"worm_through_the_hole",
         {{keyEnter}, {"P", "u", "n", "a", keyEnter, keyEscape}},
         {{keyEnter}, {}},
         0},
        {"hole_closes_with_poop", {{"P", "u", "n", "a", keyEnter, keyEscape}}, {{}}, 0},
    };
    for (const GoldenPair& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayCase replay = goldenCase(c.name);
        // roundTicks grows by push_back, so results left from the case before would be counted
        // into this one.
        hostResult = guestResult = MachineResult{};
        play(replay, {NetSide::host, {"/Y"}, c.hostAfter},
             {NetSide::guest, {"/Y:localhost"}, c.guestAfter}, lossyLink());
        EXPECT_EQ(hostResult.status, c.status) << hostResult.exitMessage;
        EXPECT_EQ(guestResult.status, c.status) << guestResult.exitMessage;
        // Without this, two machines that both stopped before the end of a round would pass as
        // equal.
        EXPECT_FALSE(hostResult.roundTicks.empty());
        EXPECT_EQ(hostResult.roundTicks, guestResult.roundTicks);
        EXPECT_GT(hostResult.inputDelay, 1);
        EXPECT_EQ(hostResult.inputDelay, guestResult.inputDelay);
        EXPECT_EQ(hostResult.stateHash, guestResult.stateHash);
        EXPECT_EQ(hostResult.runningScores, guestResult.runningScores);
        EXPECT_EQ(hostResult.table, guestResult.table);
        for (const auto& line : guestResult.warnings)
            EXPECT_EQ(line.find("differ"), std::string::npos) << line;
    }
}

// The machines of the headless twin take no time for a tick, only for their waits on the link:
// their clocks tell how long the round waited for the other's keys.
TEST_F(TwoMachines, ALostMessageIsMadeGoodByTheNextOneWithoutAWaitForItsResend) {
    ReplayCase replay = goldenCase("worm_through_the_hole");
    HeadlessLink lossless = steadyLink(), lossy = steadyLink();
    lossy.lossShare = 0.05;
    lossy.resendSeconds = 1; // a wait for one resend would stand out
    std::vector<double> seconds;
    for (const HeadlessLink& link : {lossless, lossy}) {
        hostResult = guestResult = MachineResult{};
        play(replay, {NetSide::host, {"/Y"}, {{keyEscape}}},
             {NetSide::guest, {"/Y:localhost"}, {{}}}, link);
        ASSERT_EQ(hostResult.status, 0) << hostResult.exitMessage;
        ASSERT_EQ(hostResult.roundSeconds.size(), 1u);
        seconds.push_back(hostResult.roundSeconds[0]);
    }
    EXPECT_GT(seconds[0], 0.2) << "the round's waits on the link";
    EXPECT_LT(seconds[1], seconds[0] + 0.5) << "with 5 % of the messages lost";
}

TEST_F(TwoMachines, ADifferentSeedOnOneMachineEndsBothNamingTheTick) {
    ReplayCase replay = goldenCase("worm_through_the_hole");
    HeadlessLink link = lossyLink();
    // The function sees each message on its way and may change its bytes. The altered seed is
    // encoded again, so the guest accepts the round, and only the comparison of state hashes can
    // show that the two differ.
    link.tamper = [](int from, std::string& bytes) {
        NetMessage m;
        if (from == 0 && decodeMessage(bytes, m).empty() && m.kind == NetKind::round) {
            m.seed += 1;
            bytes = encodeMessage(m);
        }
    };
    play(replay, {NetSide::host, {"/Y"}, {}}, {NetSide::guest, {"/Y:localhost"}, {}}, link);
    for (const MachineResult* r : {&hostResult, &guestResult}) {
        EXPECT_EQ(r->status, 1);
        EXPECT_NE(r->exitMessage.find("the two machines no longer play the same round: they "
                                      "differ at tick "),
                  std::string::npos)
            << r->exitMessage;
        EXPECT_TRUE(r->roundTicks.empty()) << "no round end";
    }
    EXPECT_EQ(hostResult.exitMessage, guestResult.exitMessage) << "the same tick on both";
    EXPECT_EQ(hostResult.runningScores, guest.read("vorpelix.scr"));
}

struct Tampering {
    const char* what;
    // Of the guest's keys message for tick 5, or of every unreliable message with its copy.
    std::function<void(NetMessage&, std::string&)> change;
    std::string refusal;
    NetKind kind = NetKind::keys;
};

bool holdsTickFive(const NetMessage& m, NetKind kind) {
    if (m.kind != kind) return false;
    if (kind == NetKind::recent) return m.number <= 5 && 5 < m.number + m.recentKeys.size();
    return m.number == 5;
}

TEST_F(TwoMachines, AMalformedMessageIsRefusedAndEndsTheGameOnBoth) {
    auto addByte = [](NetMessage&, std::string& bytes) { bytes += '\0'; };
    auto skipTick = [](NetMessage& m, std::string& bytes) {
        m.number += 1;
        bytes = encodeMessage(m);
    };
    auto longName = [](NetMessage&, std::string& bytes) {
        bytes = std::string("\x07\x02\x19", 3) + std::string(25, 'n');
    };
    auto sameSide = [](NetMessage& m, std::string& bytes) {
        m.kind = NetKind::hello;
        bytes = encodeMessage(m);
    };
    auto otherKey = [](NetMessage& m, std::string& bytes) {
        NetDirection& first = m.recentKeys[5 - m.number][0];
        first = first == NetDirection::up ? NetDirection::down : NetDirection::up;
        bytes = encodeMessage(m);
    };
    const Tampering cases[] = {
        {"a byte too many", addByte, "it has 1 bytes too many"},
        {"a tick left out", skipTick, "keys for tick 6 came where tick 5 was due"},
        {"a name too long", longName, "a name of 25 bytes is too long"},
        {"a message out of place", sameSide, "a message of kind 1 out of place"},
        {"copies that differ", otherKey, "two copies of the keys for tick 5 differ",
         NetKind::recent},
    };
    ReplayCase replay = goldenCase("both_eat_in_one_tick");
    for (const Tampering& c : cases) {
        SCOPED_TRACE(c.what);
        hostResult = guestResult = MachineResult{};
        HeadlessLink link = lossyLink();
        link.tamper = [&](int from, std::string& bytes) {
            NetMessage m;
            if (from == 1 && decodeMessage(bytes, m).empty() && holdsTickFive(m, c.kind))
                c.change(m, bytes);
        };
        play(replay, {NetSide::host, {"/Y"}, {{keyEscape}}},
             {NetSide::guest, {"/Y:localhost"}, {{}}}, link);
        EXPECT_EQ(hostResult.status, 1);
        EXPECT_EQ(hostResult.exitMessage,
                  "vorpelix: refused what the other machine sent: " + c.refusal);
        EXPECT_EQ(guestResult.status, 1);
        EXPECT_EQ(guestResult.exitMessage,
                  "vorpelix: the other machine refused what this one sent");
        EXPECT_EQ(hostResult.runningScores, scoresFile(replay.magentaScore, replay.cyanScore));
    }
}

TEST_F(TwoMachines, ALevelTheReaderRefusesIsNotPlayed) {
    ReplayCase replay = goldenCase("both_eat_in_one_tick");
    HeadlessLink link = lossyLink();
    link.tamper = [](int from, std::string& bytes) {
        NetMessage m;
        if (from == 0 && decodeMessage(bytes, m).empty() && m.kind == NetKind::round) {
            // The shortened level still makes a valid message, so decodeMessage() takes it and the
            // refusal comes from the reading of the level, before a round is played.
            m.levelBytes = m.levelBytes.substr(0, 100); // four rows and a bit
            bytes = encodeMessage(m);
        }
    };
    play(replay, {NetSide::host, {"/Y"}, {}}, {NetSide::guest, {"/Y:localhost"}, {}}, link);
    EXPECT_EQ(guestResult.status, 1);
    EXPECT_NE(
        guestResult.exitMessage.find("vorpelix: refused what the other machine sent: a level: "),
        std::string::npos)
        << guestResult.exitMessage;
    EXPECT_EQ(hostResult.exitMessage, "vorpelix: the other machine refused what this one sent");
    EXPECT_TRUE(guestResult.roundTicks.empty());
}

TEST_F(TwoMachines, AMachineThatFallsSilentMidRoundEndsTheOtherWithItsFilesAsBefore) {
    ReplayCase replay = goldenCase("worm_through_the_hole");
    Player guestPlayer{NetSide::guest, {"/Y:localhost"}, {}, 40};
    play(replay, {NetSide::host, {"/Y"}, {}}, guestPlayer, lossyLink());
    EXPECT_EQ(hostResult.status, 1);
    EXPECT_EQ(hostResult.exitMessage,
              "vorpelix: the other player is gone: no word from it for 5 seconds");
    EXPECT_TRUE(hostResult.roundTicks.empty()) << hostResult.roundTicks[0];
    // The part of the round that was played must not touch the files: they equal what the game's
    // writers make of the scores and table at the start.
    EXPECT_EQ(hostResult.runningScores, scoresFile(replay.magentaScore, replay.cyanScore));
    EXPECT_EQ(hostResult.table, tableFile(replay.table));
}

TEST_F(TwoMachines, FiveSecondsWithoutAWordEndTheGameThoughTheLinkStaysOpen) {
    ReplayCase replay = goldenCase("worm_through_the_hole");
    Player guestPlayer{NetSide::guest, {"/Y:localhost"}, {}};
    guestPlayer.silentAtTick = 40;
    play(replay, {NetSide::host, {"/Y"}, {}}, guestPlayer, steadyLink());
    EXPECT_EQ(hostResult.status, 1);
    EXPECT_EQ(hostResult.exitMessage,
              "vorpelix: the other player is gone: no word from it for 5 seconds");
    // Its last message came 0.05 s after it fell silent; the host looks every 0.02 s.
    double silence = hostResult.endedAt - guestResult.silentAt;
    EXPECT_GE(silence, 5.049);
    EXPECT_LE(silence, 5.1);
    EXPECT_TRUE(hostResult.roundTicks.empty());
    EXPECT_EQ(hostResult.runningScores, scoresFile(replay.magentaScore, replay.cyanScore));
    EXPECT_EQ(hostResult.table, tableFile(replay.table));
}

TEST_F(TwoMachines, APlayerWhoTakesLongAtTheRoundEndIsNotTakenForGone) {
    ReplayCase replay = goldenCase("both_die_at_once"); // ESC in the second round's tick 3
    Player guestPlayer{NetSide::guest, {"/Y:localhost"}, {{keyEnter}}};
    guestPlayer.afterPolls = 600; // some 12 seconds
    play(replay, {NetSide::host, {"/Y"}, {{keyEnter}}}, guestPlayer, lossyLink());
    EXPECT_EQ(hostResult.status, 0) << hostResult.exitMessage;
    EXPECT_EQ(guestResult.status, 0) << guestResult.exitMessage;
    EXPECT_GT(hostResult.firstRoundEndSeconds, 10) << "the host waited for the other's ENTER";
    for (const MachineResult* r : {&hostResult, &guestResult})
        EXPECT_EQ(std::count_if(r->warnings.begin(), r->warnings.end(),
                                [](const std::string& line) {
                                    return line.starts_with("vorpelix: the round on ");
                                }),
                  2)
            << "the second round began";
    EXPECT_TRUE(
        hasLine(guestResult.warnings, "vorpelix: the other player pressed ESC: the game ends"));
}

struct JoinCase {
    const char* what;
    std::vector<std::string> keys; // of the joining player
    int status;
    std::string line; // the last line on the terminal
    double seconds;   // of the joining machine's clock until it ends
};

// Nobody waits where the player joins: another machine waits on another port.
TEST(JoiningNobody, GivesUpAfterFiveSecondsOrAtEsc) {
    const JoinCase cases[] = {
        {"nobody answers",
         {},
         1,
         "vorpelix: cannot join localhost: nobody answered within 5 seconds",
         5},
        {"ESC", {keyEscape}, 0, "vorpelix: gave up waiting for the other player", 0},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder joining, elsewhere;
        int status = -1;
        std::string line;
        double seconds = -1;
        std::vector<HeadlessMachine> machines(2);
        machines[0].folder = elsewhere.path().string();
        machines[0].body = [] {
            headlessReset();
            std::string why, bytes;
            ASSERT_TRUE(linkHost(4000, why)) << why;
            while (linkState() == LinkState::waiting && headlessClock() < 60)
                linkReceive(0.02, bytes); // as often as the joining machine looks
        };
        machines[1].folder = joining.path().string();
        machines[1].body = [&] {
            headlessReset(startWith({"/Y:localhost"}));
            for (const auto& key : c.keys) headlessKey(key, 0);
            status = runProgram([] {
                Game game;
                if (startUp(game)) connectPeer(game);
            });
            seconds = headlessClock();
            line =
                headlessExitMessage().empty() ? headlessWarnings().back() : headlessExitMessage();
        };
        headlessRunMachines(machines, HeadlessLink{});
        for (auto& m : machines)
            if (m.failure) std::rethrow_exception(m.failure);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(line, c.line);
        EXPECT_NEAR(seconds, c.seconds, 0.05);
    }
}

TEST_F(TwoMachines, EscOnOneMachineEndsBothAndTheOtherSaysWhy) {
    ReplayCase replay = goldenCase("both_die_at_once"); // ESC in the second round's tick 3
    play(replay, {NetSide::host, {"/Y"}, {{keyEnter}}},
         {NetSide::guest, {"/Y:localhost"}, {{keyEnter}}}, lossyLink());
    EXPECT_EQ(hostResult.status, 0) << hostResult.exitMessage;
    EXPECT_EQ(guestResult.status, 0) << guestResult.exitMessage;
    EXPECT_TRUE(
        hasLine(guestResult.warnings, "vorpelix: the other player pressed ESC: the game ends"));
    EXPECT_EQ(hostResult.runningScores, scoresFile(0, 0));
    EXPECT_EQ(guestResult.runningScores, scoresFile(0, 0));
}

TEST_F(TwoMachines, AHostThatWaitsAMinuteBeforeTheOtherJoinsPlaysOn) {
    ReplayCase replay = goldenCase("both_eat_in_one_tick");
    Player guestPlayer{NetSide::guest, {"/Y:localhost"}, {{}}};
    guestPlayer.joinAfterSeconds = 60;
    play(replay, {NetSide::host, {"/Y"}, {{keyEscape}}}, guestPlayer, lossyLink());
    EXPECT_EQ(hostResult.status, 0) << hostResult.exitMessage;
    EXPECT_EQ(guestResult.status, 0) << guestResult.exitMessage;
    EXPECT_GT(hostResult.endedAt, 60) << "the host waited";
    EXPECT_EQ(hostResult.roundTicks.size(), 1u);
    EXPECT_EQ(hostResult.roundTicks, guestResult.roundTicks);
}

// Each machine keeps its own table. Both worms die with totals of 0: a table with a 0 in it
// takes both, one without takes neither.
TEST_F(TwoMachines, TheRoundEndWorksWhateverTheTwoTablesHold) {
    ReplayCase replay = goldenCase("both_die_at_once"); // ESC in the second round's tick 3
    HighScoreTable room = replay.table, full = replay.table;
    for (int i = 2; i < 5; ++i) room.entries[i] = {3, 0, "n" + std::to_string(i + 1)};
    HighScoreTable entered = room;
    entered.entries[2] = {2, 0, "Sini"}; // the cyan entry goes in above the magenta one
    entered.entries[3] = {1, 0, "Puna"};
    entered.entries[4] = room.entries[2];
    const std::pair<bool, bool> cases[] = {
        {true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& [hostRoom, guestRoom] : cases) {
        SCOPED_TRACE(std::string("room on the host: ") + (hostRoom ? "yes" : "no") +
                     ", on the joining machine: " + (guestRoom ? "yes" : "no"));
        hostResult = guestResult = MachineResult{};
        bool asked = hostRoom || guestRoom;
        std::vector<std::string> puna = {"P", "u", "n", "a", keyEnter, keyEnter},
                                 sini = {"S", "i", "n", "i", keyEnter, keyEnter};
        Player hostPlayer{NetSide::host, {"/Y"}, {asked ? puna : std::vector{keyEnter}}};
        Player guestPlayer{
            NetSide::guest, {"/Y:localhost"}, {asked ? sini : std::vector{keyEnter}}};
        hostPlayer.table = hostRoom ? room : full;
        guestPlayer.table = guestRoom ? room : full;
        play(replay, hostPlayer, guestPlayer, lossyLink());
        EXPECT_EQ(hostResult.status, 0) << hostResult.exitMessage;
        EXPECT_EQ(guestResult.status, 0) << guestResult.exitMessage;
        EXPECT_TRUE(
            hasLine(guestResult.warnings, "vorpelix: the other player pressed ESC: the game ends"))
            << "in the next round, which ENTER on both began";
        EXPECT_EQ(hostResult.table, tableFile(hostRoom ? entered : full));
        EXPECT_EQ(guestResult.table, tableFile(guestRoom ? entered : full));
        EXPECT_EQ(hostResult.roundTicks, guestResult.roundTicks);
    }
}

// What a player types while the other player's prompt shows is shown nowhere: it goes nowhere.
TEST_F(TwoMachines, KeysTypedWhileTheOtherPlayerNamesTheirWormAreNotTaken) {
    ReplayCase replay = goldenCase("full_table_with_a_tie"); // the magenta worm's name first
    Player guestPlayer{NetSide::guest, {"/Y:localhost"}, {{"S", "i", "n", "i", keyEnter}}};
    guestPlayer.early = {{"X", "y"}};
    play(replay, {NetSide::host, {"/Y"}, {{"P", "u", "n", "a", keyEnter, keyEscape}}}, guestPlayer,
         lossyLink());
    EXPECT_EQ(guestResult.status, 0) << guestResult.exitMessage;
    EXPECT_NE(guestResult.table.find(" Sini\r\n"), std::string::npos) << guestResult.table;
    EXPECT_EQ(guestResult.table, hostResult.table);
}

TEST_F(TwoMachines, AWriteThatTakesEightSecondsIsNoSilence) {
    ReplayCase replay = goldenCase("both_die_at_once"); // ESC in the second round's tick 3
    Player guestPlayer{NetSide::guest, {"/Y:localhost"}, {{keyEnter}}};
    guestPlayer.writeSeconds = 8;
    play(replay, {NetSide::host, {"/Y"}, {{keyEnter}}}, guestPlayer, lossyLink());
    EXPECT_EQ(hostResult.status, 0) << hostResult.exitMessage;
    EXPECT_EQ(guestResult.status, 0) << guestResult.exitMessage;
    EXPECT_GT(hostResult.firstRoundEndSeconds, 8) << "the host's round end waited for the writes";
    EXPECT_TRUE(
        hasLine(guestResult.warnings, "vorpelix: the other player pressed ESC: the game ends"))
        << "in the next round";
}

TEST_F(TwoMachines, AProgramThatFailsClosesTheGameAndTheOtherSaysSo) {
    ReplayCase replay = goldenCase("worm_through_the_hole");
    Player guestPlayer{NetSide::guest, {"/Y:localhost"}, {}};
    guestPlayer.failAtTick = 40;
    play(replay, {NetSide::host, {"/Y"}, {}}, guestPlayer, lossyLink());
    EXPECT_EQ(guestResult.exitMessage, "vorpelix: a fault of this machine");
    EXPECT_EQ(hostResult.status, 1);
    EXPECT_EQ(hostResult.exitMessage, "vorpelix: the other player is gone: it closed the game");
    EXPECT_LT(hostResult.endedAt - guestResult.endedAt, 1) << "at once, not after a silence";
}

// Dozens of short rounds in a row over a slow lossy link, each both players' ENTER apart.
TEST_F(TwoMachines, ALongSessionOverASlowLossyLinkEndsOnlyAtEsc) {
    constexpr int rounds = 30;
    ReplayCase one = goldenCase("both_die_at_once"), replay = one;
    replay.rounds.assign(rounds, one.rounds[0]);
    replay.rounds.push_back(one.rounds[1]); // ESC in its tick 3
    HeadlessLink link = lossyLink();
    link.delaySeconds = 0.06;
    link.jitterSeconds = 0.04;
    link.lossShare = 0.03;
    std::vector<std::vector<std::string>> enter(rounds, {keyEnter});
    play(replay, {NetSide::host, {"/Y"}, enter}, {NetSide::guest, {"/Y:localhost"}, enter}, link);
    EXPECT_EQ(hostResult.status, 0) << hostResult.exitMessage;
    EXPECT_EQ(guestResult.status, 0) << guestResult.exitMessage;
    EXPECT_EQ(hostResult.roundTicks.size(), std::size_t(rounds));
    EXPECT_EQ(hostResult.roundTicks, guestResult.roundTicks);
    EXPECT_TRUE(
        hasLine(guestResult.warnings, "vorpelix: the other player pressed ESC: the game ends"));
}

struct StrangerCase {
    const char* what;
    bool hosts;                 // it waits for the game to join it, else it joins the game
    bool escape;                // the host's player presses ESC 3 seconds after the link is up
    std::vector<NetKind> flood; // what it sends after its hello, a thousand times each
    bool answersPings = false;
    int status;
    std::string line;
    double seconds; // of the host's clock, from its start to its end
};

// A program that says hello and keeps saying it is alive, but does nothing else a game does: it
// joins the game, or waits for the game to join it.
void playStranger(const StrangerCase& c) {
    headlessReset();
    std::string why, bytes;
    ASSERT_TRUE(c.hosts ? linkHost(defaultNetworkPort, why)
                        : linkJoin("localhost", defaultNetworkPort, why))
        << why;
    NetMessage message;
    message.side = c.hosts ? NetSide::host : NetSide::guest;
    bool greeted = false;
    double aliveAt = 0;
    while ((linkState() == LinkState::waiting || linkState() == LinkState::connected) &&
           headlessClock() < 60) {
        if (linkState() == LinkState::connected && !greeted) {
            linkSend(encodeMessage(message));
            for (NetKind kind : c.flood)
                for (int i = 0; i < 1000; ++i) {
                    message.kind = kind;
                    linkSend(encodeMessage(message));
                }
            greeted = true;
        }
        if (headlessClock() >= aliveAt) {
            message.kind = NetKind::alive;
            linkSend(encodeMessage(message));
            aliveAt = headlessClock() + 0.5;
        }
        if (linkReceive(0.02, bytes) && c.answersPings && bytes[0] == char(NetKind::ping)) {
            bytes[0] = char(NetKind::pong);
            linkSendUnreliable(bytes);
        }
    }
}

TEST(AStranger, NeitherHangsTheGameNorHasItKeepWhatItSends) {
    const StrangerCase cases[] = {
        {"ESC while it does not answer pings", false, true, {}, false, 0, "", 3},
        {"no answers to the pings",
         false,
         false,
         {},
         false,
         1,
         "vorpelix: the other machine does not go on: no answers to its pings within 10 seconds",
         10},
        {"answers, but never plays: ESC", false, true, {}, true, 0, "", 3},
        {"a host that never sends the round: ESC", true, true, {}, false, 0, "", 3},
        {"a host that never sends the round",
         true,
         false,
         {},
         false,
         1,
         "vorpelix: the other machine does not go on: no round within 10 seconds",
         10},
        {"a flood of hellos",
         false,
         false,
         {NetKind::hello},
         false,
         1,
         "vorpelix: refused what the other machine sent: a message of kind 1 out of place",
         -1},
        {"a flood of names",
         false,
         false,
         {NetKind::name},
         false,
         1,
         "vorpelix: refused what the other machine sent: a message of kind 7 out of place",
         -1},
    };
    ReplayCase replay = goldenCase("both_eat_in_one_tick");
    for (const StrangerCase& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder hostFolder, strangerFolder;
        int status = -1;
        double linkedAt = -1, endedAt = -1;
        std::string line;
        std::vector<HeadlessMachine> machines(2);
        machines[0].folder = hostFolder.path().string();
        machines[0].body = [&] {
            HeadlessOptions options = startWith({c.hosts ? "/Y:localhost" : "/Y"}, replay.seed);
            options.idlePollLimit = 100'000'000;
            headlessReset(options);
            writeLevelFile("golden.vrx", replay.level);
            writeRunningScores(replay.magentaScore, replay.cyanScore);
            saveHighScores(replay.table);
            bool pressed = false;
            headlessOnKeyboardIdle([&](bool) {
                if (linkedAt < 0 && linkState() == LinkState::connected) linkedAt = headlessClock();
                if (c.escape && !pressed && linkedAt >= 0 && headlessClock() >= linkedAt + 3) {
                    headlessKey(keyEscape, headlessPollCount());
                    pressed = true;
                }
            });
            status = runProgram(runGame);
            endedAt = headlessClock();
            line = headlessExitMessage();
        };
        machines[1].folder = strangerFolder.path().string();
        machines[1].body = [&] { playStranger(c); };
        headlessRunMachines(machines, lossyLink());
        for (auto& m : machines)
            if (m.failure) std::rethrow_exception(m.failure);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(hostFolder.read("vorpelix.top"), tableFile(replay.table));
        if (c.seconds < 0) continue; // refused as its messages came
        ASSERT_GE(linkedAt, 0);
        EXPECT_NEAR(endedAt - linkedAt, c.seconds, 0.1) << "the host's clock from the link up";
    }
}
} // namespace
