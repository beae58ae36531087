#include "highScores.h"

FileProblem tryLoadHighScores(HighScoreTable& table) {
    HighScoreTable read;
    FileProblem problem = tryOpenForReading("vorpelix.top");
    for (auto& entry : read.entries) {
        int kind = 0, score = 0;
        if (!problem.any()) problem = tryReadNumber(kind);
        if (!problem.any()) problem = tryReadNumber(score);
        if (!problem.any()) problem = tryReadTextItem(entry.name);
        entry.kind = std::int16_t(kind);
        entry.score = std::int16_t(score);
    }
    tryCloseAllFiles(); // reading: nothing to write
    if (!problem.any()) table = read;
    return problem;
}

HighScoreTable loadHighScores() {
    HighScoreTable table;
    failOnProblem(tryLoadHighScores(table));
    return table;
}

void saveHighScores(const HighScoreTable& table) {
    openForWriting("vorpelix.top");
    for (const auto& entry : table.entries) {
        writeNumber(entry.kind);
        writeZoneGap();
        writeNumber(entry.score);
        writeZoneGap();
        writeText(storableName(entry.name)); // a quoted name read from the file may hold a comma
        endLine();
    }
    closeAllFiles();
}

void showHighScores(const Game& game, const HighScoreTable& table) {
    fillBox(60, 272, 559, 479, 0);
    for (int i = 1; i <= 5; ++i) {
        const HighScoreEntry& entry = table.entries[i - 1];
        setTextColor(7);
        moveTextCursor(2 * i + 18, 30);
        printText(entry.name);
        newLine();
        fillBox(90, 32 * i + 262, 129, 32 * i + 291, 8);
        setTextColor(8);
        if (entry.kind == magentaEntry) {
            pasteTile(100, 32 * i + 267, game.bank[tileMagentaHeadRight]);
            setTextColor(13);
        } else if (entry.kind == cyanEntry) {
            pasteTile(100, 32 * i + 267, game.bank[tileCyanHeadRight]);
            setTextColor(11);
        } else if (entry.kind == greyEntry) {
            pasteTile(100, 32 * i + 267, game.bank[tileDeadHead]);
        }
        moveTextCursor(2 * i + 18, 21);
        printNumber(entry.score);
        newLine();
    }
}

std::string storableName(const std::string& typed) {
    // Reading stops at a comma, takes a leading quote for a quoted text, skips leading blanks
    // and drops tabs: such names would shift every entry after them when the table is read.
    std::string name = typed.substr(std::min(typed.find_first_not_of(" \t"), typed.size()));
    for (char& c : name)
        if (c == ',' || c == '\r' || c == '\n') c = ' ';
    if (!name.empty() && name[0] == '"') name[0] = ' ';
    name.erase(0, std::min(name.find_first_not_of(" \t"), name.size()));
    std::erase(name, '\t');
    return name.empty() ? say(Text::tableNobody) : name;
}

// Puts the entry above the first one whose score it reaches, and drops the last; its place
// (1-5), or 0 when it reaches none.
int placeEntry(HighScoreTable& table, const HighScoreEntry& entry) {
    int place = 0;
    for (int i = 5; i >= 1; --i)
        if (table.entries[i - 1].score <= entry.score) place = i;
    if (place == 0) return 0;
    for (int i = 5; i > place; --i) table.entries[i - 1] = table.entries[i - 2];
    table.entries[place - 1] = entry;
    return place;
}

bool magentaOfferedFirst(int magentaTotal, int cyanTotal) {
    return cyanTotal <= magentaTotal;
}

namespace {
bool takesPart(const Game& game, const Worm& worm) {
    return worm.dead && !steeredByComputer(game, worm); // no name, no entry for the computer
}
} // namespace

std::array<bool, 2> tableTakes(const Game& game, HighScoreTable table, int magentaTotal,
                               int cyanTotal) {
    std::array<bool, 2> takes{};
    auto offer = [&](const Worm& worm, int total, bool& taken) {
        if (takesPart(game, worm))
            taken = placeEntry(table, {traitsOf(worm).tableEntry, std::int16_t(total), ""}) > 0;
    };
    if (magentaOfferedFirst(magentaTotal, cyanTotal)) {
        offer(game.magenta, magentaTotal, takes[0]);
        offer(game.cyan, cyanTotal, takes[1]);
    } else {
        offer(game.cyan, cyanTotal, takes[1]);
        offer(game.magenta, magentaTotal, takes[0]);
    }
    return takes;
}

std::optional<HighScoreEntry> offerHighScore(Game& game, HighScoreTable& table, const Worm& worm,
                                             int total, bool askAnyway) {
    if (!takesPart(game, worm)) return {};
    const WormTraits& traits = traitsOf(worm);
    int place = placeEntry(table, {traits.tableEntry, std::int16_t(total), ""});
    if (place == 0 && !askAnyway) return {};
    if (place > 0) showHighScores(game, table);
    int promptRow = traits.promptRow;
    moveTextCursor(promptRow, 30);
    setTextColor(traits.colour);
    printText(say(Text::tableNamePrompt));
    newLine();
    moveTextCursor(promptRow + 1, 30);
    setTextColor(15);
    std::optional<std::string> name = nameForTable(game, worm);
    moveTextCursor(promptRow, 30);
    printText(std::string(40, ' '));
    newLine();
    if (place == 0) return {}; // only the other machine's table takes it
    if (!name) return {};      // the game ended meanwhile: no entry without its name
    table.entries[place - 1].name = storableName(name->substr(0, 24));
    showHighScores(game, table);
    return table.entries[place - 1];
}

namespace {
const std::string tableFile = "vorpelix.top";
// How often a game waiting for the table's lock asks for it, and after how many asks it says
// that it waits: 10 s.
constexpr double lockAskSeconds = 0.1;
constexpr int asksBeforeSaying = 100;
constexpr int waitingRow = 4;

void writeEntries(const std::vector<HighScoreEntry>& entries) {
    for (const auto& entry : entries) {
        writeNumber(entry.kind);
        writeZoneGap();
        writeNumber(entry.score);
        writeZoneGap();
        writeText(storableName(entry.name));
        endLine();
    }
}

// The whole entries of a file of entry lines, as the table's lines are read.
std::vector<HighScoreEntry> readEntries(const std::string& name) {
    std::vector<HighScoreEntry> entries;
    FileProblem problem = tryOpenForReading(name);
    while (!problem.any()) {
        int kind = 0, score = 0;
        HighScoreEntry entry;
        if (!(problem = tryReadNumber(kind)).any() && !(problem = tryReadNumber(score)).any() &&
            !(problem = tryReadTextItem(entry.name)).any())
            entries.push_back({std::int16_t(kind), std::int16_t(score), entry.name});
    }
    tryCloseAllFiles(); // reading: nothing to write
    return entries;
}

// Puts into the table the entries of games cut short while they waited for its lock; the files
// they were kept in, to remove once the table is written.
std::vector<std::string> takePendingEntries(HighScoreTable& table) {
    std::vector<std::string> files = pendingFilesOf(tableFile);
    for (const auto& file : files)
        for (const auto& entry : readEntries(file)) placeEntry(table, entry);
    return files;
}

void saveTakingPending(const HighScoreTable& table, const std::vector<std::string>& taken) {
    saveHighScores(table);
    for (const auto& file : taken) removePendingFile(file);
}

// Waits for the table's lock. When another game holds it for 10 s (stopped, say, or on a disk
// that does not answer) the terminal is told once, and the window shows the table as it was
// read, without this round's entries, which are not in the file yet, and that they wait.
bool waitForTheTable(const Game& game, FileLock& lock, const HighScoreTable& asRead) {
    bool said = false;
    for (int asks = 1; !tryLockFile(lock, tableFile); ++asks) {
        if (asks == asksBeforeSaying) {
            printWarning(say(Text::tableLockHeld));
            showHighScores(game, asRead);
            moveTextCursor(waitingRow, 30);
            setTextColor(7);
            printText(say(Text::tableWaiting));
            newLine();
            said = true;
        }
        delaySeconds(lockAskSeconds);
    }
    return said;
}

// Entries that could not be written with the table go beside it, for its next write.
void keepEntriesBeside(const std::string& pending, const std::vector<HighScoreEntry>& entered) {
    openForWriting(pending);
    writeEntries(entered);
    if (tryCloseAllFiles().any()) return;
    printWarning(say(Text::tableEntriesKept, {pending}));
}
} // namespace

// Mended: two games sharing the folder each wrote back the table they had read at their round
// end, so the later one dropped the other's new entries. Under the table's lock the file is read
// again and this round's entries go into it by the same rule; the screen keeps what it showed.
// Mended: a game cut short while it waited for the lock lost the round's entries; they are kept
// for that beside the table, and go into it at its next write.
void saveRoundEntries(const Game& game, const HighScoreTable& asRead, const HighScoreTable& shown,
                      const std::vector<HighScoreEntry>& entered) {
    std::string pending = entered.empty() ? "" : newPendingName(tableFile);
    if (!entered.empty()) {
        openForWriting(pending);
        writeEntries(entered);
        keepForAnAbruptEnd(say(Text::tableEntriesWhat), tableFile);
    }
    FileLock lock;
    bool said = waitForTheTable(game, lock, asRead);
    HighScoreTable table = asRead;
    tryLoadHighScores(table); // gone or broken since: the table as this round read it
    std::vector<std::string> taken = takePendingEntries(table);
    for (const auto& entry : entered) placeEntry(table, entry);
    try {
        saveTakingPending(table, taken);
    } catch (const FileFailure&) {
        forgetKeptFile();
        if (!entered.empty()) keepEntriesBeside(pending, entered);
        throw;
    }
    forgetKeptFile();
    if (!said) return;
    moveTextCursor(waitingRow, 30);
    printText(std::string(40, ' '));
    newLine();
    showHighScores(game, shown);
}

void mergePendingEntries() {
    if (pendingFilesOf(tableFile).empty()) return;
    FileLock lock;
    if (!tryLockFile(lock, tableFile)) return; // the next round end's write takes them
    HighScoreTable table = loadHighScores();
    saveTakingPending(table, takePendingEntries(table));
}
