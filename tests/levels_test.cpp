// The shipped level pack: every file in levels/ is well formed, accepted and playable.
#include "game_support.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

// A row may hold these ten characters and no others; passable() lets a worm through five of them,
// the full stop and the digits.
const std::string levelCharacters = ".1234&#%!:";

// Every file the game would take for a level: names ending in .vrx in any letter case.
std::vector<std::string> shippedLevels() {
    std::vector<std::string> names;
    // With an error code a missing folder gives an empty range instead of an exception, and
    // LevelPack's count then fails with the folder's name.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sourcePath("levels"), error)) {
        std::string name = entry.path().filename().string();
        // More than four characters, so that a name that is nothing but the extension is left out
        // and substr never starts before the name.
        if (name.size() > 4 && upperCase(name.substr(name.size() - 4)) == ".VRX")
            names.push_back(name);
    }
    // A directory is read in no particular order; sorting keeps the tests in the same order from
    // one machine to another.
    std::sort(names.begin(), names.end());
    return names;
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The lines of the file without their CR LF; empty when some line is not ended by CR LF.
std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) return {};
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    // The search above only splits at the pair, so a line can still hold a lone CR or LF:
    // "a\nb\r\n" arrives here as one line.
    for (const auto& line : lines)
        if (line.find_first_of("\r\n") != std::string::npos) return {};
    return lines;
}

bool passable(char c) {
    return c == '.' || (c >= '1' && c <= '4');
}

TEST(LevelPack, HoldsAtLeastTwelveLevels) {
    EXPECT_GE(shippedLevels().size(), 12u) << "in " << sourcePath("levels");
}

class ShippedLevel : public PlatformTest, public ::testing::WithParamInterface<std::string> {
  protected:
    std::string name = GetParam();
    std::string bytes = fileBytes(fs::path(sourcePath("levels")) / GetParam());
};

TEST_P(ShippedLevel, FollowsTheFileFormatExactly) {
    std::string stem = name.substr(0, name.size() - 4);
    EXPECT_EQ(name.substr(stem.size()), ".vrx") << name;
    EXPECT_TRUE(!stem.empty() && stem.size() <= 8) << name << ": at most 8 characters + .vrx";
    EXPECT_TRUE(
        std::all_of(stem.begin(), stem.end(),
                    [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
        << name << ": a lower-case file name";

    auto lines = crlfLines(bytes);
    ASSERT_EQ(lines.size(), 25u) << name << ": 25 lines, each ended by CR LF";
    for (int y = 0; y < fieldSize; ++y) {
        EXPECT_EQ(lines[y].size(), 24u) << name << ": row " << y;
        EXPECT_TRUE(lines[y].find_first_not_of(levelCharacters) == std::string::npos)
            << name << ": row " << y << " \"" << lines[y] << "\"";
    }
    const std::string& last = lines[24];
    // A line of a single quote mark would pass as its own first and last character, and size() - 2
    // would wrap round.
    ASSERT_GE(last.size(), 2u) << name;
    EXPECT_TRUE(last.front() == '"' && last.back() == '"') << name << ": quoted name " << last;
    std::string title = last.substr(1, last.size() - 2);
    EXPECT_TRUE(!title.empty() && title.size() <= 24) << name << ": name of 1 to 24 characters";
    // Taken as unsigned, so that letters above 0x7F are not negative and counted as control
    // characters where char is signed.
    EXPECT_TRUE(std::none_of(title.begin(), title.end(),
                             [](unsigned char c) { return c == '"' || c < 0x20 || c == 0x7F; }))
        << name << ": no quote or control character in the name";
}

TEST_P(ShippedLevel, IsReadAndChosenByTheGame) {
    auto lines = crlfLines(bytes);
    ASSERT_EQ(lines.size(), 25u) << name;
    // The fixture's folder then holds this level and no other, so chooseLevel() has one name to
    // find and its index, counted from 1, is 1.
    folder.write(name, bytes);

    LevelFile level = readLevelFile(name);
    ASSERT_TRUE(levelRowsValid(level)) << name;
    for (int y = 0; y < fieldSize; ++y)
        EXPECT_EQ(level.levelRows[y], lines[y]) << name << ": row " << y;
    EXPECT_EQ("\"" + level.levelTitle + "\"", lines[24]) << name;

    Game game;
    chooseLevel(game);
    EXPECT_EQ(game.levelNames, std::vector<std::string>{name});
    EXPECT_EQ(game.levelIndex, 1) << name;
    EXPECT_EQ(game.level.levelTitle, level.levelTitle) << name;
    EXPECT_EQ(game.level.levelRows, level.levelRows) << name;
}

TEST_P(ShippedLevel, IsPlayableForBothWorms) {
    auto lines = crlfLines(bytes);
    ASSERT_EQ(lines.size(), 25u) << name;
    std::vector<std::string> rows(lines.begin(), lines.begin() + fieldSize);
    for (const auto& row : rows) ASSERT_EQ(row.size(), 24u) << name;
    // Everything outside the field reads as #, which is not passable, so the runs and the flood
    // fill below stop at the edge without bounds checks of their own.
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x > 23 || y > 23 ? '#' : rows[y][x]; };
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

    for (auto [sx, sy] : {std::pair{3, 3}, std::pair{20, 20}}) {
        EXPECT_EQ(at(sx, sy), '.') << name << ": start cell (" << sx << ", " << sy << ")";
        // The longest straight run of safe cells away from the start cell.
        int run = 0;
        // From (3, 3) leftwards over free cells the count goes through x = 2, 1, 0 and stops at
        // -1, a run of 3.
        for (const auto& s : steps) {
            int length = 0;
            while (passable(at(sx + s[0] * (length + 1), sy + s[1] * (length + 1)))) ++length;
            run = std::max(run, length);
        }
        EXPECT_GE(run, 3) << name << ": free run from (" << sx << ", " << sy << ")";
    }

    int freeCells = 0;
    for (const auto& row : rows) freeCells += int(std::count(row.begin(), row.end(), '.'));
    EXPECT_GE(freeCells, 150) << name << ": free cells for items";

    // Flood fill from the magenta start over free and food cells: the cyan start and every free
    // cell (where items and the hole appear) must be within reach.
    std::vector<std::string> reached(fieldSize, std::string(24, ' '));
    std::vector<std::pair<int, int>> todo{{3, 3}};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        // The magenta start is let through even when it is not passable, so that a bad start cell
        // does not also make every other cell count as unreachable. This test comes before reached
        // is indexed, as it also turns away coordinates outside the field.
        if (!passable(at(x, y)) && !(x == 3 && y == 3)) continue;
        if (reached[y][x] == '*') continue;
        reached[y][x] = '*';
        for (const auto& s : steps) todo.push_back({x + s[0], y + s[1]});
    }
    EXPECT_EQ(reached[20][20], '*') << name << ": the start cells are not connected";
    int outOfReach = 0;
    std::string first;
    // The counter is raised in the condition itself, so first keeps the first such cell, row by
    // row, while outOfReach goes on counting.
    for (int y = 0; y < fieldSize; ++y)
        for (int x = 0; x < 24; ++x)
            if (rows[y][x] == '.' && reached[y][x] != '*' && outOfReach++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    EXPECT_EQ(outOfReach, 0) << name << ": free cells out of reach of the worms, the first "
                             << first;
}

// GoogleTest takes only letters, digits and underscores in these names and wants them unique
// within the suite, so two stems that differ only in replaced characters would collide.
std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string stem = info.param.substr(0, info.param.find('.'));
    std::replace_if(
        stem.begin(), stem.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return stem;
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::ValuesIn(shippedLevels()), testName);
} // namespace
