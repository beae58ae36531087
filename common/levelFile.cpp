#include "levelFile.h"

#include "platform.h"

FileProblem tryReadLevelFile(const std::string& fileName, LevelFile& level) {
    LevelFile read;
    FileProblem problem = tryOpenForReading(fileName);
    for (auto& row : read.levelRows)
        if (!problem.any()) problem = tryReadTextItem(row);
    if (!problem.any()) problem = tryReadTextItem(read.levelTitle);
    tryCloseAllFiles(); // reading: nothing to write
    if (!problem.any()) level = std::move(read);
    return problem;
}

LevelFile readLevelFile(const std::string& fileName) {
    LevelFile level;
    failOnProblem(tryReadLevelFile(fileName, level));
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

FileProblem tryWriteLevelFile(const std::string& fileName, const LevelFile& level) {
    composeLevelFile(fileName, level);
    return tryCloseAllFiles();
}

void writeLevelFile(const std::string& fileName, const LevelFile& level) {
    failOnProblem(tryWriteLevelFile(fileName, level));
}

void keepLevelFile(const std::string& fileName, const LevelFile& level, const std::string& what) {
    composeLevelFile(fileName, level);
    keepForAnAbruptEnd(what);
}
