// Channel 1: the reading and writing rules that level, score and table files rely on.
#include "support.h"

namespace {
using Files = PlatformTest;

// Reads exactly count items from a file of its own. The count must not exceed what the content
// holds, because a read past the end throws.
std::vector<std::string> itemsOf(const std::string& content, int count) {
    TemporaryFolder here;
    here.write("f.txt", content);
    openForReading("f.txt");
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) items.push_back(readTextItem());
    closeAllFiles();
    return items;
}

// An unquoted item loses its leading blanks but keeps its trailing ones, and a comma or CR LF ends
// it. Inside quotes a comma is plain text. Blanks and the line end after a closing quote are
// swallowed too, otherwise "next" would come after an extra empty item.
TEST_F(Files, TextItems) {
    struct Case {
        std::string content;
        std::vector<std::string> items;
    } cases[] = {
        {"abc\r\ndef\r\n", {"abc", "def"}},
        {"  lead,trail  \r\n", {"lead", "trail  "}},
        {"\"quoted, with comma\"   \r\nnext\r\n", {"quoted, with comma", "next"}},
        {"\"a\"\"b\"\r\n", {"a", "b"}},       // a quote ends the item, the next one follows
        {"x\ty\nz\r\nw", {"xyz", "w"}},       // tabs and line feeds are dropped
        {"one\ntwo\nthree", {"onetwothree"}}, // LF alone does not end an item
        {"\"\"\r\n", {""}},
        {"\"open to the end", {"open to the end"}},
    };
    for (const auto& c : cases) EXPECT_EQ(itemsOf(c.content, int(c.items.size())), c.items);
}

// The CR LF after "row" belongs to that item, so the second read finds nothing left and throws
// instead of returning an empty item.
TEST_F(Files, ReadingPastTheEndFailsNamingTheFile) {
    folder.write("short.vrx", "row\r\n");
    openForReading("short.vrx");
    EXPECT_EQ(readTextItem(), "row");
    try {
        readTextItem();
        FAIL() << "read past the end";
    } catch (const FileFailure& failure) {
        EXPECT_NE(failure.message.find("short.vrx"), std::string::npos) << failure.message;
        EXPECT_NE(failure.message.find("end"), std::string::npos) << failure.message;
    }
}

TEST_F(Files, OpeningAMissingFileFailsNamingIt) {
    try {
        openForReading("vorpelix.scr");
        FAIL();
    } catch (const FileFailure& failure) {
        EXPECT_NE(failure.message.find("vorpelix.scr"), std::string::npos);
    }
}

// Numbers are split at blanks as well as commas, and a run of blanks counts as one separator.
// Values are clamped to 16 bits, so 99999 gives 32767. In the last case the tab and line feed are
// dropped, the blanks part 1 from 2, and a lone CR ends the line.
TEST_F(Files, Numbers) {
    struct Case {
        std::string content;
        std::vector<int> numbers;
    } cases[] = {
        {" 0             0 \r\n", {0, 0}},
        {" 123          45 \r\n", {123, 45}},
        {"-7,8\r\n", {-7, 8}},
        {"\r\n 5 \r\n", {0, 5}},  // an empty line reads as 0
        {"abc 12x\r\n", {0, 12}}, // text that is not a number reads as 0
        {"99999 -99999\r\n", {32767, -32768}},
        {" 1 \t\n 2\r", {1, 2}},
    };
    for (const auto& c : cases) {
        folder.write("n.txt", c.content);
        openForReading("n.txt");
        std::vector<int> got;
        for (size_t i = 0; i < c.numbers.size(); ++i) got.push_back(readNumber());
        closeAllFiles();
        EXPECT_EQ(got, c.numbers) << c.content;
    }
}

// Each number carries a blank on both sides, so " 123 " fills 5 columns and the gap adds 9 to
// reach column 14. In the second file " 1 " takes 3 and needs 11, then " 57 " ends at column 18
// and needs 10 to reach 28.
TEST_F(Files, NumbersAndZoneGapsWriteTheScoreLayout) {
    openForWriting("vorpelix.scr");
    writeNumber(123);
    writeZoneGap();
    writeNumber(45);
    endLine();
    closeAllFiles();
    EXPECT_EQ(folder.read("vorpelix.scr"), " 123 " + std::string(9, ' ') + " 45 \r\n");

    openForWriting("t.txt");
    writeNumber(1);
    writeZoneGap();
    writeNumber(57);
    writeZoneGap();
    writeText("ei kukaan");
    endLine();
    writeText(std::string(14, 'x'));
    writeZoneGap(); // a full zone gets a whole gap of its own
    // The inner quote is written as it stands, neither doubled nor escaped.
    writeQuoted("a\"b");
    endLine();
    closeAllFiles();
    EXPECT_EQ(folder.read("t.txt"), " 1 " + std::string(11, ' ') + " 57 " + std::string(10, ' ') +
                                        "ei kukaan\r\n" + std::string(14, 'x') +
                                        std::string(14, ' ') + "\"a\"b\"\r\n");
}

TEST_F(Files, AWriteReplacesTheFileOnlyWhenComplete) {
    folder.write("keep.txt", "old");
    openForWriting("keep.txt");
    writeText("new");
    EXPECT_EQ(folder.read("keep.txt"), "old"); // nothing changes before the close
    closeAllFiles();
    EXPECT_EQ(folder.read("keep.txt"), "new");
    int entries = 0;
    // c_str() is never null, so each directory entry adds one; a leftover temporary file would
    // make the count 2.
    for (auto& e : std::filesystem::directory_iterator(folder.path()))
        entries += bool(e.path().c_str());
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

// The folder "sub/missing" does not exist, yet the error is expected only from closeAllFiles(): an
// exception from opening or writing would escape and fail the test.
TEST_F(Files, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    folder.write("keep.txt", "old");
    std::filesystem::create_directory(folder.path() / "sub");
    openForWriting("sub/missing/keep.txt");
    writeText("new");
    EXPECT_THROW(closeAllFiles(), FileFailure);
    EXPECT_EQ(folder.read("keep.txt"), "old");
}

// The expected list is in name order although "b.vrx" is written first, so the search must not
// return names in creation order. "dir.vrx" fits the mask but is left out as a directory.
TEST_F(Files, SearchMatchesTheMaskInAnyLetterCaseAndOnlyRegularFiles) {
    folder.write("b.vrx", "");
    folder.write("A.VRX", "");
    folder.write("c.Vrx", "");
    folder.write("d.txt", "");
    folder.write("kentt\xC3\xA4.vrx", ""); // UTF-8 on disk, code page 437 in the program
    std::filesystem::create_directory(folder.path() / "dir.vrx");
    std::vector<std::string> found;
    // findNextFile() takes no mask and continues the search begun by findFirstFile(); an empty
    // name marks the end, and asking again still gives an empty name.
    for (auto name = findFirstFile("*.VRX"); !name.empty(); name = findNextFile())
        found.push_back(name);
    EXPECT_EQ(found, (std::vector<std::string>{"A.VRX", "b.vrx", "c.Vrx", "kentt\x84.vrx"}));
    EXPECT_EQ(findNextFile(), "");
    // Byte 84 hex is the code page 437 form of the letter stored on disk as C3 A4. Opening a
    // missing file throws, so this call needs no further check.
    openForReading("kentt\x84.vrx"); // and the name opens the same file
    closeAllFiles();
}

// The second reset passes no arguments and must clear the tail left by the first.
TEST(CommandLine, TheTailIsTheArgumentsJoinedByBlanks) {
    headlessReset(startWith({"/a", "/K:mets\x84"}));
    EXPECT_EQ(commandTail(), "/a /K:mets\x84");
    headlessReset();
    EXPECT_EQ(commandTail(), "");
}
} // namespace
