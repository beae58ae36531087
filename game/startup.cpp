// Start-up: random seed, music set-up, the built-in tables and the command line.
#include "game.h"
#include "vorpelix.h"

namespace {
// /T:1 the computer steers the magenta worm, /T:2 the cyan one, /T:12 both. Written once, and
// nothing but those digits after it: every other /T form is not understood.
bool readComputerWorms(Settings& settings) {
    const std::string& text = settings.commandText;
    if (countOccurrences(text, "/T") != 1) return false;
    std::string value = text.substr(text.find("/T") + 2);
    size_t digits = value.find_first_not_of("0123456789", 1);
    value = value.substr(0, digits);
    if (value != ":1" && value != ":2" && value != ":12") return false;
    settings.computerMagenta = value != ":2";
    settings.computerCyan = value != ":1";
    return true;
}

// /V:1 (gentlest) to /V:5 (full strength): the computer's level of play, beside /T. Written once,
// one digit and nothing but that digit after it.
bool readComputerLevel(Settings& settings) {
    const std::string& text = settings.commandText;
    if (countOccurrences(text, "/V") != 1 || countOccurrences(text, "/T") == 0) return false;
    std::string value = text.substr(text.find("/V") + 2);
    size_t digits = value.find_first_not_of("0123456789", 1);
    value = value.substr(0, digits);
    if (value.size() != 2 || value[0] != ':' || value[1] < '1' || value[1] > '5') return false;
    settings.computerLevel = std::int16_t(value[1] - '0');
    return true;
}
} // namespace

bool readCommandLine(Game& game) {
    std::string tail = commandTail();
    if (tail.empty()) return true;
    std::string& text = game.settings.commandText = upperCase(tail) + " ";
    bool understood = false;
    if (countOccurrences(text, "/A") > 0) {
        game.settings.soundEnabled = false;
        understood = true;
    }
    if (countOccurrences(text, "/K") > 0) understood = true;
    if (countOccurrences(text, "/N:") > 0) {
        understood = false; // Kept: a /N: without a usable value outweighs /A and /K
        // Rising order: a longer number contains its shorter beginnings, so the whole one wins.
        for (int n = 20; n <= 500; ++n)
            if (countOccurrences(text, "/N:" + std::to_string(n)) == 1) {
                game.settings.speedPercent = std::int16_t(n);
                understood = true;
            }
    }
    if (countOccurrences(text, "/T") > 0) {
        // A /N: without a usable value still outweighs it, as it outweighs /A and /K.
        if (countOccurrences(text, "/N:") == 0) understood = true;
        if (!readComputerWorms(game.settings)) understood = false;
    }
    if (countOccurrences(text, "/V") > 0 && !readComputerLevel(game.settings)) understood = false;
    if (!understood) showHelp();
    return understood;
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
}

void prepareScreen() {
    setGraphicsMode();
    setTextColor(15);
    clearScreen();
    hideColours();
}

bool startUp(Game& game) {
    seedRandom(timerSeconds());
    playMusic(setUpMusic);
    game.settings.speedPercent = 100;
    game.settings.soundEnabled = true;
    return readCommandLine(game);
}

void runGame() {
    useGamepads(true); // A and Start are ENTER, Back is ESC
    for (;;) {
        Game game; // every start begins from nothing
        if (!startUp(game)) return;
        chooseLevel(game);
        checkScoreFiles();
        prepareRound(game);
        playRound(game);
        if (game.quit || endRound(game) == AfterRound::End) return;
    }
}
