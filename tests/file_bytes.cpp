/*
 * Builds in memory the exact text of level, score and table files, so tests can supply or expect
 * whole files without the game's own writers. Score and table lines both go through one helper
 * that pads items to 14-character zones, while level rows are joined plainly and followed by a
 * quoted title.
 */
#include "file_bytes.h"

#include "platform.h"

namespace {
// Items separated as writeZoneGap() separates them: up to the next 14-character zone.
std::string zoneLine(const std::vector<std::string>& items) {
    std::string line;
    for (size_t i = 0; i < items.size(); ++i) {
        line += items[i];
        // The gap runs to the next multiple of 14: after 5 characters it is 9 blanks, after
        // exactly 14 a full 14. The last item gets none.
        if (i + 1 < items.size()) line += std::string(14 - line.size() % 14, ' ');
    }
    return line + "\r\n";
}
} // namespace

std::array<std::string, fieldSize> levelRows(const std::vector<CellMark>& marks) {
    std::array<std::string, fieldSize> rows;
    rows.fill(std::string(fieldSize, '.'));
    // x and y must lie in 0..fieldSize-1, as the indexing is unchecked; a later mark on the same
    // cell wins.
    for (const auto& m : marks) rows[m.y][m.x] = m.c;
    return rows;
}

std::string levelFileBytes(const std::array<std::string, fieldSize>& rows,
                           const std::string& title) {
    std::string out;
    for (const auto& row : rows) out += row + "\r\n";
    return out + "\"" + title + "\"\r\n";
}

std::string scoreFileBytes(int magenta, int cyan) {
    return zoneLine({formatNumber(magenta), formatNumber(cyan)});
}

std::string tableFileBytes(const std::array<HighScoreEntry, 5>& entries) {
    std::string out;
    for (const auto& e : entries)
        out += zoneLine({formatNumber(e.kind), formatNumber(e.score), e.name});
    return out;
}

std::array<HighScoreEntry, 5> tableOfScores(const std::array<int, 5>& scores) {
    std::array<HighScoreEntry, 5> entries;
    for (int i = 0; i < 5; ++i)
        entries[i] = {3, std::int16_t(scores[i]), "n" + std::to_string(i + 1)};
    return entries;
}
