#include "highScores.h"

HighScoreTable loadHighScores() {
    HighScoreTable table;
    openForReading("vorpelix.top");
    for (auto& entry : table.entries) {
        entry.kind = std::int16_t(readNumber());
        entry.score = std::int16_t(readNumber());
        entry.name = readTextItem();
    }
    closeAllFiles();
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
    return name.empty() ? "ei kukaan" : name;
}

void offerHighScore(Game& game, HighScoreTable& table, const Worm& worm, int total) {
    if (!worm.dead || steeredByComputer(game, worm)) return; // no name, no entry for the computer
    int place = 0;
    for (int i = 5; i >= 1; --i)
        if (table.entries[i - 1].score <= total) place = i;
    if (place == 0) return;
    for (int i = 5; i > place; --i) table.entries[i - 1] = table.entries[i - 2];
    const WormTraits& traits = traitsOf(worm);
    table.entries[place - 1] = {traits.tableEntry, std::int16_t(total), ""};
    showHighScores(game, table);
    int promptRow = traits.promptRow;
    moveTextCursor(promptRow, 30);
    setTextColor(traits.colour);
    printText("Anna nimesi parhaiden matojen listalle!");
    newLine();
    moveTextCursor(promptRow + 1, 30);
    setTextColor(15);
    std::string name = nameForTable(game, worm);
    moveTextCursor(promptRow, 30);
    printText(std::string(40, ' '));
    newLine();
    table.entries[place - 1].name = storableName(name.substr(0, 24));
    showHighScores(game, table);
}
