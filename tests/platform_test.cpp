// The platform semantics the programs rely on, on the headless backend.
#include "screen.h"
#include "support.h"

#include <bit>
#include <cmath>
#include <functional>

namespace {
// Starts each test in graphics mode; the base class has to set up the platform first.
class Screen : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        setGraphicsMode();
    }
    // Counts pixels by the colour number stored in them, not by the colour the palette shows, so
    // palette changes do not affect it.
    int count(int colour) const {
        int n = 0;
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x) n += pixelAt(x, y) == colour;
        return n;
    }
};

struct MarkCase {
    const char* what;
    std::function<void()> draw;
    // The expected figures fit blocks 20 pixels wide in bands 16 high: x 25 to 64 touches blocks
    // 1, 2 and 3, and y 30 to 33 touches bands 1 and 2, so the fillBox case expects 3 * 2. The
    // text running off the bottom right corner scrolls, which changes the whole screen.
    int blocks; // blocks marked: those the drawing's rectangle touches
};

// The SDL host redraws only the marked blocks: a changed pixel outside them would stay stale in
// the window.
TEST_F(Screen, EveryDrawingMarksTheBlocksItChanges) {
    // Colour 9 shows up in both paste cases: a plain paste turns the background 7 into 9, and an
    // XOR paste turns it into 7 ^ 9 = 14.
    TileImage tile{20, 20, std::vector<std::uint8_t>(400, 9)};
    const MarkCase cases[] = {
        {"fillBox", [] { fillBox(25, 30, 64, 33, 4); }, 3 * 2},
        {"drawBox", [] { drawBox(0, 0, 19, 15, 2); }, 1},
        {"drawLine", [] { drawLine(300, 479, 339, 448, 14); }, 2 * 2},
        {"setPixel", [] { setPixel(639, 479, 1); }, 1},
        {"pasteTile", [&] { pasteTile(110, 230, tile); }, 2 * 2},
        {"pasteTileXor", [&] { pasteTileXor(620, 0, tile); }, 2},
        {"printText", [] { moveTextCursor(3, 2), printText("ab"); }, 2},
        {"printText off the right edge", [] { moveTextCursor(30, 80), printText("xy"); },
         screen::blockCount * screen::bandCount},
        {"clearScreen", [] { clearScreen(); }, screen::blockCount * screen::bandCount},
    };
    setTextColor(15);
    for (const MarkCase& c : cases) {
        // Colour 7 differs from what each case draws, so a touched pixel shows as changed.
        fillBox(0, 0, screenWidth - 1, screenHeight - 1, 7);
        std::vector<int> before;
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x) before.push_back(pixelAt(x, y));
        // The background fill marks blocks too. Clearing the marks after it leaves just those of
        // the drawing under test.
        for (auto& blocks : screen::state().changedBlocks) blocks = 0;
        c.draw();
        // Each band has one word of marks, in which bit x / blockWidth stands for a block.
        auto marked = [](int x, int y) {
            return (screen::state().changedBlocks[y / screen::bandHeight] >>
                    (x / screen::blockWidth)) &
                   1;
        };
        int unmarked = 0, markedCount = 0;
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x)
                unmarked += pixelAt(x, y) != before[y * screenWidth + x] && !marked(x, y);
        for (const auto& blocks : screen::state().changedBlocks)
            markedCount += std::popcount(std::uint32_t(blocks));
        // The two checks work as a pair: this one catches too few marks, and the count below
        // catches too many, which marking the whole screen every time would otherwise hide.
        EXPECT_EQ(unmarked, 0) << c.what << ": changed pixels outside the marked blocks";
        EXPECT_EQ(markedCount, c.blocks) << c.what;
    }
}

TEST_F(Screen, BoxesAndLinesIncludeBothCorners) {
    fillBox(10, 20, 13, 22, 5);
    EXPECT_EQ(count(5), 4 * 3);
    EXPECT_EQ(pixelAt(10, 20), 5);
    EXPECT_EQ(pixelAt(13, 22), 5);
    EXPECT_EQ(pixelAt(14, 22), 0);
    drawBox(100, 100, 104, 103, 6);
    // The outline is 5 wide and 4 high: two full rows of 5, plus the 2 rows between them with one
    // pixel at each side, so 14 pixels and no corner counted twice.
    EXPECT_EQ(count(6), 5 * 2 + 2 * 2);
    EXPECT_EQ(pixelAt(102, 101), 0);
    drawLine(200, 10, 200, 479, 7);
    // From y 10 to 479 with both ends included: 479 - 10 + 1 = 470.
    EXPECT_EQ(count(7), 470);
    drawLine(300, 5, 309, 5, 9);
    EXPECT_EQ(count(9), 10);
}

TEST_F(Screen, DrawingOutsideTheScreenIsClipped) {
    fillBox(-50, -50, 700, 900, 3);
    EXPECT_EQ(count(3), screenWidth * screenHeight);
    // Clipping has to drop the edges that lie outside. Clamping the corners to the screen instead
    // would draw a frame along its border.
    drawBox(-1, -1, 640, 480, 4); // the whole outline lies outside
    EXPECT_EQ(count(4), 0);
    // x 640 is one past the right edge and must not turn up as x 0 of the next row.
    setPixel(640, 0, 2);
    EXPECT_EQ(count(2), 0);
}

TEST_F(Screen, TilesKeepAttributesWhileThePaletteHidesThem) {
    // With entries 1 to 15 set to 0, everything shows black while the pixels keep their numbers. A
    // capture that read shown colours would lose the picture.
    for (int a = 1; a < 16; ++a) setPaletteEntry(a, 0);
    for (int i = 0; i < 400; ++i) setPixel(i % 20, i / 20, i % 16);
    EXPECT_EQ(headlessShownColour(7, 0), 0x000000u);
    TileImage tile = captureTile(0, 0, 19, 19);
    clearScreen();
    resetPalette();
    pasteTile(300, 200, tile);
    // Pixel i of the tile lies at column i % 20, row i / 20, and carries i % 16, the same rule
    // that drew it.
    for (int i = 0; i < 400; ++i) ASSERT_EQ(pixelAt(300 + i % 20, 200 + i / 20), i % 16);
    EXPECT_EQ(headlessShownColour(300 + 7, 200), 0xAAAAAAu);
    EXPECT_EQ(headlessShownColour(300 + 13, 200), 0xFF55FFu);
}

TEST_F(Screen, XorPasteTwiceRestoresTheScreen) {
    for (int i = 0; i < 400; ++i) setPixel(40 + i % 20, 60 + i / 20, (i * 7) % 16);
    TileImage before = captureTile(40, 60, 59, 79);
    // The solid tile is made in the top left corner, clear of the square at (40, 60) that is being
    // tested.
    fillBox(0, 0, 19, 19, 15);
    TileImage cursor = captureTile(0, 0, 19, 19);
    pasteTileXor(40, 60, cursor);
    // With 15 the XOR flips all four colour bits. The first pixel was 0, so it becomes 15, and a
    // second paste brings it back.
    EXPECT_EQ(pixelAt(40, 60), 15 ^ before.pixels[0]);
    pasteTileXor(40, 60, cursor);
    EXPECT_EQ(captureTile(40, 60, 59, 79).pixels, before.pixels);
}

TEST_F(Screen, PaletteChangesShowOnPixelsAlreadyDrawn) {
    fillBox(0, 0, 9, 9, 12);
    EXPECT_EQ(headlessShownColour(5, 5), 0xFF5555u);
    setPaletteEntry(12, 1);
    // Nothing is redrawn between the checks: the palette is applied when a colour is looked up,
    // not when a pixel is drawn.
    EXPECT_EQ(headlessShownColour(5, 5), 0x0000AAu);
    resetPalette();
    EXPECT_EQ(headlessShownColour(5, 5), 0xFF5555u);
}

TEST_F(Screen, TextUsesTheColourOnBlackAndWrapsAtColumn80) {
    fillBox(0, 0, 639, 479, 8);
    setTextColor(14);
    moveTextCursor(2, 80);
    printText("AB");
    int lit = 0, black = 0;
    // Row 2, column 80 is the 8 x 16 cell at x 632 to 639, y 16 to 31, which makes the 128 pixels
    // counted below. Background colour 8 must not survive in it.
    for (int y = 16; y < 32; ++y)
        for (int x = 632; x < 640; ++x) lit += pixelAt(x, y) == 14, black += pixelAt(x, y) == 0;
    EXPECT_GT(lit, 10);
    EXPECT_EQ(lit + black, 128); // the cell is text colour on colour 0, nothing else
    int second = 0;
    for (int y = 32; y < 48; ++y)
        for (int x = 0; x < 8; ++x) second += pixelAt(x, y) == 14;
    EXPECT_GT(second, 10); // "B" went on at the start of row 3
}

TEST_F(Screen, TextBelowTheLastRowScrollsTheScreenUp) {
    fillBox(0, 0, 7, 15, 9);   // row 1
    fillBox(0, 16, 7, 31, 10); // row 2
    moveTextCursor(30, 1);
    setTextColor(15);
    printText("X");
    newLine(); // the cursor would be on row 31
    // What was row 2 now fills row 1, and the old row 1 is gone: a scroll moves the picture 16
    // pixels up.
    EXPECT_EQ(pixelAt(0, 0), 10);
    EXPECT_EQ(pixelAt(0, 470), 0); // the new last row is blank
    int x = 0;
    for (int y = 448; y < 464; ++y)
        for (int i = 0; i < 8; ++i) x += pixelAt(i, y) == 15;
    EXPECT_GT(x, 5); // "X" moved up to row 29
}

// No graphics mode is set here, so the text goes to the console. Its one-byte letters are
// converted on the way: \x84 comes out as ä and \x99 as Ö.
TEST(Console, TextBeforeTheGraphicsModeGoesOutAsUtf8) {
    headlessReset();
    printText("kentt\x84 \x99");
    newLine();
    EXPECT_EQ(headlessConsole(), "kenttä Ö\n");
}

// A number that is not negative has a blank where the minus sign would stand, and one blank
// follows in either case. -32768 is the lowest 16-bit value, which has no positive counterpart in
// 16 bits.
TEST(Numbers, FormatWithSignPositionAndTrailingBlank) {
    EXPECT_EQ(formatNumber(0), " 0 ");
    EXPECT_EQ(formatNumber(123), " 123 ");
    EXPECT_EQ(formatNumber(-45), "-45 ");
    EXPECT_EQ(formatNumber(-32768), "-32768 ");
}

// After a match the search goes on behind it: "aaaa" holds "aa" twice, not three times. An empty
// pattern counts as 0.
TEST(TextHelpers, CountOccurrencesDoesNotOverlap) {
    struct Case {
        const char* text;
        const char* pattern;
        int count;
    } cases[] = {{"/N:150 /N:150 ", "/N:150", 2},
                 {"aaaa", "aa", 2},
                 {"aaa", "aa", 1},
                 {"/A ", "/K", 0},
                 {"", "x", 0},
                 {"abc", "", 0}};
    for (const auto& c : cases) EXPECT_EQ(countOccurrences(c.text, c.pattern), c.count) << c.text;
}

// The letters beyond ASCII are single bytes in pairs, such as \x84 and \x8E. Blanks, digits and
// the slash pass through unchanged.
TEST(TextHelpers, CaseChangesIncludeTheFinnishLetters) {
    std::string lower = "abc xyz \x84\x94\x86\x81\x82\xA4\x87 1/";
    std::string upper = "ABC XYZ \x8E\x99\x8F\x9A\x90\xA5\x80 1/";
    EXPECT_EQ(upperCase(lower), upper);
    EXPECT_EQ(lowerCase(upper), lower);
    EXPECT_EQ(upperCase("\xE1"), "\xE1"); // no letter pair: unchanged
}

TEST(Chance, FractionsStayBelowOneAndCoverTheRange) {
    headlessReset();
    seedRandom(43210.5);
    // Starting at the opposite ends lets the first draws replace both values.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 200000; ++i) {
        float r = randomFraction();
        ASSERT_LT(r, 1.0f);
        ASSERT_GE(r, 0.0f);
        // Scaled to 24 and cut to a whole number, a draw stays within 0 to 23.
        ASSERT_LT(int(24 * r), 24);
        lowest = std::min(lowest, r), highest = std::max(highest, r);
    }
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
}

TEST(Chance, TheSameSeedGivesTheSameSequence) {
    seedRandom(100);
    float a = randomFraction(), b = randomFraction();
    // Seeding again restarts the sequence, whatever was drawn before.
    seedRandom(100);
    EXPECT_EQ(randomFraction(), a);
    EXPECT_EQ(randomFraction(), b);
    seedRandom(101);
    EXPECT_NE(randomFraction(), a);
}
} // namespace
