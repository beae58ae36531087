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

namespace {
void composeLevelFile(const std::string& fileName, const LevelFile& level) {
    openForWriting(fileName);
    for (const auto& row : level.levelRows) {
        writeText(row);
        endLine();
    }
    writeQuoted(level.levelTitle.substr(0, levelTitleLimit));
    endLine();
}
} // namespace

void writeLevelFile(const std::string& fileName, const LevelFile& level) {
    composeLevelFile(fileName, level);
    closeAllFiles();
}

void keepLevelFile(const std::string& fileName, const LevelFile& level, const std::string& what) {
    composeLevelFile(fileName, level);
    keepForAnAbruptEnd(what);
}
