// A whole game on the SDL host played with SDL's virtual gamepads only: the title, both worms
// steered, a pad pulled out in the middle of the round and another one plugged in, the names at
// the table and the end, all read from the screen as a player sees it.
#include "game_support.h"
#include "screen.h"
#include "sdl_support.h"

#include <future>
#include <sstream>

namespace {
// Pixels of a cell that show this colour.
int cellPixels(int column, int row, int colour) {
    int n = 0;
    for (int y = 20 * row; y < 20 * row + 20; ++y)
        for (int x = 80 + 20 * column; x < 100 + 20 * column; ++x)
            n += screen::shownColour(x, y) == screen::standardColour(colour);
    return n;
}

// Pixels of a text row (from 1), from column 30 on, that show this colour.
int textPixels(int row, int colour) {
    int n = 0;
    for (int y = 16 * (row - 1); y < 16 * row; ++y)
        for (int x = 8 * 29; x < screenWidth; ++x)
            n += screen::shownColour(x, y) == screen::standardColour(colour);
    return n;
}

constexpr int lightCyan = 11, lightMagenta = 13;

// The title picture's magenta worm in the bottom-left corner.
bool titleShows() {
    return screen::shownColour(30, 470) == screen::standardColour(lightMagenta);
}

// The bars of both worms' results, left of the playfield's place.
bool resultsShow() {
    return screen::shownColour(84, 70) == screen::standardColour(lightMagenta) &&
           screen::shownColour(84, 150) == screen::standardColour(lightCyan);
}

// The cyan worm's swatch in the top-right corner and the magenta worm on its start cell.
bool roundShows() {
    return screen::shownColour(610, 10) == screen::standardColour(lightCyan) &&
           cellPixels(3, 3, lightMagenta) > 100;
}

class GamepadGame : public ::testing::Test {
  protected:
    void SetUp() override {
        openHost();
        prepareGameFolder(folder);
        folder.write("vorpelix.top",
                     tableFileBytes(tableOfScores({0, 0, 0, 0, 0}))); // both worms enter
    }
    void TearDown() override {
        if (game.valid() && game.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            SDL_Event quit{};
            quit.type = SDL_QUIT; // a test that failed half-way ends the game as a closed window
            SDL_PushEvent(&quit);
            game.wait();
        }
    }
    void play() { game = std::async(std::launch::async, runGameToExit); }

    TemporaryFolder folder;
    std::future<int> game;
};

TEST_F(GamepadGame, TwoPadsPlayARoundThroughTheTableAndEndTheGame) {
    auto first = std::make_unique<VirtualPad>();
    VirtualPad second;
    ASSERT_TRUE(first->attached() && second.attached()) << SDL_GetError();
    play();
    ASSERT_TRUE(waitFor(titleShows)) << "no title picture";
    first->press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(waitFor(roundShows)) << "the round never started";

    first->press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_TRUE(waitFor([] { return cellPixels(5, 3, lightMagenta) > 100; }))
        << "the magenta worm did not go right";
    first->detach();          // the worm crawls on to the right edge
    second.stick(0.3f, 0.0f); // inside the dead zone
    second.stick(0.0f, 0.9f);
    ASSERT_TRUE(waitFor([] { return cellPixels(20, 22, lightCyan) > 100; }))
        << "the cyan worm did not go down";
    EXPECT_EQ(cellPixels(19, 20, lightCyan), 0) << "the stick in its dead zone turned the worm";

    ASSERT_TRUE(waitFor([] { return resultsShow() && textPixels(4, lightMagenta) > 0; }, 30))
        << "no name prompt for the magenta worm";
    VirtualPad third; // plugged in at the table: it takes the magenta worm's place
    ASSERT_TRUE(third.attached()) << SDL_GetError();
    third.press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(waitFor([] { return textPixels(9, lightCyan) > 0; }))
        << "no name prompt for the cyan worm";
    second.press(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(waitFor([] { return textPixels(9, lightCyan) == 0; }));
    second.press(SDL_CONTROLLER_BUTTON_BACK);

    ASSERT_EQ(game.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(game.get(), 0);
    // The seed is the clock's, so a worm may have eaten on its way: equal totals put the cyan
    // worm's entry above the magenta one's (it enters second), otherwise the better goes first.
    std::istringstream table(folder.read("vorpelix.top"));
    int firstKind = 0, firstScore = -1, secondKind = 0, secondScore = -1;
    std::string firstName, secondName;
    table >> firstKind >> firstScore >> std::ws;
    std::getline(table, firstName);
    table >> secondKind >> secondScore >> std::ws;
    std::getline(table, secondName);
    EXPECT_EQ(firstName, "ei kukaan\r");
    EXPECT_EQ(secondName, "ei kukaan\r");
    ASSERT_EQ(firstKind + secondKind, 3) << "not one entry of each worm at the top";
    if (firstScore == secondScore)
        EXPECT_EQ(firstKind, 2) << "on equal totals the cyan worm's entry goes above";
    else
        EXPECT_GT(firstScore, secondScore);
    EXPECT_EQ(folder.read("vorpelix.scr"), scoreFileBytes(0, 0));
}
} // namespace
