// Reading the game's command line in a test, on a fresh headless run.
#pragma once

#include "game.h"
#include "headless.h"
#include "support.h"

#include <string>
#include <vector>

// Whether `arguments` were understood, what the game printed, and the arguments as a label for
// test messages.
struct CommandLineRead {
    bool understood = false;
    std::string console;
    std::string label;
};

inline CommandLineRead readArguments(const std::vector<std::string>& arguments, Game& game) {
    CommandLineRead read;
    for (const auto& a : arguments) read.label += a + " ";
    headlessReset(startWith(arguments));
    read.understood = readCommandLine(game);
    read.console = headlessConsole();
    return read;
}
