#include "levelFile.h"

#include "platform.h"

namespace {
// The 25 items of channel 1, opened with `problem` (none when it opened).
FileProblem readOpenLevel(FileProblem problem, LevelFile& level) {
    // Filled aside and moved into `level` only once all 25 items are read, so a failed read leaves
    // the caller's level as it was.
    LevelFile read;
    // After the first problem the remaining reads are skipped, so that problem is the one
    // returned; the close below still runs.
    for (auto& row : read.levelRows)
        if (!problem.any()) problem = tryReadTextItem(row);
    if (!problem.any()) problem = tryReadTextItem(read.levelTitle);
    tryCloseAllFiles(); // reading: nothing to write
    if (!problem.any()) level = std::move(read);
    return problem;
}
} // namespace

FileProblem tryReadLevelFile(const std::string& fileName, LevelFile& level) {
    return readOpenLevel(tryOpenForReading(fileName), level);
}

FileProblem tryReadLevelBytes(const std::string& fileName, const std::string& bytes,
                              LevelFile& level) {
    openBytesForReading(fileName, bytes);
    return readOpenLevel({}, level);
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
            return length == 1 ? say(Text::levelRowOneCharacter, {std::to_string(i + 1)})
                               : say(Text::levelRowCharacters,
                                     {std::to_string(i + 1), std::to_string(length)});
    }
    return "";
}

namespace {
// Leaves the output open: the caller decides whether it is closed as a file or kept for an abrupt
// end.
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
