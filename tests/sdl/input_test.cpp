// The SDL host's keys by place and its gamepads, with events as SDL reports them and SDL's
// virtual joysticks.
#include "game.h"
#include "sdl_support.h"

#include <gtest/gtest.h>

namespace {
using Keys = std::vector<std::string>;

class SdlInput : public ::testing::Test {
  protected:
    void SetUp() override {
        openHost();
        useGamepads(true);
        beginSteering(Game{}); // as in a round, both worms steered by people
        keysSoFar();           // nothing left over from an earlier test
    }
    void TearDown() override {
        endSteering();
        useGamepads(false);
    }
};

struct PlacedKey {
    const char* what;
    SDL_Scancode place;
    SDL_Keycode key;
    const char* text;
    Keys steering; // during a round
    Keys typing;   // at any other time
    Uint16 modifiers = KMOD_NONE;
};

const PlacedKey placedKeys[] = {
    {"French: the W place types z", SDL_SCANCODE_W, SDLK_z, "z", {"w"}, {"z"}},
    {"French: the Z place types w", SDL_SCANCODE_Z, SDLK_w, "w", {"z"}, {"w"}},
    {"French: the A place types q", SDL_SCANCODE_A, SDLK_q, "q", {"a"}, {"q"}},
    {"French: the Q place types a", SDL_SCANCODE_Q, SDLK_a, "a", {}, {"a"}},
    {"German: the Y place types z", SDL_SCANCODE_Y, SDLK_z, "z", {}, {"z"}},
    {"German: the Z place types y", SDL_SCANCODE_Z, SDLK_y, "y", {"z"}, {"y"}},
    {"Dvorak: the D place types e", SDL_SCANCODE_D, SDLK_e, "e", {"d"}, {"e"}},
    {"US with Shift: W", SDL_SCANCODE_W, SDLK_w, "W", {"w"}, {"W"}, KMOD_LSHIFT},
    // Ctrl+D is a control code and Alt+D a key without a character: neither is a letter.
    {"Ctrl+D", SDL_SCANCODE_D, SDLK_d, "", {}, {}, KMOD_LCTRL},
    {"Ctrl+W", SDL_SCANCODE_W, SDLK_w, "", {}, {}, KMOD_RCTRL},
    {"Alt+A, which some systems type as a", SDL_SCANCODE_A, SDLK_a, "a", {}, {"a"}, KMOD_LALT},
    {"AltGr+Z", SDL_SCANCODE_Z, SDLK_z, "", {}, {}, KMOD_MODE},
    {"Ctrl+Shift+D", SDL_SCANCODE_D, SDLK_d, "", {}, {}, KMOD_LCTRL | KMOD_LSHIFT},
    {"another letter", SDL_SCANCODE_X, SDLK_x, "x", {"x"}, {"x"}},
    {"Finnish: the place beside L types ö", SDL_SCANCODE_SEMICOLON, 0xF6, "ö", {"\x94"}, {"\x94"}},
    {"an arrow", SDL_SCANCODE_UP, SDLK_UP, "", {keyUp}, {keyUp}},
    {"ESC", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "", {keyEscape}, {keyEscape}},
};

TEST_F(SdlInput, InARoundTheMagentaKeysAreTakenByPlaceAndOtherwiseAsTyped) {
    for (const PlacedKey& k : placedKeys) {
        pressKey(k.place, k.key, k.text, k.modifiers);
        EXPECT_EQ(keysSoFar(), k.steering) << k.what;
    }
    endSteering();
    for (const PlacedKey& k : placedKeys) {
        pressKey(k.place, k.key, k.text, k.modifiers);
        EXPECT_EQ(keysSoFar(), k.typing) << k.what;
    }
}

TEST_F(SdlInput, TwoPadsSteerTheTwoWormsAndTheirButtonsAnswerEnterAndEsc) {
    VirtualPad first, second;
    ASSERT_TRUE(first.attached() && second.attached()) << SDL_GetError();
    for (auto button : {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                        SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_DOWN}) {
        first.press(button);
        second.press(button);
    }
    EXPECT_EQ(keysSoFar(), (Keys{"w", keyUp, "a", keyLeft, "d", keyRight, "z", keyDown}));
    first.press(SDL_CONTROLLER_BUTTON_A);
    second.press(SDL_CONTROLLER_BUTTON_START);
    second.press(SDL_CONTROLLER_BUTTON_BACK);
    first.press(SDL_CONTROLLER_BUTTON_B); // nothing
    first.press(SDL_CONTROLLER_BUTTON_X); // nothing
    EXPECT_EQ(keysSoFar(), (Keys{keyEnter, keyEnter, keyEscape}));
}

TEST_F(SdlInput, BesideTheComputerTheFirstPadSteersThePlayersWorm) {
    Game game;
    game.settings.computerMagenta = true; // /T:1: the player has the cyan worm
    beginSteering(game);
    VirtualPad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(keysSoFar(), (Keys{keyUp, keyLeft}));
}

TEST_F(SdlInput, TheStickSteersOutsideItsDeadZoneOnceForEachNewDirection) {
    VirtualPad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    struct Move {
        float x, y;
        Keys keys;
    } moves[] = {
        {0.3f, 0.0f, {}},       // inside the dead zone
        {0.0f, -0.35f, {}},     // still inside
        {0.9f, 0.0f, {"d"}},    // right
        {1.0f, 0.1f, {}},       // still right
        {0.8f, 0.85f, {}},      // near the diagonal the direction held stays
        {0.3f, 0.95f, {"z"}},   // down
        {0.0f, 0.0f, {}},       // let go
        {0.0f, 0.9f, {"z"}},    // down again is a new press
        {-0.9f, -0.2f, {"a"}},  // left
        {-0.1f, -1.0f, {"w"}},  // up
        {-0.5f, -0.45f, {}},    // back towards the diagonal: still up
        {-0.2f, -0.2f, {}},     // into the dead zone
        {-0.5f, -0.45f, {"a"}}, // from the centre the larger axis wins
    };
    for (const Move& m : moves) {
        pad.stick(m.x, m.y);
        EXPECT_EQ(keysSoFar(), m.keys) << "stick at " << m.x << ", " << m.y;
    }
}

TEST_F(SdlInput, APadConnectedLaterTakesThePlaceThatWasFreed) {
    auto first = std::make_unique<VirtualPad>();
    VirtualPad second;
    ASSERT_TRUE(first->attached() && second.attached()) << SDL_GetError();
    first->press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    first->detach();
    second.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(keysSoFar(), (Keys{"w", keyUp})) << "the second pad keeps the cyan worm";
    VirtualPad third;
    ASSERT_TRUE(third.attached()) << SDL_GetError();
    third.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    second.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(keysSoFar(), (Keys{"a", keyLeft})) << "the new pad steers the magenta worm";
    VirtualPad fourth; // no third worm: only its buttons answer
    ASSERT_TRUE(fourth.attached()) << SDL_GetError();
    fourth.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    fourth.press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(keysSoFar(), Keys{keyEnter});
}

TEST_F(SdlInput, OutsideARoundPadsOnlyAnswerAndWhereUnusedNotEvenThat) {
    VirtualPad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    endSteering();
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.stick(1, 0);
    pad.press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(keysSoFar(), Keys{keyEnter}) << "no letters typed into a name";
    useGamepads(false); // the editor
    pad.press(SDL_CONTROLLER_BUTTON_A);
    pad.press(SDL_CONTROLLER_BUTTON_BACK);
    beginSteering(Game{});
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(keysSoFar(), Keys{});
}
} // namespace
