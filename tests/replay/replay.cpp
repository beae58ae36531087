/*
 * Turns the text of a golden case into settings, a level and scripted keys, plays them on the
 * headless platform and returns a text log to compare. Parsing fills a ReplayCase line by line; a
 * run resets the platform, writes the case's files into the current folder and plays one start of
 * the game for each round. The log gathers music, screen hashes, how each round ended and finally
 * the bytes of the files left behind. Recording plays the first round with a pilot that picks the
 * magenta worm's keys, and the case can then be written back as text. The platform's state and the
 * current folder are shared by everything here, so runs must not overlap.
 */
#include "replay.h"

#include "headless.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {
// Reaching the limit also ends the rounds that would follow.
constexpr long tickLimit = 200'000; // a round that never ends is a broken case
// The level file is input, so the list of files at the end of a run leaves it out.
const char* const levelName = "golden.vrx";

// Read in both directions: from word to key when a case is parsed, from key to word when one is
// written.
const std::map<std::string, std::string> namedKeys = {
    {"up", keyUp},      {"down", keyDown},   {"left", keyLeft},   {"right", keyRight},
    {"esc", keyEscape}, {"enter", keyEnter}, {"space", keySpace}, {"backspace", keyBackspace},
};

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// Gives the line after its first wordsBefore words and one blank: "entry 1 50 Ann B" with 3 gives
// "Ann B". Further blanks are kept, so titles and names come through as written. A line that ends
// with those words gives an empty text. Callers pass at least 1; with 0 the first character would
// be lost.
std::string restOf(const std::string& line, size_t wordsBefore) {
    size_t at = 0;
    for (size_t i = 0; i < wordsBefore; ++i) {
        at = line.find_first_not_of(' ', at);
        at = line.find(' ', at);
        if (at == std::string::npos) return "";
    }
    return line.substr(std::min(line.size(), at + 1));
}

// The keys of a line's words from `first` on; a quoted text may hold blanks.
std::vector<std::string> keysOf(const std::string& line, size_t first) {
    std::vector<std::string> keys;
    std::string rest = restOf(line, first);
    // The line "before "ab" up" gives three keys: a, b and the up key. Each character between
    // quotes is a key of its own, blanks included.
    for (size_t at = 0; (at = rest.find_first_not_of(' ', at)) != std::string::npos;) {
        if (rest[at] == '"') {
            size_t end = rest.find('"', at + 1);
            if (end == std::string::npos) throw std::invalid_argument("unclosed text: " + line);
            for (char c : rest.substr(at + 1, end - at - 1)) keys.push_back(std::string(1, c));
            at = end + 1;
            continue;
        }
        // The last word has no blank after it; the minimum then takes the end of the line.
        size_t end = std::min(rest.find(' ', at), rest.size());
        try {
            keys.push_back(scriptedKey(rest.substr(at, end - at)));
        } catch (const std::invalid_argument& unknown) {
            // Throws again with the whole line added, so that the message shows where in the case
            // the bad word is.
            throw std::invalid_argument(unknown.what() + (" in: " + line));
        }
        at = end;
    }
    return keys;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& keys) {
    to.insert(to.end(), keys.begin(), keys.end());
}

// Key lines belong to the latest round line above them.
ReplayRound& currentRound(ReplayCase& replay, const std::string& line) {
    if (replay.rounds.empty()) throw std::invalid_argument("keys before any round: " + line);
    return replay.rounds.back();
}

// Reads one line into the case. rows and entries carry the number of lines already stored from
// call to call. A line with a wrong number of words, a row beyond the field or a sixth entry
// matches no branch and ends in the exception, as an unknown word does.
void parseLine(ReplayCase& replay, const std::string& line, int& rows, int& entries) {
    std::vector<std::string> w = words(line);
    if (w.empty() || w[0][0] == '#') return;
    const std::string& what = w[0];
    if (what == "seed" && w.size() == 2) {
        replay.seed = std::stod(w[1]);
    } else if (what == "arguments") {
        replay.arguments.assign(w.begin() + 1, w.end());
    } else if (what == "scores" && w.size() == 3) {
        replay.magentaScore = std::stoi(w[1]);
        replay.cyanScore = std::stoi(w[2]);
    } else if (what == "entry" && w.size() >= 3 && entries < 5) {
        replay.table.entries[entries++] = {std::int16_t(std::stoi(w[1])),
                                           std::int16_t(std::stoi(w[2])), restOf(line, 3)};
    } else if (what == "title") {
        replay.level.levelTitle = restOf(line, 1);
    } else if (what == "row" && w.size() == 2 && rows < fieldSize) {
        replay.level.levelRows[rows++] = w[1];
    } else if (what == "screens") {
        for (size_t i = 1; i < w.size(); ++i) replay.screenTicks.insert(std::stol(w[i]));
    } else if (what == "round") {
        replay.rounds.emplace_back();
    } else if (what == "before") {
        append(currentRound(replay, line).before, keysOf(line, 1));
    } else if (what == "tick" && w.size() >= 2) {
        // Several lines for the same tick add up, in the order of the file.
        append(currentRound(replay, line).atTick[std::stol(w[1])], keysOf(line, 2));
    } else if (what == "after") {
        append(currentRound(replay, line).after, keysOf(line, 1));
    } else {
        throw std::invalid_argument("cannot read: " + line);
    }
}

// File bytes as one line: printable ASCII as it is, everything else as \r, \n or \xNN.
std::string escaped(const std::string& bytes) {
    std::string out;
    // The unsigned type matters for bytes from 0x80 up: 0x84 prints as \x84, while a negative char
    // would be widened and print more digits. A backslash is doubled so that it cannot be taken
    // for the start of an escape.
    for (unsigned char c : bytes) {
        char hex[8];
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (c >= 0x20 && c < 0x7F)
            out += char(c);
        else
            std::snprintf(hex, sizeof hex, "\\x%02X", c), out += hex;
    }
    return out;
}

std::string hex(std::uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// What the headless platform logged since the last look: music and the waits' screens.
struct Log {
    std::ostringstream out;
    // How many items of the platform's lists are already in the log. They go with one run: a new
    // run needs a new Log along with its headlessReset.
    size_t music = 0, waits = 0;

    // Within one look music comes before waits, whichever happened first, so a change in where
    // this is called changes the logged text.
    void take(const std::string& when) {
        const auto& texts = headlessMusicTexts();
        for (; music < texts.size(); ++music) out << when << "music " << texts[music] << "\n";
        const auto& hashes = headlessWaitScreenHashes();
        for (; waits < hashes.size(); ++waits) out << when << "wait " << hex(hashes[waits]) << "\n";
    }
};

// The files go to the current folder, where the start of the game and the final file list look for
// them.
void writeFolder(const ReplayCase& replay) {
    writeLevelFile(levelName, replay.level);
    writeRunningScores(replay.magentaScore, replay.cyanScore);
    saveHighScores(replay.table);
}

// All keys get the same poll number, so their order in the list is what sets their order of
// arrival.
void script(const std::vector<std::string>& keys, long atPoll) {
    for (const auto& key : keys) headlessKey(key, atPoll);
}

// Keys a player adds as a tick begins.
using Pilot = std::function<std::vector<std::string>(const Game&, long tick)>;

// One start of the game as runGame() plays it, a tick at a time; false when the program ends.
bool playStart(const ReplayCase& replay, const ReplayRound& keys, Log& log,
               const Pilot& pilot = {}) {
    Game game; // every start begins from nothing
    // Must be queued before startUp, since the start and the level choice below may already ask
    // for keys.
    script(keys.before, headlessPollCount());
    bool understood = startUp(game);
    // Taken before the result is looked at, so a refused start still leaves its output in the log.
    log.take("");
    if (!understood) return false;
    chooseLevel(game);
    prepareRound(game);
    log.take("");
    long tick = 0;
    do {
        // Keys are tied to ticks in the case but to polls on the platform. Queuing them at the
        // current poll count just before the tick translates one into the other.
        if (auto at = keys.atTick.find(tick); at != keys.atTick.end())
            script(at->second, headlessPollCount());
        if (pilot) script(pilot(game, tick), headlessPollCount());
        playTick(game);
        log.take("tick " + std::to_string(tick) + " ");
        // The hash shows the screen after the tick was played: "screens 0" means the picture at
        // the end of the first tick.
        if (replay.screenTicks.count(tick))
            log.out << "tick " << tick << " screen " << hex(headlessScreenHash()) << "\n";
        ++tick;
    } while (!game.quit && !roundOver(game) && tick < tickLimit);
    log.out << (game.quit ? "quit" : "over") << " after " << tick << " ticks\n";
    // A quit or a round stopped by the limit has no round end to play, and false stops the caller
    // from starting another round.
    if (game.quit || tick == tickLimit) return false;
    // After the round end's pause, which drops the keys of its first 50 polls.
    script(keys.after, headlessPollCount() + 50);
    AfterRound next = endRound(game);
    log.take("end ");
    return next == AfterRound::NextLevel;
}
} // namespace

// Named words are tried first, then any single character stands for itself. Longer unknown words
// throw, so a misspelt key cannot pass unnoticed.
std::string scriptedKey(const std::string& word) {
    if (namedKeys.count(word)) return namedKeys.at(word);
    if (word.size() == 1) return word;
    throw std::invalid_argument("unknown key '" + word + "'");
}

ReplayCase parseReplayCase(const std::string& text) {
    ReplayCase replay;
    // A case without row lines plays on a field of dots.
    replay.level.levelRows.fill(std::string(fieldSize, '.'));
    int rows = 0, entries = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Lets cases with Windows line ends read the same: getline leaves the \r in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        parseLine(replay, line, rows, entries);
    }
    // Either no row or all of them: a partly given level would silently be filled up with dots.
    if (rows != 0 && rows != fieldSize) throw std::invalid_argument("a level has 24 rows");
    return replay;
}

// Returns the whole log as one text. Run it in a folder of its own, as whatever lies in the
// current folder ends up in the log.
std::string runReplay(const ReplayCase& replay, bool keepFrames) {
    HeadlessOptions options;
    options.arguments = replay.arguments;
    options.clockStart = replay.seed;
    options.recordWaitScreens = true;
    options.keepWaitFrames = keepFrames;
    // Comes before the files are written and before the Log is made, so that the run begins with
    // fresh platform state.
    headlessReset(options);
    writeFolder(replay);
    Log log;
    int round = 0;
    for (const ReplayRound& keys : replay.rounds) {
        log.out << "round " << ++round << "\n";
        // A failure is part of the result: it is logged, the remaining rounds are dropped, and the
        // files are still listed below.
        try {
            if (!playStart(replay, keys, log)) break;
        } catch (const HeadlessStarved& starved) {
            // What happened since the last look goes in before the message, without a tick number.
            log.take("");
            log.out << "starved: " << starved.message << "\n";
            break;
        } catch (const ProgramExit& end) {
            log.out << "ended with status " << end.status << "\n";
            break;
        } catch (const FileFailure& failure) {
            log.out << "failed: " << failure.message << "\n";
            break;
        }
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename() != levelName) names.push_back(entry.path().filename());
    // A directory is listed in no fixed order; without sorting, equal runs could give different
    // logs.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        std::ifstream in(name, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        log.out << "file " << name << " " << escaped(bytes) << "\n";
    }
    return log.out.str();
}

namespace {
// A null key marks the absence of a step.
struct Step {
    int dx, dy;
    const char* key;
};
// y grows downwards, so "w" is up. The order matters: among equally short ways the earlier entry
// wins, so changing it changes recorded cases.
constexpr Step magentaSteps[] = {{0, -1, "w"}, {-1, 0, "a"}, {1, 0, "d"}, {0, 1, "z"}};

// The first step of a shortest way over free cells to a cell where `wanted` holds; {0, 0} when
// there is none.
template <typename Wanted>
Step firstStepTo(const Game& game, const Worm& w, Wanted wanted, bool avoidHole) {
    std::array<int, fieldSize * fieldSize> from;
    from.fill(-1);
    std::vector<int> queue;
    for (int i = 0; i < 4; ++i) {
        int x = w.headX + magentaSteps[i].dx, y = w.headY + magentaSteps[i].dy;
        if (!inField(x, y) || from[y * fieldSize + x] >= 0) continue;
        std::int16_t code = cellAt(game.playfield, x, y);
        bool free = code == Empty || isFood(code) || (isHole(code) && !avoidHole);
        // Leaves out the step straight back: a worm going right (1, 0) is not offered "a" (-1, 0).
        // A worm standing still has no direction to reverse.
        if (!free || (magentaSteps[i].dx == -w.dx && magentaSteps[i].dy == -w.dy && w.dx + w.dy))
            continue;
        from[y * fieldSize + x] = i;
        queue.push_back(y * fieldSize + x);
    }
    // The queue grows inside the loop, so it is walked by index; iterators could become invalid. A
    // cell enters once at most, which bounds the search.
    for (size_t at = 0; at < queue.size(); ++at) {
        int x = queue[at] % fieldSize, y = queue[at] / fieldSize;
        if (wanted(x, y)) return magentaSteps[from[queue[at]]];
        for (const Step& s : magentaSteps) {
            int nx = x + s.dx, ny = y + s.dy;
            if (!inField(nx, ny) || from[ny * fieldSize + nx] >= 0) continue;
            std::int16_t code = cellAt(game.playfield, nx, ny);
            if (code == Empty || isFood(code) || (isHole(code) && !avoidHole)) {
                // The new cell inherits the first step of the cell it was reached from, so no path
                // has to be traced back when the goal is found.
                from[ny * fieldSize + nx] = from[queue[at]];
                queue.push_back(ny * fieldSize + nx);
            }
        }
    }
    return {0, 0, nullptr};
}

// Gives the one key that turns the worm, or none when it should go straight on. holeGoneAt belongs
// to the caller and keeps its value between ticks.
std::vector<std::string> pilotKeys(const Game& game, HoleChoice hole, long& holeGoneAt, long tick) {
    const Worm& w = game.magenta;
    if (w.dead || w.holeState != crawling) return {};
    if (w.stepCountdown != 1 && (w.dx != 0 || w.dy != 0)) return {}; // no step in this tick
    bool holeOut = game.item.present &&
                   cellAt(game.playfield, game.item.currentItemX, game.item.currentItemY) == Hole;
    // Moves forward each time the hole is seen, so it ends up at the last sighting. With 1000 as
    // that tick, steering stops from tick 1301 on.
    if (hole == HoleChoice::Avoid && holeOut) holeGoneAt = tick;
    if (hole == HoleChoice::Avoid && holeGoneAt >= 0 && tick > holeGoneAt + 300)
        return {}; // the hole has closed: the worm crawls on until it hits something
    bool avoid = hole == HoleChoice::Avoid;
    // While a hole to be avoided is out, no cell counts as the item, and the search falls through
    // to the next one.
    auto item = [&](int x, int y) {
        return game.item.present && x == game.item.currentItemX && y == game.item.currentItemY &&
               !(avoid && holeOut);
    };
    Step s = firstStepTo(game, w, item, avoid);
    if (!s.key) // no way to the item: any cell with room around it
        s = firstStepTo(
            game, w, [](int, int) { return true; }, avoid);
    if (!s.key || (s.dx == w.dx && s.dy == w.dy)) return {};
    return {s.key};
}

std::string keyText(const std::string& key) {
    for (const auto& [name, value] : namedKeys)
        if (value == key) return name;
    return key;
}
} // namespace

// Works on its own copy of the case and returns it with the pilot's keys added to the first round.
// Tick keys already there are played too and stay in front of the new ones.
ReplayCase recordMagentaPilot(ReplayCase replay, HoleChoice hole) {
    HeadlessOptions options;
    options.arguments = replay.arguments;
    options.clockStart = replay.seed;
    headlessReset(options);
    writeFolder(replay);
    Log log;
    // -1 means that no hole has been seen yet.
    long holeGoneAt = -1;
    // Throws std::out_of_range for a case without rounds.
    ReplayRound& round = replay.rounds.at(0);
    auto pilot = [&](const Game& game, long tick) {
        auto keys = pilotKeys(game, hole, holeGoneAt, tick);
        // The key goes both into the returned case and, through the return value, into the running
        // game. Ticks without keys leave empty lists here, which are skipped when the case is
        // written.
        append(round.atTick[tick], keys);
        return keys;
    };
    ReplayRound played = round;
    // The keys for the round's end are left out of this run only; the returned case still has
    // them.
    played.after.clear();
    try {
        playStart(replay, played, log, pilot);
    } catch (const HeadlessStarved&) {}
    return replay;
}

// Writes the line forms that parseReplayCase reads, so the two must change together. Quoted text
// comes back as single keys: "ab" is written as a b, which parses to the same keys.
std::string replayCaseText(const ReplayCase& replay, const std::string& comment) {
    std::ostringstream out;
    out << comment;
    out << "seed " << replay.seed << "\n";
    if (!replay.arguments.empty()) {
        out << "arguments";
        for (const auto& a : replay.arguments) out << " " << a;
        out << "\n";
    }
    out << "scores " << replay.magentaScore << " " << replay.cyanScore << "\n";
    for (const auto& e : replay.table.entries)
        out << "entry " << e.kind << " " << e.score << " " << e.name << "\n";
    out << "title " << replay.level.levelTitle << "\n";
    for (const auto& row : replay.level.levelRows) out << "row " << row << "\n";
    if (!replay.screenTicks.empty()) {
        out << "screens";
        for (long t : replay.screenTicks) out << " " << t;
        out << "\n";
    }
    auto keyLine = [&](const std::string& head, const std::vector<std::string>& keys) {
        // A head without keys would only add noise, above all for the many ticks in which the
        // pilot pressed nothing.
        if (keys.empty()) return;
        out << head;
        for (const auto& k : keys) out << " " << keyText(k);
        out << "\n";
    };
    for (const auto& round : replay.rounds) {
        out << "round\n";
        keyLine("before", round.before);
        for (const auto& [tick, keys] : round.atTick) keyLine("tick " + std::to_string(tick), keys);
        keyLine("after", round.after);
    }
    return out.str();
}
