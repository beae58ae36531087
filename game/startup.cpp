// Start-up: random seed, music set-up, the built-in tables and the command line.
#include "game.h"
#include "vorpelix.h"

#include <algorithm>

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
    if (value.size() != 2 || value[0] != ':' || value[1] < '0' + gentlestLevel ||
        value[1] > '0' + fullStrength)
        return false;
    settings.computerLevel = std::int16_t(value[1] - '0');
    return true;
}

// A port of 1 to 65535 written in digits.
bool readPort(const std::string& digits, int& port) {
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(digits);
    return port >= 1 && port <= 65535;
}

bool nameOrAddress(const std::string& text, const char* allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}
} // namespace

// /Y waits for the other machine; /Y:address or /Y:address:port joins it, an IPv6 address bare
// (without a port) or in brackets ([::1]:24024). Once, and never with /T.
bool readNetworkPlay(Settings& settings) {
    const std::string& text = settings.commandText;
    if (countOccurrences(text, "/Y") != 1 || countOccurrences(text, "/T") > 0) return false;
    std::string form = text.substr(text.find("/Y") + 2);
    form = form.substr(0, form.find(' '));
    settings.network = true;
    if (form.empty()) {
        settings.networkSide = NetSide::host;
        return true;
    }
    if (form[0] != ':') return false;
    settings.networkSide = NetSide::guest;
    std::string address = form.substr(1), port;
    if (!address.empty() && address[0] == '[') {
        size_t close = address.find(']');
        if (close == std::string::npos) return false;
        std::string after = address.substr(close + 1);
        if (!after.empty() && (after[0] != ':' || !readPort(after.substr(1), settings.port)))
            return false;
        address = address.substr(1, close - 1);
        settings.peerAddress = lowerCase(address);
        return nameOrAddress(address, "0123456789ABCDEF:.");
    }
    if (std::count(address.begin(), address.end(), ':') >= 2) { // a bare IPv6 address
        settings.peerAddress = lowerCase(address);
        return nameOrAddress(address, "0123456789ABCDEF:.");
    }
    if (size_t colon = address.find(':'); colon != std::string::npos) {
        if (!readPort(address.substr(colon + 1), settings.port)) return false;
        address = address.substr(0, colon);
    }
    settings.peerAddress = lowerCase(address);
    return nameOrAddress(address, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.");
}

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
    if (countOccurrences(text, "/Y") > 0) {
        if (countOccurrences(text, "/N:") == 0) understood = true;
        if (!readNetworkPlay(game.settings)) understood = false;
    }
    if (countOccurrences(text, "/V") > 0 && !readComputerLevel(game.settings)) understood = false;
    if (!understood) showHelp();
    return understood;
}

void showHelp() {
    std::string help = say(Text::helpText);
    for (size_t start = 0; start <= help.size();) { // a line, then its newLine()
        size_t end = std::min(help.find('\n', start), help.size());
        printText(help.substr(start, end - start));
        newLine();
        start = end + 1;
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
        if (!networkPlay(game) || game.settings.networkSide == NetSide::host) chooseLevel(game);
        checkScoreFiles();
        if (!connectPeer(game)) return;
        shareRound(game);
        if (!game.quit) prepareRound(game);
        playRound(game);
        checkRoundEnd(game);
        if (game.quit || endRound(game) == AfterRound::End) return leaveNetwork(game);
    }
}
