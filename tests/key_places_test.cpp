// The magenta worm's keys by their place on the keyboard, whatever its layout, while names are
// typed as the layout says.
#include "game_support.h"

namespace {
struct PlacedPress {
    const char* what;
    char place;        // the US-layout letter at the key's place
    const char* typed; // what the layout types there
    int dx, dy;        // the magenta worm's direction after one tick
};

const PlacedPress presses[] = {
    {"French: the W place types z", 'w', "z", 0, -1},
    {"French: the Z place types w", 'z', "w", 0, 1},
    {"French: the A place types q", 'a', "q", -1, 0},
    {"French: the Q place types a", 'q', "a", 0, 0},
    {"German: the Y place types z", 'y', "z", 0, 0},
    {"German: the Z place types y", 'z', "y", 0, 1},
    {"Dvorak: the D place types e", 'd', "e", 1, 0},
    {"US with Shift", 'w', "W", 0, -1},
};

using KeyPlaces = PlatformTest;

TEST_F(KeyPlaces, InARoundTheMagentaWormSteersByPlace) {
    for (const PlacedPress& p : presses) {
        headlessReset();
        Game game;
        startRound(game);
        beginSteering(game);
        headlessKeyAt(p.place, p.typed, headlessPollCount());
        playTick(game);
        EXPECT_EQ(game.magenta.dx, p.dx) << p.what;
        EXPECT_EQ(game.magenta.dy, p.dy) << p.what;
        EXPECT_EQ(game.cyan.dx + game.cyan.dy, 0) << p.what;
    }
}

TEST_F(KeyPlaces, OutsideARoundTheKeysTypeAsTheLayoutSays) {
    Game game;
    startRound(game);
    beginSteering(game);
    endSteering();
    headlessKeyAt('w', "z", headlessPollCount()); // French: z, so down
    playTick(game);
    EXPECT_EQ(game.magenta.dy, 1);
}

// A French player: up with the key at the W place, then the name "zaq" typed at the places of
// W, Q and A, which a US keyboard would type as "wqa".
TEST_F(KeyPlaces, AWholeGameSteersByPlaceAndTakesTheNameAsTyped) {
    prepareGameFolder(folder, 1, 1); // no title picture
    folder.write("vorpelix.top", tableFileBytes(tableOfScores({0, 0, 0, 0, 0})));
    headlessReset();
    headlessKeyAt('w', "z", 0); // magenta up: off the top in its 4th step
    headlessKey(keyDown, 0);
    constexpr long later = 1'000'000;
    headlessKeyAt('w', "z", later);
    headlessKeyAt('q', "a", later);
    headlessKeyAt('a', "q", later);
    headlessKey(keyEnter, later);
    headlessKey(keyEnter, later); // the cyan worm's name: "ei kukaan"
    headlessKey(keyEscape, later);
    EXPECT_EQ(runGameToExit(), 0);
    EXPECT_EQ(headlessScriptedKeysLeft(), 0);
    std::string table = folder.read("vorpelix.top");
    // Both totals 1 (half of nothing this round plus 1): the cyan worm enters above.
    EXPECT_NE(table.find(" 1 " + std::string(11, ' ') + " 1 " + std::string(11, ' ') + "zaq\r\n"),
              std::string::npos)
        << table;
}
} // namespace
