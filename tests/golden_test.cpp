// Golden replays: every case in tests/golden/ played whole, its outcome compared with the
// recorded one. VORPELIX_GOLDEN_RECORD=1 writes the outcomes instead; git diff then shows what a
// change of the game changed.
#include "replay.h"
#include "support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sourcePath("tests/golden")))
        if (entry.path().extension() == ".case") names.push_back(entry.path().stem());
    std::sort(names.begin(), names.end());
    return names;
}

// The first line in which the two texts differ, for the failure message.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected), b(actual);
    std::string lineA, lineB;
    for (int line = 1;; ++line) {
        bool moreA = bool(std::getline(a, lineA)), moreB = bool(std::getline(b, lineB));
        if (!moreA && !moreB) return "";
        if (lineA != lineB || moreA != moreB)
            return "line " + std::to_string(line) + ":\n  recorded: " + (moreA ? lineA : "(end)") +
                   "\n  now:      " + (moreB ? lineB : "(end)");
    }
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, ReplaysAsRecorded) {
    const std::filesystem::path base = sourcePath("tests/golden/" + GetParam());
    ReplayCase replay = parseReplayCase(readWhole(base.string() + ".case"));
    ASSERT_FALSE(replay.rounds.empty());
    std::string outcome;
    {
        TemporaryFolder folder;
        outcome = runReplay(replay);
    }
    const std::string expectedPath = base.string() + ".expected";
    if (std::getenv("VORPELIX_GOLDEN_RECORD")) {
        std::ofstream(expectedPath, std::ios::binary) << outcome;
        GTEST_SKIP() << "recorded " << expectedPath;
    }
    ASSERT_TRUE(std::filesystem::exists(expectedPath)) << "no recording: VORPELIX_GOLDEN_RECORD=1";
    std::string expected = readWhole(expectedPath);
    EXPECT_TRUE(expected == outcome) << firstDifference(expected, outcome);
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(caseNames()),
                         [](const auto& info) { return info.param; });
} // namespace
