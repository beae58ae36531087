#include "levelFile.h"

#include "platform.h"

LevelFile readLevelFile(const std::string& fileName) {
    LevelFile level;
    openForReading(fileName);
    try {
        for (auto& row : level.levelRows) row = readTextItem();
        level.levelTitle = readTextItem();
    } catch (...) {
        closeAllFiles();
        throw;
    }
    closeAllFiles();
    return level;
}

bool levelRowsValid(const LevelFile& level) {
    for (const auto& row : level.levelRows)
        if (row.size() != levelSize) return false;
    return true;
}

void writeLevelFile(const std::string& fileName, const LevelFile& level) {
    openForWriting(fileName);
    for (const auto& row : level.levelRows) {
        writeText(row);
        endLine();
    }
    writeQuoted(level.levelTitle.substr(0, levelTitleLimit));
    endLine();
    closeAllFiles();
}
