// Start-up: random seed, music set-up, the built-in tables and the command line.
#include "game.h"
#include "vorpelix.h"

void fillSoundEffects(Game& game) {
    game.soundEffects = {"",
                         "l64o4cag",
                         "l64o4gde",
                         "l64o3edc",
                         "l64o3gae",
                         "l64o1cdc#<g#gdc#p16cpc#",
                         "l32o2cf#",
                         "l64o2cpepcpepgpepgpbpgpbp>dp<bp>dpf#",
                         "l64o3cpepcpepgpepgpbpgpbp>dp<bp>dpf#",
                         "o1c#8c8o0c#16c16",
                         "l64o1cdc#<g#c#"};
}

void fillPaceTable(Game& game) {
    struct Band {
        int from, to, ticks;
    };
    constexpr Band bands[] = {{0, 0, 16},  {1, 1, 15},  {2, 2, 14},   {3, 3, 13},
                              {4, 5, 12},  {6, 10, 11}, {11, 15, 10}, {16, 25, 9},
                              {26, 35, 8}, {36, 45, 7}, {46, 55, 6},  {56, 70, 5}};
    for (const Band& band : bands)
        for (int i = band.from; i <= band.to; ++i) game.paceTable[i] = std::int16_t(band.ticks);
}

void readCommandLine(Game& game) {
    std::string tail = commandTail();
    if (tail.empty()) return;
    std::string& text = game.settings.commandText = upperCase(tail) + " ";
    bool understood = false;
    if (countOccurrences(text, "/A") > 0) {
        game.settings.soundEnabled = false;
        understood = true;
    }
    if (countOccurrences(text, "/K") > 0) understood = true;
    if (countOccurrences(text, "/N:") > 0) {
        understood = false; // a /N: without a usable value outweighs /A and /K
        // Rising order: a longer number contains its shorter beginnings, so the whole one wins.
        for (int n = 20; n <= 500; ++n)
            if (countOccurrences(text, "/N:" + std::to_string(n)) == 1) {
                game.settings.speedPercent = std::int16_t(n);
                understood = true;
            }
    }
    if (!understood) showHelp();
}

void showHelp() {
    const char* const lines[] = {
        "",
        "Vorpelix v1.0 (Skvarnolit)",
        "",
        "Komentorivi: VORPELIX [/K:nimi] [/N:n] [/A]",
        "/K:nimi    Vain yksi kentt\x84",
        "/N:n       Pelin nopeus prosentteina (20%-500%)",
        "/A         Ei \x84\x84nitehosteita",
        "",
        "Sinipunainen mato:      Sinivihre\x84 mato:      Muut n\x84pp\x84imet:",
        "    [W]                     [^]               [ENTER] seuraava kentt\x84",
        "[A]--+--[D]             [<]--+--[>]           [ESC] pelin lopetus",
        "    [Z]                     [v]",
        "",
        "Kentt\204editorilla tehdyt kent\x84t ovat automaattisesti mukana peliss\x84.",
    };
    for (const char* line : lines) {
        printText(line);
        newLine();
    }
    exitProgram();
}

void prepareScreen() {
    setGraphicsMode();
    setTextColor(15);
    clearScreen();
    for (int a = 1; a <= 15; ++a) setPaletteEntry(a, 0);
}

void startUp(Game& game) {
    seedRandom(timerSeconds());
    playMusic("mbmlt255");
    fillSoundEffects(game);
    fillPaceTable(game);
    game.settings.speedPercent = 100;
    game.settings.soundEnabled = true;
    readCommandLine(game);
    playLevel(game);
}

void restartProgram() {
    throw RestartRequest{};
}

void runGame() {
    for (;;) {
        try {
            Game game; // every start begins from nothing
            startUp(game);
        } catch (const RestartRequest&) {}
    }
}
