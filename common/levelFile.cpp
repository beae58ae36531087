#include "levelFile.h"

#include "platform.h"

namespace {
LevelFile readOpenLevel() {
    LevelFile level;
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
} // namespace

LevelFile readLevelFile(const std::string& fileName) {
    openForReading(fileName);
    return readOpenLevel();
}

LevelFile readLevelBytes(const std::string& fileName, const std::string& bytes) {
    openBytesForReading(fileName, bytes);
    return readOpenLevel();
}

bool levelRowsValid(const LevelFile& level) {
    return levelRowsProblem(level).empty();
}

std::string levelRowsProblem(const LevelFile& level) {
    for (int i = 0; i < fieldSize; ++i) {
        size_t length = level.levelRows[i].size();
        if (length != fieldSize)
            return "row " + std::to_string(i + 1) + " has " + std::to_string(length) +
                   (length == 1 ? " character" : " characters") + " instead of 24";
    }
    return "";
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
