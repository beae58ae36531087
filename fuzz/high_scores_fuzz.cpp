// The high-score reader: any bytes as vorpelix.top, loaded, shown and saved as a round end does.
#include "fuzz_support.h"
#include "headless.h"
#include "highScores.h"

namespace {
bool sameTable(const HighScoreTable& a, const HighScoreTable& b) {
    for (size_t i = 0; i < a.entries.size(); ++i)
        if (a.entries[i].kind != b.entries[i].kind || a.entries[i].score != b.entries[i].score ||
            a.entries[i].name != b.entries[i].name)
            return false;
    return true;
}

// A name that the game would store unchanged and that its line carries back.
bool carriable(const std::string& name) {
    return storableName(name) == name && name.find_first_of("\r\n") == std::string::npos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    fuzz::InWorkFolder here;
    const std::string bytes = fuzz::freshInput(data, size, "vorpelix.top");
    HighScoreTable table;
    try {
        table = loadHighScores();
    } catch (const FileFailure& failure) {
        require(failure.message.find("vorpelix.top") != std::string::npos,
                "the failure names the file: " + failure.message);
        require(fuzz::readFile("vorpelix.top") == bytes, "a failed read leaves the file alone");
        return 0;
    }
    require(fuzz::readFile("vorpelix.top") == bytes, "reading leaves the file alone");
    setGraphicsMode();
    showHighScores(fuzz::gameWithTiles(), table);

    // Saved again, a table of names the game itself could have stored reads back the same.
    bool allCarriable = true;
    for (const auto& entry : table.entries) allCarriable = allCarriable && carriable(entry.name);
    if (!allCarriable) return 0;
    saveHighScores(table);
    HighScoreTable again = loadHighScores();
    require(sameTable(again, table), "the table reads back");
    return 0;
}
