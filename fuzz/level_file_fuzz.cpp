// The level file reader and its check: any bytes as a level file.
#include "fuzz_support.h"
#include "headless.h"
#include "levelFile.h"

namespace {
bool hasAny(const std::string& text, const char* set) {
    return text.find_first_of(set) != std::string::npos;
}

// Rows and a name that the writer's bytes carry back unchanged.
bool carriable(const LevelFile& level) {
    for (const auto& row : level.levelRows)
        if (hasAny(row, ",\r\n\t") || row.empty() || row[0] == ' ' || row[0] == '"') return false;
    return !hasAny(level.levelTitle, "\"");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    fuzz::InWorkFolder here;
    const std::string bytes = fuzz::freshInput(data, size, "input.vrx");
    LevelFile level;
    try {
        level = readLevelFile("input.vrx");
    } catch (const FileFailure& failure) {
        require(failure.message.find("input.vrx") != std::string::npos,
                "the failure names the file: " + failure.message);
        require(fuzz::readFile("input.vrx") == bytes, "a failed read leaves the file alone");
        return 0;
    }
    require(fuzz::readFile("input.vrx") == bytes, "reading leaves the file alone");
    bool allOf24 = true;
    for (const auto& row : level.levelRows) allOf24 = allOf24 && row.size() == fieldSize;
    require(levelRowsValid(level) == allOf24, "the check is exactly the row lengths");
    if (!allOf24) return 0;

    // The game lays out an accepted level whatever its characters.
    Game game = fuzz::gameWithTiles();
    setGraphicsMode();
    parseLevel(game, level.levelRows);
    for (auto code : game.playfield.cells)
        require(code == Empty || code == Wall || (code >= Food1 && code <= Food4) || code == Poop,
                "a level character's cell code");

    // A level as the editor would save it again reads back as it was (the name cut to 24).
    if (!carriable(level)) return 0;
    writeLevelFile("again.vrx", level);
    LevelFile again = readLevelFile("again.vrx");
    require(again.levelRows == level.levelRows, "the rows read back");
    require(again.levelTitle == level.levelTitle.substr(0, levelTitleLimit), "the name reads back");
    require(levelRowsValid(again), "a written level is valid");
    return 0;
}
