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

// Mended: two games sharing the folder each wrote back the table they had read at their round
// end, so the later one dropped the other's new entries. Under the table's lock the file is read
// again and this round's entries go into it by the same rule; the screen keeps what it showed.
void saveRoundEntries(const HighScoreTable& asRead, const std::vector<HighScoreEntry>& entered) {
    FileLock lock("vorpelix.top");
    HighScoreTable table = asRead;
    tryLoadHighScores(table); // gone or broken since: the table as this round read it
    for (const auto& entry : entered) placeEntry(table, entry);
    saveHighScores(table);
}
