// vorpedit driven by scripted keys on the headless screen: what its user sees and the files it
// writes. A run ends through the menu's "5", or where the editor waits for a key that the script
// does not hold; play() applies the keys scripted so far and lets a test look and go on.
#include "editor.h"
#include "file_bytes.h"
#include "game.h"
#include "screen.h"
#include "support.h"
#include "tileBank.h"
#include "vorpedit.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sys/stat.h>

namespace {
using Rows = std::array<std::string, fieldSize>;

Rows filledRows(char c) {
    Rows rows;
    rows.fill(std::string(fieldSize, c));
    return rows;
}

// A level with a little of everything: every level character, and characters of no tile.
Rows mixedRows() {
    // Row 0 holds x, @, ? and ~, which have no tile and are drawn black. Rows 3 and 20 put a '%'
    // at (3, 3) and a '1' at (20, 20), which the heads hide on the screen but which must survive
    // in the file.
    Rows rows = levelRows();
    rows[0] = "1234#%&!:.x@1234#%&!:.?~";
    rows[3] = "###%...................."; // a wall under the magenta head
    rows[5] = ":::::::::::::::::::::::!";
    rows[20] = "....................1..."; // food under the cyan head
    rows[23] = "%%%%%%%%%%%%%%%%%%%%%%%%";
    return rows;
}

const std::string prompt8Open = "avattavan kentt\x84tiedoston nimi (enint. 8 merkki\x84): ";
const std::string prompt8Save = "anna kentt\x84tiedostolle nimi (enint. 8 merkki\x84): ";
const std::string prompt24 = "anna kent\x84lle nimi (enint. 24 merkki\x84):";
// The literal is split after \x84 because the "ed" of the next word would otherwise be read as two
// more hex digits.
const std::string menuTitle = "vorpelix kentt\x84"
                              "editori v1.0";
const std::vector<std::string> menuEntries = {"1. tallenna", "2. avaa", "3. aloita uusi",
                                              "4. takaisin editoriin", "5. lopetus"};

// Column first, both counted from 0. The text helpers below take the row first and count from 1,
// so the two must not be mixed.
struct Cell {
    int column, row;
    bool operator==(const Cell&) const = default;
};
// Lets a failed comparison and PrintToString show a cell as "(3, 3)".
std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << "(" << c.column << ", " << c.row << ")";
}
// A list of one, to compare with cursorCells(): the comparison fails when no cell is inverted and
// also when more than one is.
std::vector<Cell> cursorOn(int column, int row) {
    return {Cell{column, row}};
}

class Editor : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Reference pictures drawn by the same platform code the editor uses.
        setGraphicsMode();
        buildTileBank(bank, editorTiles());
        clearScreen();
        setTextColor(15);
        // The cursor goes back to the first text cell for each character, whose picture is pixels
        // 0-7 by 0-15. In colour 15 on black a lit pixel is 15 and the rest are 0, the form
        // decodeText() compares with.
        for (int c = 0; c < 256; ++c) {
            moveTextCursor(1, 1);
            printText(std::string(1, char(c)));
            glyphs[c] = captureTile(0, 0, 7, 15).pixels;
        }
        black = TileImage{20, 20, std::vector<std::uint8_t>(400, 0)};
        // Resets the platform after the reference drawing, so a test without arguments can script
        // its keys straight away.
        commandLine();
    }

    // A fresh platform for the next run, with this command line; call it before scripting keys.
    void commandLine(const std::vector<std::string>& arguments = {},
                     const std::string& language = "") {
        HeadlessOptions options;
        options.arguments = arguments;
        options.language = language;
        headlessReset(options);
        nextPoll = 0;
        started = false;
    }
    // Starts the editor (once after commandLine) and applies the keys scripted so far, as its
    // loop applies them; the screen is then the one its user sees while it waits for the next.
    void play() {
        if (!started) {
            editor = EditorState{};
            startEditor(editor);
            started = true;
        }
        while (!editor.done && headlessScriptedKeysLeft() + headlessBufferedKeys() > 0)
            applyEditorInput(editor, waitInput());
    }
    // Keys arrive one at a time, as typed, so that none is lost to the full key buffer.
    void press(const std::string& key, int times = 1) {
        for (int i = 0; i < times; ++i) headlessKey(key, nextPoll++);
    }
    void type(const std::string& text) {
        for (char c : text) press(std::string(1, c));
    }
    void save(const std::string& fileName, const std::string& title) {
        press(keyEscape), press("1"), type(fileName + "\r"), type(title + "\r"), press(" ");
    }
    void open(const std::string& name) { press(keyEscape), press("2"), type(name + "\r"); }
    void quit() { press(keyEscape), press("5"); }

    // For scripts that end with quit(). If the editor still wants a key, the exception becomes a
    // test failure here and the checks after the call still run.
    void runToExit() {
        try {
            runEditor();
        } catch (const HeadlessStarved&) {
            ADD_FAILURE() << "the editor waits for a key after the script";
        }
    }
    // Runs until the editor waits for a key that the script does not hold: every scripted key
    // has been taken, and the screen is the one the user sees at that moment.
    void runUntilWaiting() {
        // HeadlessStarved is the expected way out; a normal return is the failure. The run cannot
        // be resumed afterwards, so a test that wants to go on scripts everything again after
        // commandLine() or uses play().
        try {
            runEditor();
            ADD_FAILURE() << "the editor ended";
        } catch (const HeadlessStarved&) {}
        // The first count is keys not yet delivered, the second keys delivered but not read. Both
        // must be zero, or the screen would belong to an earlier moment of the script.
        EXPECT_EQ(headlessScriptedKeysLeft(), 0);
        EXPECT_EQ(headlessBufferedKeys(), 0);
    }

    // captureTile() takes both corners as part of the picture, hence the - 1: width 20 from x 80
    // reads pixels 80 to 99.
    std::vector<std::uint8_t> pixelsOf(int x, int y, int width, int height) const {
        return captureTile(x, y, x + width - 1, y + height - 1).pixels;
    }
    // Flips the four colour bits, so 0 becomes 15 and 7 becomes 8. Doing it twice gives the first
    // picture back, which is how decodeCell() sees through the cursor.
    static std::vector<std::uint8_t> inverted(std::vector<std::uint8_t> pixels) {
        for (auto& p : pixels) p ^= 15;
        return pixels;
    }
    // The playfield starts at x 80, right of the panel, with cells of 20 by 20 pixels: cell (23,
    // 23) covers x 540-559 and y 460-479.
    std::vector<std::uint8_t> cellPixels(int column, int row) const {
        return pixelsOf(80 + 20 * column, 20 * row, 20, 20);
    }

    // What a cell shows: its level character, 'M' and 'C' for the heads, ' ' for black.
    char decodeCell(int column, int row, bool& underCursor) const {
        // Tries the cell's pixels as they are and then inverted, and tells in underCursor which of
        // the two matched. This needs every picture to differ from every other one and from their
        // inversions, which the first test checks. When nothing matches the answer is '?' and
        // underCursor is left true.
        static const std::pair<char, Tile> pictures[] = {{'1', tileFood1},
                                                         {'2', tileFood2},
                                                         {'3', tileFood3},
                                                         {'4', tileFood4},
                                                         {'#', tileBlockWall},
                                                         {'%', tileBrickWall},
                                                         {'&', tilePoop},
                                                         {'!', tileTreeWall},
                                                         {':', tileRockWall},
                                                         {'.', tileEmpty},
                                                         {'M', tileMagentaHeadRight},
                                                         {'C', tileCyanHeadLeft}};
        auto pixels = cellPixels(column, row);
        for (bool cursor : {false, true}) {
            auto shown = cursor ? inverted(pixels) : pixels;
            underCursor = cursor;
            // Comes up in both passes, so a black cell under the cursor, all 15 on the screen, is
            // also read as ' '.
            if (shown == black.pixels) return ' ';
            for (const auto& [c, tile] : pictures)
                if (shown == bank[tile].pixels) return c;
        }
        return '?';
    }
    // The cursor flag is dropped, so a cell reads the same with and without the cursor on it;
    // cursorCells() checks that part.
    Rows screenRows() const {
        Rows rows;
        bool cursor = false;
        for (int r = 0; r < fieldSize; ++r) {
            rows[r].clear();
            for (int c = 0; c < fieldSize; ++c) rows[r] += decodeCell(c, r, cursor);
        }
        return rows;
    }
    // The cells shown in inverted colours.
    std::vector<Cell> cursorCells() const {
        std::vector<Cell> cells;
        bool cursor = false;
        // A cell that matches no picture leaves the flag true, so '?' has to be ruled out before
        // the flag is believed.
        for (int r = 0; r < fieldSize; ++r)
            for (int c = 0; c < fieldSize; ++c)
                if (decodeCell(c, r, cursor) != '?' && cursor) cells.push_back({c, r});
        return cells;
    }
    // The playfield as it should look for these rows.
    static Rows expectedScreen(Rows rows) {
        // Works on its own copy of the rows. The heads are set last because they cover whatever
        // the level holds there: row 3 of mixedRows() starts "###%" and is expected as "###M".
        for (auto& row : rows)
            for (char& c : row)
                if (!legendOfCharacter(c)) c = ' ';
        rows[3][3] = 'M';
        rows[20][20] = 'C';
        return rows;
    }
    // The attribute pixel (x, y) of the playfield has for these rows (x, y from 0 to 479).
    std::uint8_t expectedFieldPixel(const Rows& rows, int x, int y) const {
        // Finds the cell and then the pixel inside its tile. For (65, 70) that is column 3, row 3,
        // the magenta head, at index 10 * 20 + 5 = 205.
        int c = x / 20, r = y / 20;
        const LevelCharacter* meaning = legendOfCharacter(rows[r][c]);
        // -1 stands for a character without a tile, which is drawn in colour 0. The heads replace
        // it afterwards, so they show over such a character too.
        int tile = meaning ? int(meaning->tile) : -1;
        if (c == 3 && r == 3) tile = tileMagentaHeadRight;
        if (c == 20 && r == 20) tile = tileCyanHeadLeft;
        return tile < 0 ? 0 : bank[Tile(tile)].pixels[(y % 20) * 20 + x % 20];
    }
    // The menu's half-size copy at x 0-239, y 0-239 against the rows.
    ::testing::AssertionResult copyShows(const Rows& rows) const {
        // The copy keeps every second pixel of every second line: its pixel (100, 50) is field
        // pixel (200, 100). The expected pixels know no cursor, so an inverted cell in the copy is
        // reported as a difference.
        for (int j = 0; j < 240; ++j)
            for (int i = 0; i < 240; ++i)
                if (pixelAt(i, j) != expectedFieldPixel(rows, 2 * i, 2 * j))
                    return ::testing::AssertionFailure() << "copy differs at " << i << ", " << j;
        return ::testing::AssertionSuccess();
    }

    // The character a text cell shows, printable ASCII preferred; '?' when it matches none.
    char decodeText(int row, int column) const {
        // Text cells are 8 by 16 pixels and counted from 1: row 26, column 1 starts at (0, 400).
        auto pixels = pixelsOf((column - 1) * 8, (row - 1) * 16, 8, 16);
        // Any colour becomes 15, the colour of the reference glyphs, so the text is read whatever
        // colour it has. showsText() is the one that checks the colour.
        for (auto& p : pixels) p = p ? 15 : 0;
        // The first pass tries printable ASCII only, the second the other codes. Where two codes
        // share a picture, as with blank ones, the cell then reads as the ASCII character, such as
        // a space.
        for (int pass = 0; pass < 2; ++pass)
            for (int c = 0; c < 256; ++c) {
                bool ascii = c >= 0x20 && c < 0x7F;
                if (ascii == (pass == 0) && glyphs[c] == pixels) return char(c);
            }
        return '?';
    }
    // Trailing spaces are cut. In a blank row find_last_not_of() gives npos, and npos + 1 is 0, so
    // the result is "".
    std::string rowText(int row, int fromColumn = 1, int toColumn = 80) const {
        std::string text;
        for (int column = fromColumn; column <= toColumn; ++column) text += decodeText(row, column);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // The text at (row, column) exactly as printText draws it in that colour on black.
    ::testing::AssertionResult showsText(int row, int column, const std::string& text,
                                         int colour) const {
        // Demands the colour on each lit pixel and black on the others, but looks no further than
        // the text's own length. The tests add a rowText() comparison where nothing may follow it.
        for (size_t i = 0; i < text.size(); ++i) {
            auto pixels = pixelsOf((column - 1 + int(i)) * 8, (row - 1) * 16, 8, 16);
            const auto& glyph = glyphs[static_cast<unsigned char>(text[i])];
            for (size_t p = 0; p < pixels.size(); ++p)
                if (pixels[p] != (glyph[p] ? colour : 0))
                    return ::testing::AssertionFailure()
                           << "row " << row << " reads \"" << rowText(row) << "\"";
        }
        return ::testing::AssertionSuccess();
    }
    // The first text row from `from` on that starts with the text, 0 when none does.
    int rowStartingWith(const std::string& text, int from = 1) const {
        // Compares only the first text.size() columns, so more may follow on the row. rowText()
        // cuts trailing spaces, so a text that ends in a space is not found.
        for (int row = from; row <= textRows; ++row)
            if (rowText(row, 1, int(text.size())) == text) return row;
        return 0;
    }
    // The lit pixels of the text row show the colour through the palette: the screen is in view.
    ::testing::AssertionResult shownInView(int row, int colour) const {
        // pixelAt() gives the colour number, headlessShownColour() what the palette makes of it.
        // Text can be drawn correctly and still be hidden behind a darkened palette, which the
        // pixel checks alone would not notice.
        int lit = 0;
        for (int y = (row - 1) * 16; y < row * 16; ++y)
            for (int x = 0; x < screenWidth; ++x)
                if (pixelAt(x, y) == colour) {
                    ++lit;
                    if (headlessShownColour(x, y) != screen::standardColour(colour))
                        return ::testing::AssertionFailure() << "hidden at " << x << ", " << y;
                }
        // Without this a blank row would pass, since no pixel would have been compared.
        if (lit == 0) return ::testing::AssertionFailure() << "no text on row " << row;
        return ::testing::AssertionSuccess();
    }
    // Both corners belong to the area. It looks at colour numbers, not at the palette.
    bool blackArea(int x1, int y1, int x2, int y2) const {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (pixelAt(x, y) != 0) return false;
        return true;
    }

    // A level named "Oma" gives the title followed by " (Oma)"; a level without a name gives no
    // parentheses. The heading is on text row 17, just below the copy, and the commands are on
    // rows 19 to 23. Comparing the whole row as well shows that nothing is left behind the
    // heading.
    void expectMenu(const std::string& title) const {
        std::string heading = menuTitle + (title.empty() ? "" : " (" + title + ")");
        EXPECT_TRUE(showsText(17, 1, heading, 7));
        EXPECT_EQ(rowText(17), heading);
        EXPECT_EQ(rowText(18), "");
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(showsText(19 + i, 1, menuEntries[i], 7));
    }

    // The game takes the file as it takes a level of its own folder.
    void expectGameAccepts(const std::string& fileName, const Rows& rows,
                           const std::string& title) const {
        // Checks the file twice: with the reader alone, and through the game's own choice of
        // level.
        LevelFile read = readLevelFile(fileName);
        EXPECT_TRUE(levelRowsValid(read));
        Game game;
        // Cuts the four characters of ".vrx" and turns the rest to upper case, so "metsa.vrx" is
        // asked for as "/K:METSA". The game must still find the file under the name it has in the
        // folder.
        game.settings.commandText = "/K:" + upperCase(fileName.substr(0, fileName.size() - 4));
        chooseLevel(game);
        // levelIndex counts from 1, the vector from 0.
        EXPECT_EQ(game.levelNames[game.levelIndex - 1], fileName);
        EXPECT_EQ(game.level.levelRows, rows);
        EXPECT_EQ(game.level.levelTitle, title);
    }

    // Counts up for keys and mouse events alike, which keeps a mixed script in its order.
    long nextPoll = 0;
    // Used by play() only. runEditor() is not given it, so after runUntilWaiting() or runToExit()
    // it says nothing about that run.
    EditorState editor;
    bool started = false;
    TileBank bank;
    TileImage black;
    // Indexed by character code. A char such as \x84 can be negative, so it is made unsigned
    // before it is used as an index.
    std::array<std::vector<std::uint8_t>, 256> glyphs;
};

// ---- Start-up and the editing screen ----

TEST_F(Editor, TheTilesItDrawsDifferFromEachOther) {
    // The set drops equal pictures, so any two that look alike make it smaller than 25: black, 12
    // tiles and their 12 inversions.
    std::set<std::vector<std::uint8_t>> pictures = {black.pixels};
    for (Tile t :
         {tileFood1, tileFood2, tileFood3, tileFood4, tileBlockWall, tileBrickWall, tilePoop,
          tileTreeWall, tileRockWall, tileEmpty, tileMagentaHeadRight, tileCyanHeadLeft}) {
        EXPECT_EQ(bank[t].width, 20);
        pictures.insert(bank[t].pixels);
        pictures.insert(inverted(bank[t].pixels));
    }
    EXPECT_EQ(pictures.size(), 2u * 12 + 1); // else the screen checks below could not tell them
}

TEST_F(Editor, StartsWithAnEmptyLevelTheHeadsAndThePanel) {
    runUntilWaiting();
    EXPECT_EQ(screenRows(), expectedScreen(levelRows()));
    EXPECT_EQ(cursorCells(), cursorOn(0, 0));
    // The cursor's cell is compared directly as well, since decodeCell() would read an inverted
    // and a plain cell as the same character.
    EXPECT_EQ(cellPixels(0, 0), inverted(bank[tileEmpty].pixels));
    // The digits are on every second text row, 32 pixels apart, and the tiles follow them: key 9
    // is on row 17, which starts at y 256. The tile of key 0 is the exception, at 290 where its
    // row starts at 288.
    const struct {
        char digit;
        Tile tile;
        int top;
    } palette[] = {{'1', tileFood1, 0},  {'2', tileFood2, 32},      {'3', tileFood3, 64},
                   {'4', tileFood4, 96}, {'5', tileBlockWall, 128}, {'6', tileBrickWall, 160},
                   {'7', tilePoop, 192}, {'8', tileTreeWall, 224},  {'9', tileRockWall, 256},
                   {'0', tileEmpty, 290}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(showsText(1 + 2 * i, 1, std::string(1, palette[i].digit), 7));
        EXPECT_EQ(pixelsOf(16, palette[i].top, 20, 20), bank[palette[i].tile].pixels)
            << "palette tile of key " << palette[i].digit;
    }
    EXPECT_TRUE(showsText(21, 1, "ESC: menu", 7));
    EXPECT_TRUE(showsText(23, 1, "SPACE:", 7));
    EXPECT_TRUE(showsText(24, 1, "maal.tila", 7));
    // Covers text rows 26 to 30; the indicator would be on row 26, which starts at y 400.
    EXPECT_TRUE(blackArea(0, 400, 79, 479)); // no paint-mode indicator
    // The palette tiles take x 16 to 35, so the strip from 36 up to the playfield has to be empty.
    EXPECT_TRUE(blackArea(36, 0, 79, 319));
    EXPECT_TRUE(blackArea(560, 0, 639, 479));
    // The palette is back to normal: the screen is in view.
    for (int a = 0; a < 16; ++a) {
        // One pixel right of the playfield, where nothing is drawn, is painted in each of the 16
        // colours and read back through the palette.
        fillBox(600, 0, 600, 0, a);
        EXPECT_EQ(headlessShownColour(600, 0), screen::standardColour(a));
    }
}

TEST_F(Editor, LevelShowsItsTilesWithBlackForOtherCharactersAndTheHeadsOnTop) {
    folder.write("sekalai.vrx", levelFileBytes(mixedRows(), "Sekalainen"));
    commandLine({"sekalai"});
    runUntilWaiting();
    EXPECT_EQ(screenRows(), expectedScreen(mixedRows()));
    EXPECT_EQ(cursorCells(), cursorOn(0, 0));
}

TEST_F(Editor, CommandLineNamesTheLevelWithItsWholeTailCutToEightCharacters) {
    // The arguments are joined with a space and then cut, so "kaksi sanaa" gives "kaksi sa". A dot
    // is kept as part of the name and ".vrx" still follows it.
    struct Case {
        std::vector<std::string> arguments;
        std::string fileName;
    } cases[] = {
        {{"metsa"}, "metsa.vrx"},
        {{"metsaXYZW"}, "metsaXYZ.vrx"},
        {{"kaksi", "sanaa"}, "kaksi sa.vrx"},
        {{"a.b"}, "a.b.vrx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        TemporaryFolder here;
        // The file exists only under the name after the cut, so the level appears only if the
        // editor cuts in the same place.
        here.write(c.fileName, levelFileBytes(mixedRows(), "Mets\x84"));
        commandLine(c.arguments);
        // The level's name is shown only in the menu, so the test goes there to see it.
        press(keyEscape);
        runUntilWaiting();
        EXPECT_TRUE(copyShows(mixedRows()));
        expectMenu("Mets\x84");
    }
}

TEST_F(Editor, CommandLineFileThatIsRefusedGivesAnEmptyLevelAfterAKey) {
    Rows shortRow = mixedRows(), longRow = mixedRows();
    shortRow[7] = std::string(23, '#');
    longRow[7] = std::string(25, '#');
    // Two refusals are told apart: a file that could be read but has a row of the wrong length is
    // no level, while one that is missing, too short, a folder or outside the folder cannot be
    // opened. A row takes 24 characters and a line end of two, so 24 * 26 = 624 bytes are the rows
    // without the name line.
    struct Case {
        std::string name, content, message;
    } cases[] = {
        {"lyhyt", levelFileBytes(shortRow, "x"), "tiedosto lyhyt.vrx ei ole vorpelix-kentt\x84."},
        {"pitka", levelFileBytes(longRow, "x"), "tiedosto pitka.vrx ei ole vorpelix-kentt\x84."},
        {"puuttuu", "", "tiedostoa puuttuu.vrx ei voi avata."},
        {"vajaa", levelFileBytes(mixedRows(), "x").substr(0, 24 * 26), // no 25th line
         "tiedostoa vajaa.vrx ei voi avata."},
        {"kansio", "", "tiedostoa kansio.vrx ei voi avata."},
        {"ala/taso", levelFileBytes(mixedRows(), "x"), "tiedostoa ala/taso.vrx ei voi avata."},
        {"ohjaus\x01", levelFileBytes(mixedRows(), "x"), "tiedostoa ohjaus\x01.vrx ei voi avata."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder here;
        std::filesystem::create_directory(here.path() / "kansio.vrx");
        std::filesystem::create_directory(here.path() / "ala");
        // An empty content means that no file is written: "puuttuu" stays missing, and "kansio"
        // meets the folder made above.
        if (!c.content.empty()) here.write(c.name + ".vrx", c.content);
        commandLine({c.name});
        play();
        // Written on the black start-up screen, in view.
        EXPECT_TRUE(showsText(1, 1, c.message, 15));
        EXPECT_EQ(rowText(1), c.message);
        EXPECT_TRUE(blackArea(0, 16, 639, 479));
        EXPECT_TRUE(shownInView(1, 15));

        // One key answers the message, and editing starts on an empty level with the cursor at (0,
        // 0).
        press("x");
        play();
        EXPECT_EQ(screenRows(), expectedScreen(levelRows()));
        EXPECT_EQ(cursorCells(), cursorOn(0, 0));
    }
}

// ---- Cursor and painting ----

TEST_F(Editor, CursorInvertsOnlyItsCellAndStaysInsideTheField) {
    // 30 presses are more than the 24 cells of a row or column, so the last ones push against the
    // edge: the cursor must stop at 23 and not wrap round.
    struct Case {
        std::vector<std::string> keys;
        Cell cursor;
    } cases[] = {
        {{keyLeft, keyUp}, {0, 0}},
        {{keyRight, keyDown, keyRight}, {2, 1}},
        {{keyRight, keyRight, keyRight, keyDown, keyDown, keyDown}, {3, 3}}, // over the head
        {std::vector<std::string>(30, keyRight), {23, 0}},
        {std::vector<std::string>(30, keyDown), {0, 23}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.cursor));
        folder.write("sekalai.vrx", levelFileBytes(mixedRows(), ""));
        commandLine({"sekalai"});
        for (const auto& key : c.keys) press(key);
        runUntilWaiting();
        EXPECT_EQ(screenRows(), expectedScreen(mixedRows()));
        EXPECT_EQ(cursorCells(), cursorOn(c.cursor.column, c.cursor.row));
    }
}

// start is the level in the opened file and expected the level after the keys. Both include the
// cells under the heads, which the screen check cannot see and the comparison of the saved file
// does.
struct PaintCase {
    const char* what;
    Rows start;
    std::vector<std::string> keys;
    Rows expected;
    Cell cursor;
};

std::vector<PaintCase> paintCases() {
    std::vector<PaintCase> cases;
    auto times = [](int n, const std::string& key) { return std::vector<std::string>(n, key); };
    // Puts key lists one after another, so that repeated moves and single keys can be written as
    // one script.
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    {
        PaintCase c{"every digit paints its character", levelRows(), {}, levelRows(), {10, 0}};
        for (char d : std::string("1234567890"))
            c.keys.push_back(std::string(1, d)), c.keys.push_back(keyRight);
        // The ten keys in the order typed: 1 to 4 paint themselves, 5 to 9 paint # % & ! : and 0
        // paints the empty cell. The move after the last one leaves the cursor in column 10.
        c.expected[0] = "1234#%&!:." + std::string(14, '.');
        cases.push_back(c);
    }
    {
        PaintCase c{"paint mode with key 0 erases; switching it on paints nothing",
                    filledRows('#'),
                    {" ", keyRight, keyRight, keyDown},
                    filledRows('#'),
                    {2, 1}};
        // The current key is 0 at the start. (0, 0) stays a wall because SPACE alone paints
        // nothing; the three moves then erase (1, 0), (2, 0) and (2, 1).
        c.expected[0][1] = c.expected[0][2] = c.expected[1][2] = '.';
        cases.push_back(c);
    }
    {
        PaintCase c{"up in the top row paints the cell again",
                    levelRows(),
                    {keyRight, "5", keyLeft, " ", keyUp},
                    levelRows(),
                    {0, 0}};
        // The '1' shows which key paints the corner. "5" paints (1, 0), the move back to (0, 0)
        // comes before paint mode and leaves the '1', and only the Up that cannot move turns it
        // into '#'.
        c.start[0][0] = '1';
        c.expected[0] = "##" + std::string(22, '.');
        cases.push_back(c);
    }
    {
        PaintCase c{"painting passes over the magenta head's cell",
                    levelRows(),
                    join({times(3, keyDown), {"5", " "}, times(5, keyRight)}),
                    levelRows(),
                    {5, 3}};
        // A character hidden under the head. The walk paints columns 0 to 5 of row 3 except column
        // 3, so the '1' must still be in the saved row.
        c.start[3][3] = '1';
        c.expected[3] = "###1##" + std::string(18, '.');
        cases.push_back(c);
    }
    {
        PaintCase c{
            "a digit on the cyan head's cell neither paints nor selects",
            levelRows(),
            join({times(20, keyDown), times(19, keyRight), {"2", keyRight, "7", " ", keyRight}}),
            levelRows(),
            {21, 20}};
        // The cursor comes to the head from (19, 20), where "2" was painted. The "7" on the head
        // is ignored altogether, so the move to (21, 20) paints another '2' and not '&'.
        c.start[20][20] = 'x';
        c.expected[20] = std::string(19, '.') + "2x2..";
        cases.push_back(c);
    }
    {
        PaintCase c{"a digit in paint mode paints at once and the moves repeat it",
                    levelRows(),
                    {" ", keyRight, "5", keyDown, keyDown},
                    levelRows(),
                    {1, 2}};
        // The move to (1, 0) first paints '.' with key 0; the "5" replaces it at once, and the two
        // moves down repeat the '#'.
        c.expected[0][1] = c.expected[1][1] = c.expected[2][1] = '#';
        cases.push_back(c);
    }
    {
        PaintCase c{"moves at the edges paint the edge cell again",
                    levelRows(),
                    join({{"6", " ", keyLeft, keyUp}, times(30, keyRight), times(30, keyDown)}),
                    levelRows(),
                    {23, 23}};
        // The walk right covers the whole top row and the walk down the whole last column. The
        // presses beyond the edge paint the same edge cell again and change nothing more.
        c.expected[0] = std::string(24, '%');
        for (int r = 1; r < 24; ++r) c.expected[r][23] = '%';
        cases.push_back(c);
    }
    {
        PaintCase c{"SPACE twice leaves paint mode off",
                    mixedRows(),
                    {"5", " ", " ", keyRight, keyDown},
                    mixedRows(),
                    {1, 1}};
        // Only the "5" paints. The moves cross (1, 0), a '2', and end on (1, 1), a '.', and both
        // must stay as they were.
        c.expected[0][0] = '#';
        cases.push_back(c);
    }
    return cases;
}

TEST_F(Editor, PaintingChangesTheCellsOnScreenAndInTheFile) {
    for (const auto& c : paintCases()) {
        SCOPED_TRACE(c.what);
        folder.write("alku.vrx", levelFileBytes(c.start, "Alku"));
        commandLine({"alku"});
        for (const auto& key : c.keys) press(key);
        // Stops while the painting is in view; the same run then goes on to save and quit below.
        play();
        EXPECT_EQ(screenRows(), expectedScreen(c.expected));
        EXPECT_EQ(cursorCells(), cursorOn(c.cursor.column, c.cursor.row));

        save("loppu", "Loppu");
        quit();
        play();
        EXPECT_TRUE(editor.done);
        // The file is what proves the cells under the heads. The level that was opened must be
        // untouched, since the save went to another name.
        EXPECT_EQ(folder.read("loppu.vrx"), levelFileBytes(c.expected, "Loppu"));
        EXPECT_EQ(folder.read("alku.vrx"), levelFileBytes(c.start, "Alku"));
    }
}

TEST_F(Editor, SpaceShowsAndBlanksThePaintModeIndicator) {
    // Each SPACE switches the mode, so it is on after an odd number of presses and off after an
    // even one. Four presses show that the text can come back and be blanked again.
    for (int presses = 1; presses <= 4; ++presses) {
        SCOPED_TRACE(presses);
        commandLine();
        press(" ", presses);
        runUntilWaiting();
        if (presses % 2 == 1) {
            EXPECT_TRUE(showsText(26, 1, "<MAALAUS>", 7));
            EXPECT_EQ(rowText(26, 1, 10), "<MAALAUS>");
        } else {
            EXPECT_TRUE(blackArea(0, 400, 79, 415));
        }
        EXPECT_EQ(screenRows(), expectedScreen(levelRows()));
    }
}

// ---- The menu ----

TEST_F(Editor, BackFromEveryMenuCommandPaintModeIsOffTheKeyIsZeroAndTheCursorStays) {
    // On this level of '1' the "5" paints (1, 0), and the move in paint mode paints (2, 0), where
    // the cursor is when the menu opens.
    Rows start = filledRows('1');
    Rows painted = start;
    painted[0][1] = painted[0][2] = '#';
    struct Case {
        const char* what;
        std::vector<std::string> menuKeys;
        Rows before; // the level when editing resumes
    } cases[] = {
        {"4", {"4"}, painted},
        {"ESC", {keyEscape}, painted},
        {"save", {"1", "tallessa\r", "\r", " "}, painted},
        {"open", {"2", "alku\r"}, start},
        {"new", {"3"}, levelRows()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("alku.vrx", levelFileBytes(start, ""));
        commandLine({"alku"});
        press(keyRight), press("5"), press(" "), press(keyRight), press(keyEscape);
        for (const auto& key : c.menuKeys) type(key);
        press(keyRight);             // would paint "#" if paint mode had survived
        press(" "), press(keyRight); // paints the current key's character
        runUntilWaiting();
        Rows expected = c.before;
        // The first move, to column 3, must paint nothing. After SPACE the second one reaches
        // column 4 and paints with key 0. A current key kept from before the menu would leave '#'
        // there.
        expected[0][4] = '.';
        EXPECT_EQ(screenRows(), expectedScreen(expected));
        EXPECT_EQ(cursorCells(), cursorOn(4, 0));
    }
}

TEST_F(Editor, MenuShowsTheShrunkPlayfieldWithoutCursorAndTheFiveCommands) {
    folder.write("metsa.vrx", levelFileBytes(mixedRows(), "Mets\x84"));
    commandLine({"metsa"});
    // Puts the cursor on (1, 1) first; the copy must show that cell in its normal colours.
    press(keyRight), press(keyDown), press(keyEscape);
    runUntilWaiting();
    EXPECT_TRUE(copyShows(mixedRows()));
    expectMenu("Mets\x84");
    for (int row = 24; row <= 30; ++row) EXPECT_EQ(rowText(row), "") << row;
    // Everything around the copy, the heading and the commands has to be black: right of the copy,
    // the strip between the copy and row 17, and the rows from 25 on.
    EXPECT_TRUE(blackArea(240, 0, 639, 255));
    EXPECT_TRUE(blackArea(0, 240, 239, 255));
    EXPECT_TRUE(blackArea(0, 384, 639, 479));
}

TEST_F(Editor, MenuIgnoresOtherKeysAndFiveEndsAtOnceWithoutSaving) {
    folder.write("metsa.vrx", levelFileBytes(mixedRows(), "Mets\x84"));
    // Holds keys that paint or move on the editing screen. If the menu passed them on, the level
    // would differ after "4".
    const std::vector<std::string> strays = {"6", "a", keyUp, keyLeft, keyEnter, "0", " ", "\x84"};
    commandLine({"metsa"});
    press("5"), press(keyEscape);
    for (const auto& key : strays) press(key);
    play();
    Rows painted = mixedRows();
    painted[0][0] = '#';
    EXPECT_TRUE(copyShows(painted));
    expectMenu("Mets\x84");
    // Dialogues start on row 25, so a blank row here means that no stray key began one.
    EXPECT_EQ(rowText(25), "");

    press("4");
    play();
    EXPECT_EQ(screenRows(), expectedScreen(painted));

    press(keyEscape);
    for (const auto& key : strays) press(key);
    // If the editor read on after "5", these keys would save the level as x.vrx.
    press("5"), press("1"), type("x\r\r ");
    play();
    EXPECT_TRUE(editor.done);
    // The five are "1", "x", two Enters and the space.
    EXPECT_EQ(headlessScriptedKeysLeft() + headlessBufferedKeys(), 5); // nothing after "5" read
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        files.push_back(entry.path().filename().string());
    // No new file, and the old one still without the painted cell: quitting from the menu saves
    // nothing.
    EXPECT_EQ(files, std::vector<std::string>{"metsa.vrx"});
    EXPECT_EQ(folder.read("metsa.vrx"), levelFileBytes(mixedRows(), "Mets\x84"));
}

TEST_F(Editor, NewLevelDropsTheRowsAndTheName) {
    folder.write("metsa.vrx", levelFileBytes(mixedRows(), "Mets\x84"));
    commandLine({"metsa"});
    // The second Escape opens the menu again, where both the rows and the name of the new level
    // can be checked.
    press(keyEscape), press("3"), press(keyEscape);
    runUntilWaiting();
    EXPECT_TRUE(copyShows(levelRows()));
    expectMenu("");
}

// ---- Saving and opening ----

TEST_F(Editor, SaveDialogueAsksBothNamesAndConfirms) {
    press(keyEscape), press("1"), type("metsa\r"), type("Mets\x84\r");
    runUntilWaiting();
    // The dialogue runs down from row 25: the file name behind its prompt, the prompt for the
    // level's name, that name on a row of its own, and the confirmation. The script stops there
    // because the message waits for a key.
    EXPECT_TRUE(showsText(25, 1, prompt8Save + "metsa", 7));
    EXPECT_TRUE(showsText(26, 1, prompt24, 7));
    EXPECT_TRUE(showsText(27, 1, "Mets\x84", 7));
    EXPECT_TRUE(showsText(28, 1, "tallennettu nimell\x84 metsa.vrx.", 7));
    EXPECT_EQ(rowText(28), "tallennettu nimell\x84 metsa.vrx.");
    EXPECT_EQ(rowText(29), "");
    // The file is complete while the message is still in view, before any key answers it.
    EXPECT_EQ(folder.read("metsa.vrx"), levelFileBytes(levelRows(), "Mets\x84"));
}

// In English every text keeps its place; the paint mode's blanking fits the English indicator.
TEST_F(Editor, InEnglishThePanelMenuAndDialoguesSayItInEnglish) {
    folder.write("metsa.vrx", levelFileBytes(mixedRows(), "Mets\x84"));
    Rows broken = levelRows();
    broken[6] = "...";
    folder.write("rikki.vrx", levelFileBytes(broken, "Rikki"));
    commandLine({}, "en");
    press(" ");
    play();
    EXPECT_TRUE(showsText(21, 1, "ESC: menu", 7));
    EXPECT_TRUE(showsText(23, 1, "SPACE:", 7));
    EXPECT_TRUE(showsText(24, 1, "paint mode", 7));
    EXPECT_TRUE(showsText(26, 1, "<PAINT>", 7));
    press(" ");
    play();
    EXPECT_EQ(rowText(26, 1, 10), "");
    press(keyEscape), press("1"), type("metsa\r"), type("Forest\r");
    play();
    EXPECT_EQ(rowText(17), "vorpelix level editor v1.0");
    const char* entries[] = {"1. save", "2. open", "3. start a new level", "4. back to the editor",
                             "5. quit"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rowText(19 + i), entries[i]);
    EXPECT_EQ(rowText(25), "name of the level file (at most 8 characters): metsa");
    EXPECT_EQ(rowText(26), "name of the level (at most 24 characters):");
    EXPECT_EQ(rowText(28), "saved as metsa.vrx.");
    press(" "), open("rikki");
    play();
    EXPECT_EQ(rowText(17), "vorpelix level editor v1.0 (Forest)");
    EXPECT_EQ(rowText(26), "level file to open (at most 8 characters): rikki");
    EXPECT_EQ(rowText(27), "the file rikki.vrx is not a vorpelix level.");
    press(" "), open("puuttuu");
    play();
    EXPECT_EQ(rowText(27), "the file puuttuu.vrx cannot be opened.");
}

TEST_F(Editor, SavedLevelOpensAgainWithTheSameRowsAndName) {
    const std::string letters30 = "abcdefghijklmnopqrstuvwxyz0123";
    // What is typed against what is kept: file names are cut to 8 characters and level names to
    // 24, so "ABCDEFGHIJ" is saved as ABCDEFGH.vrx.
    struct Case {
        std::string typedFile, typedTitle, fileName, title;
    } cases[] = {
        {"metsa", "Mets\x84", "metsa.vrx", "Mets\x84"},
        {"ABCDEFGHIJ", letters30, "ABCDEFGH.vrx", letters30.substr(0, 24)},
        {"12345678", letters30.substr(0, 24), "12345678.vrx", letters30.substr(0, 24)},
        {"pilkku", "yksi, kaksi", "pilkku.vrx", "yksi, kaksi"},
        {"tyhja", "", "tyhja.vrx", ""},
        {"a.b", "piste", "a.b.vrx", "piste"},
    };
    Rows painted = levelRows();
    painted[0] = "#%" + std::string(22, '.');
    painted[1] = ":!" + std::string(22, '.');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        TemporaryFolder here;
        commandLine();
        // Paints a square of four cells going round it: '#' at (0, 0), '%' at (1, 0), '!' at (1,
        // 1) and ':' at (0, 1).
        press("5"), press(keyRight), press("6"), press(keyDown), press("8"), press(keyLeft);
        press("9");
        save(c.typedFile, c.typedTitle);
        press(keyEscape);
        play();
        EXPECT_EQ(here.read(c.fileName), levelFileBytes(painted, c.title));
        expectMenu(c.title); // the name as saved, at once

        press("3"); // an empty level, so that the open has to bring it all back
        // Types the uncut name again, so the open prompt has to cut it in the same place as the
        // save prompt did.
        open(c.typedFile);
        press(keyEscape);
        play();
        EXPECT_TRUE(copyShows(painted));
        expectMenu(c.title);
        expectGameAccepts(c.fileName, painted, c.title);
    }
}

TEST_F(Editor, OpenedFilesAreTakenByTheReadingRuleAndSavedBackUnchanged) {
    Rows rows = mixedRows();
    // Lines after the 25th are ignored, even one that looks like a row of the wrong length. A name
    // without quotes loses its leading spaces and ends at the comma; in quotes the comma belongs
    // to it, and the next quote ends it.
    struct Case {
        const char* what;
        std::string content, title;
    } cases[] = {
        {"thirty lines",
         levelFileBytes(rows, "Pitk\x84") + "loppu\r\n" + std::string(23, '#') +
             "\r\n\"\"\r\nx\r\n\r\n",
         "Pitk\x84"},
        {"unquoted name", levelFileBytes(rows, "").substr(0, 24 * 26) + "  Nimi, muuta\r\n",
         "Nimi"},
        {"inner quote", levelFileBytes(rows, "a\"b"), "a"},
        {"comma in quotes", levelFileBytes(rows, "a, b"), "a, b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder here;
        here.write("luettu.vrx", c.content);
        commandLine();
        open("luettu");
        press(keyEscape);
        play();
        EXPECT_TRUE(copyShows(rows));
        expectMenu(c.title);

        press("4");
        // The new file holds just the 25 lines in the usual form, without the extra lines of the
        // one read, while that one keeps its bytes.
        save("takaisin", c.title);
        quit();
        play();
        EXPECT_TRUE(editor.done);
        EXPECT_EQ(here.read("takaisin.vrx"), levelFileBytes(rows, c.title));
        EXPECT_EQ(here.read("luettu.vrx"), c.content);
        expectGameAccepts("takaisin.vrx", rows, c.title);
    }
}

TEST_F(Editor, OpenDialogueListsTheLevelFiles) {
    folder.write("eka.vrx", levelFileBytes(levelRows(), ""));
    folder.write("TOKA.VRX", levelFileBytes(levelRows(), ""));
    folder.write("muistio.txt", "x");
    press(keyEscape), press("2"), type("ek");
    runUntilWaiting();
    // The list is shown before the prompt, so it is there while the name is half typed. The
    // extension counts in either letter case, and other files are left out.
    std::string list = rowText(25);
    EXPECT_NE(list.find("eka.vrx"), std::string::npos) << list;
    EXPECT_NE(list.find("TOKA.VRX"), std::string::npos) << list;
    EXPECT_EQ(list.find("muistio"), std::string::npos) << list;
    EXPECT_TRUE(showsText(26, 1, prompt8Open + "ek", 7));
}

TEST_F(Editor, FileWithARowOfWrongLengthIsRefusedForAnEmptyLevel) {
    // One character too few and one too many. Unlike a file that cannot be opened, such a file
    // costs the user the level being edited: an empty one without a name takes its place.
    for (int length : {23, 25}) {
        SCOPED_TRACE(length);
        Rows bad = mixedRows();
        bad[7] = std::string(length, '#');
        folder.write("huono.vrx", levelFileBytes(bad, "Huono"));
        folder.write("vanha.vrx", levelFileBytes(mixedRows(), "Vanha"));
        commandLine({"vanha"});
        open("huono");
        play();
        std::string message = "tiedosto huono.vrx ei ole vorpelix-kentt\x84.";
        int row = rowStartingWith(message, 25);
        // The row is looked up because it depends on how many rows the file list takes. It must be
        // past 25, where the list begins, since the prompt is checked on the row just above.
        // ASSERT stops here, as row 0 would make the next checks read outside the screen.
        ASSERT_GT(row, 25);
        EXPECT_TRUE(showsText(row - 1, 1, prompt8Open + "huono", 7));
        EXPECT_TRUE(showsText(row, 1, message, 7));

        // The space answers the refusal, and the Escape then opens the menu.
        press(" "), press(keyEscape);
        play();
        EXPECT_TRUE(copyShows(levelRows()));
        expectMenu("");
    }
}

// ---- Files that cannot be opened or written, and long dialogue ----

TEST_F(Editor, FileThatCannotBeOpenedLeavesTheLevelBeingEdited) {
    // The last three are refused for their names: a separator of either kind is not allowed,
    // although ala/taso.vrx and a\b.vrx both exist here as valid levels.
    struct Case {
        std::string typed, fileName;
    } cases[] = {
        {"puuttuu", "puuttuu.vrx"}, // no such file
        {"vajaa", "vajaa.vrx"},     // 24 lines only
        {"kansio", "kansio.vrx"},   // a folder
        {"ala/taso", "ala/taso.vrx"}, {"../vanha", "../vanha.vrx"}, {"a\\b", "a\\b.vrx"},
    };
    Rows painted = mixedRows();
    painted[0][0] = '#';
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TemporaryFolder here;
        here.write("vanha.vrx", levelFileBytes(mixedRows(), "Vanha"));
        here.write("vajaa.vrx", levelFileBytes(mixedRows(), "").substr(0, 24 * 26));
        here.write("a\\b.vrx", levelFileBytes(levelRows(), "")); // a valid level all the same
        std::filesystem::create_directory(here.path() / "kansio.vrx");
        std::filesystem::create_directory(here.path() / "ala");
        here.write("ala/taso.vrx", levelFileBytes(levelRows(), ""));
        commandLine({"vanha"});
        // The painted cell is not in any file, so finding it afterwards shows that the level was
        // kept and not read again.
        press("5");
        open(c.typed);
        play();
        std::string message = "tiedostoa " + c.fileName + " ei voi avata.";
        int row = rowStartingWith(message, 25);
        ASSERT_GT(row, 0);
        EXPECT_TRUE(showsText(row, 1, message, 7));

        press(keyUp); // any key answers the message
        press(keyEscape);
        play();
        EXPECT_TRUE(copyShows(painted));
        expectMenu("Vanha");
    }
}

TEST_F(Editor, SaveThatFailsLeavesTheLevelAndTheFolderAsTheyWere) {
    const std::string notHere =
        "cannot write it: a file name may not hold /, \\ or control characters";
    struct Case {
        std::string typed, fileName, reason;
    } cases[] = {
        // a folder stands in the file's place
        {"kansio", "kansio.vrx",
         "vorpedit: level file 'kansio.vrx': cannot write it: it is a folder"},
        {"ala/x", "ala/x.vrx", "vorpedit: level file 'ala/x.vrx': " + notHere},
        {"../x", "../x.vrx", "vorpedit: level file '../x.vrx': " + notHere},
        {"a\\b", "a\\b.vrx", "vorpedit: level file 'a\\b.vrx': " + notHere},
    };
    Rows painted = mixedRows();
    painted[0][0] = '#';
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TemporaryFolder here;
        here.write("vanha.vrx", levelFileBytes(mixedRows(), "Vanha"));
        std::filesystem::create_directory(here.path() / "kansio.vrx");
        std::filesystem::create_directory(here.path() / "ala");
        // Goes into the subfolders too, and sorts the names because a directory is listed in no
        // fixed order.
        auto listing = [&] {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(here.path()))
                names.push_back(entry.path().string());
            std::sort(names.begin(), names.end());
            return names;
        };
        auto before = listing();
        commandLine({"vanha"});
        // The script stops before answering, so the failure message is still in view for the
        // checks.
        press("5"), press(keyEscape), press("1"), type(c.typed + "\r"), type("Uusi\r");
        play();
        std::string message = "tiedostoa " + c.fileName + " ei voi tallentaa.";
        EXPECT_TRUE(showsText(28, 1, message, 7));
        EXPECT_EQ(rowText(28), message);
        // The reason goes to standard error.
        ASSERT_EQ(headlessWarnings().size(), 1u);
        EXPECT_EQ(headlessWarnings()[0], c.reason);

        press(" "), press(keyEscape);
        play();
        EXPECT_TRUE(copyShows(painted));
        // The menu shows the old name: "Uusi", typed for the save that failed, must not have been
        // taken.
        expectMenu("Vanha");
        EXPECT_EQ(listing(), before);
        // "../x" would land beside the test's folder, where the listing does not reach.
        EXPECT_FALSE(std::filesystem::exists(here.path().parent_path() / "x.vrx"));
    }
}

TEST_F(Editor, AFileIsOpenedAndSavedUnderItsOwnNameInAnyLetterCase) {
    folder.write("METSA.VRX", levelFileBytes(mixedRows(), "Mets\x84"));
    // The file's name is in upper case, and each spelling typed has to find it.
    for (const char* typed : {"metsa", "Metsa", "METSA"}) {
        SCOPED_TRACE(typed);
        commandLine({typed});
        press(keyEscape);
        runUntilWaiting();
        EXPECT_TRUE(copyShows(mixedRows()));
        expectMenu("Mets\x84");
    }
    Rows painted = mixedRows();
    painted[0][0] = '#';
    commandLine();
    open("metsa");
    press("5"), press(keyEscape), press("1"), type("metsa\r"), type("Uusi\r");
    runUntilWaiting();
    // The confirmation gives the name the file has in the folder, not the one typed. A second file
    // metsa.vrx would make the listing below fail.
    EXPECT_TRUE(showsText(28, 1, "tallennettu nimell\x84 METSA.VRX.", 7));
    EXPECT_EQ(folder.read("METSA.VRX"), levelFileBytes(painted, "Uusi"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"METSA.VRX"}) << "no second file, nothing left";
}

TEST_F(Editor, ASpecialOrHugeFileCannotBeOpenedAndTheLevelStays) {
    // Opening a FIFO for reading normally blocks until something writes to it, so an editor that
    // simply opened it would hang here.
    ASSERT_EQ(mkfifo((folder.path() / "putki.vrx").c_str(), 0644), 0);
    folder.write("valtava.vrx", "");
    // 40 GiB in size, made by extending an empty file instead of writing the bytes. The shift is
    // done in uintmax_t because the value does not fit an int.
    std::filesystem::resize_file((folder.path() / "valtava.vrx"), std::uintmax_t(40) << 30);
    folder.write("vanha.vrx", levelFileBytes(mixedRows(), "Vanha"));
    for (const char* name : {"putki", "valtava"}) {
        SCOPED_TRACE(name);
        commandLine({"vanha"});
        open(name);
        runUntilWaiting();
        std::string message = "tiedostoa " + std::string(name) + ".vrx ei voi avata.";
        int row = rowStartingWith(message, 25);
        ASSERT_GT(row, 0);
        // runUntilWaiting() cannot be continued, so the run is repeated from the start with the
        // keys that answer the message and open the menu.
        commandLine({"vanha"});
        open(name), press(" "), press(keyEscape);
        runUntilWaiting();
        EXPECT_TRUE(copyShows(mixedRows()));
        expectMenu("Vanha");
    }
}

TEST_F(Editor, ASaveOverALinkWritesWhereItPointsAndKeepsTheMode) {
    std::filesystem::create_directory(folder.path() / "tasot");
    folder.write("tasot/oma.vrx", levelFileBytes(mixedRows(), "Oma"));
    chmod((folder.path() / "tasot/oma.vrx").c_str(), 0640);
    // The target is relative to the folder that holds the link, so it leads to tasot/oma.vrx.
    std::filesystem::create_symlink("tasot/oma.vrx", folder.path() / "oma.vrx");
    Rows painted = mixedRows();
    painted[0][0] = '#';
    commandLine({"oma"});
    press("5"), save("oma", "Oma 2");
    runUntilWaiting();
    // Putting a new file in the place of the link would leave an ordinary file here and the old
    // level in tasot.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "oma.vrx"));
    EXPECT_EQ(folder.read("tasot/oma.vrx"), levelFileBytes(painted, "Oma 2"));
    // A file made anew would get default permissions, so the mode 0640 set above has to be carried
    // over.
    EXPECT_EQ(std::filesystem::status(folder.path() / "tasot/oma.vrx").permissions(),
              std::filesystem::perms(0640));
    // Counts the entries of the target's folder, the place where a leftover from the save would be
    // seen.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "tasot"),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
}

TEST_F(Editor, DialoguePastTheLastRowScrollsAndEditingGoesOn) {
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "taso%02d.vrx", i);
        folder.write(name, levelFileBytes(levelRows(), ""));
    }
    // Replaces one of the 40 equal levels with a different one, so the check after the open can
    // tell that the right file was read.
    folder.write("taso07.vrx", levelFileBytes(mixedRows(), "Seitsem\x84n"));
    press(keyEscape), press("2"), type("taso07");
    play();
    // The list of 40 names does not fit between row 25 and the last row, 30. The prompt has to end
    // up on row 30, with the last names of the list just above it on row 29.
    EXPECT_TRUE(showsText(30, 1, prompt8Open + "taso07", 7));
    EXPECT_EQ(rowText(30), prompt8Open + "taso07");
    EXPECT_NE(rowText(29).find("taso39.vrx"), std::string::npos) << rowText(29);

    press(keyEnter);
    play();
    // The scrolling moved the screen's contents, so playfield and panel both have to be drawn
    // again in their places.
    EXPECT_EQ(screenRows(), expectedScreen(mixedRows()));
    EXPECT_TRUE(showsText(21, 1, "ESC: menu", 7));

    press(keyEscape);
    play();
    EXPECT_TRUE(copyShows(mixedRows()));
    expectMenu("Seitsem\x84n");
}

} // namespace

// ---- The terminal, before any window ----

// ---- The mouse ----

// One step of a script: a key, or a mouse event at the middle of a cell (or at a pixel).
struct Step {
    // An empty key marks a mouse step; the script in the test below chooses by that.
    std::string key;
    MouseEvent mouse;
};
Step key(const std::string& k) {
    return {k, {}};
}
// drag false is a press of the button, true a movement with the button held down.
Step atPixel(MouseButton button, bool drag, int x, int y) {
    return {"", {button, drag, x, y}};
}
// The middle of a cell is 10 pixels into it: cell (10, 5) is clicked at (290, 110).
Step click(MouseButton button, int column, int row) {
    return atPixel(button, false, 90 + 20 * column, 10 + 20 * row);
}
Step drag(MouseButton button, int column, int row) {
    return atPixel(button, true, 90 + 20 * column, 10 + 20 * row);
}
constexpr MouseButton left = MouseButton::left, right = MouseButton::right;

struct MouseCase {
    const char* what;
    Rows start;
    std::vector<Step> steps;
    Rows expected;
    Cell cursor;
};

std::vector<MouseCase> mouseCases() {
    std::vector<MouseCase> cases;
    {
        MouseCase c{"a left click moves the cursor and paints the current key",
                    levelRows(),
                    {key("5"), click(left, 10, 5), click(left, 23, 23)},
                    levelRows(),
                    {23, 23}};
        c.expected[0][0] = c.expected[5][10] = c.expected[23][23] = '#';
        cases.push_back(c);
    }
    {
        MouseCase c{"after a redraw the current key is 0: a click erases",
                    mixedRows(),
                    {click(left, 0, 5)},
                    mixedRows(),
                    {0, 5}};
        c.expected[5][0] = '.';
        cases.push_back(c);
    }
    {
        MouseCase c{"a right click only moves the cursor, in paint mode too",
                    mixedRows(),
                    {key("6"), key(" "), click(right, 4, 0)},
                    mixedRows(),
                    {4, 0}};
        c.expected[0][0] = '%';
        cases.push_back(c);
    }
    {
        MouseCase c{
            "a drag paints every cell it passes, however far each movement",
            levelRows(),
            {key("7"), click(left, 2, 10), drag(left, 8, 10), drag(left, 8, 16), drag(left, 5, 13)},
            levelRows(),
            {5, 13}};
        c.expected[0][0] = '&';
        for (int column = 2; column <= 8; ++column) c.expected[10][column] = '&';
        for (int row = 11; row <= 16; ++row) c.expected[row][8] = '&';
        c.expected[15][7] = c.expected[14][6] = c.expected[13][5] = '&';
        cases.push_back(c);
    }
    {
        MouseCase c{"a cell's first pixel is in it, its last one not in the next",
                    levelRows(),
                    {key("5"), click(left, 5, 5), atPixel(left, true, 199, 119),
                     atPixel(left, true, 200, 119), atPixel(left, true, 200, 120)},
                    levelRows(),
                    {6, 6}};
        c.expected[0][0] = c.expected[5][5] = c.expected[5][6] = c.expected[6][6] = '#';
        cases.push_back(c);
    }
    {
        MouseCase c{"painting passes over the worms' start cells",
                    levelRows(),
                    {key("5"), click(left, 1, 3), drag(left, 6, 3), click(left, 20, 20)},
                    levelRows(),
                    {20, 20}};
        c.start[3][3] = '1';
        c.start[20][20] = 'x';
        c.expected = c.start;
        c.expected[0][0] = '#';
        c.expected[3] = ".##1###" + std::string(17, '.');
        cases.push_back(c);
    }
    {
        MouseCase c{"a right drag moves the cursor along and paints nothing",
                    mixedRows(),
                    {click(right, 0, 0), drag(right, 5, 5)},
                    mixedRows(),
                    {5, 5}};
        cases.push_back(c);
    }
    {
        MouseCase c{
            "off the playfield a press does nothing, a drag from there paints from its edge",
            levelRows(),
            {key("9"), key(keyDown), atPixel(left, false, 600, 100), atPixel(left, false, 40, 470),
             atPixel(left, true, 40, 50), atPixel(left, true, 130, 50),
             atPixel(left, true, 700, 50)},
            levelRows(),
            {23, 2}};
        c.expected[0][0] = ':';
        c.expected[2] = std::string(24, ':');
        cases.push_back(c);
    }
    {
        // Entry n of the palette, from 0, at its picture's pixel (20, 32 n + 10).
        auto palette = [](int entry) { return atPixel(left, false, 20, 32 * entry + 10); };
        MouseCase c{
            "a press on the palette picks the paint and paints nothing, on a start cell too",
            levelRows(),
            {click(left, 3, 3), palette(4), click(left, 5, 5), palette(0), click(left, 6, 6)},
            levelRows(),
            {6, 6}};
        c.expected[5][5] = '#';
        c.expected[6][6] = '1';
        cases.push_back(c);
    }
    {
        MouseCase c{"a drag that began before the menu does not go on after it",
                    levelRows(),
                    {key("4"), click(left, 5, 5), key(keyEscape), click(left, 9, 9), key("4"),
                     drag(left, 7, 5)},
                    levelRows(),
                    {7, 5}};
        c.expected[0][0] = '4';
        c.expected[5][5] = '4';
        c.expected[5][7] = '.'; // the key is 0 again after the menu
        cases.push_back(c);
    }
    return cases;
}

TEST_F(Editor, TheMousePaintsAndMovesTheCursorOnScreenAndInTheFile) {
    for (const auto& c : mouseCases()) {
        SCOPED_TRACE(c.what);
        // Used twice below, so that both runs get the same steps. Keys and mouse events take their
        // turns from the same counter and arrive in the order written.
        auto script = [&] {
            for (const Step& step : c.steps)
                if (step.key.empty())
                    headlessMouse(step.mouse, nextPoll++);
                else
                    press(step.key);
        };
        folder.write("alku.vrx", levelFileBytes(c.start, "Alku"));
        commandLine({"alku"});
        script();
        runUntilWaiting();
        EXPECT_EQ(screenRows(), expectedScreen(c.expected));
        EXPECT_EQ(cursorCells(), cursorOn(c.cursor.column, c.cursor.row));

        // The first run ended with the exception and cannot go on to save, so the whole script is
        // played again from the opened file, this time with the save and the quit.
        commandLine({"alku"});
        script();
        save("loppu", "Loppu");
        quit();
        runToExit();
        EXPECT_EQ(folder.read("loppu.vrx"), levelFileBytes(c.expected, "Loppu"));
    }
}

TEST(EditorTerminal, HelpAndVersionAloneAreAnsweredAndEverythingElseIsALevel) {
    // Each option is answered only when it is the single argument and spelt exactly so; with a
    // second argument or in capitals it is taken as a level's name.
    const struct {
        std::vector<std::string> arguments;
        std::string firstLine; // "" when the editor starts instead
    } cases[] = {
        {{"--help"}, "Usage: vorpedit [LEVEL]"},
        {{"--version"}, "vorpedit " VORPELIX_VERSION},
        {{}, ""},
        {{"metsa"}, ""},
        {{"--help", "metsa"}, ""},
        {{"--HELP"}, ""},
        {{"-h"}, ""},
        {{"--versio"}, ""},
    };
    for (const auto& c : cases) {
        std::optional<std::string> answer = terminalAnswer(c.arguments);
        std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
        if (c.firstLine.empty()) {
            EXPECT_FALSE(answer) << shown;
            continue;
        }
        // ASSERT, because the next lines read the answer and it may be empty.
        ASSERT_TRUE(answer) << shown;
        EXPECT_EQ(answer->substr(0, answer->find('\n')), c.firstLine);
        EXPECT_EQ(answer->back(), '\n');
    }
    std::string help = *terminalAnswer({"--help"});
    EXPECT_NE(help.find("--version"), std::string::npos);
    EXPECT_NE(help.find("vorpedit(6)"), std::string::npos);
    // end is the position of the newline, so end - start is the line's width without it. The loop
    // stops after the last newline; the check above that an answer ends with one means no line
    // goes unmeasured.
    for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(end - start, 80u)
            << "a line wider than the terminal: " << help.substr(start, end - start);
}
