// The game's command line: any text as the arguments, then the level choice it leads to.
#include "fuzz_support.h"
#include "headless.h"

#include <algorithm>
#include <vector>

namespace {
// The playable levels, in the order the folder search gives them; two more are refused.
const std::vector<std::string> playable = {"BETA.VRX", "alpha.vrx", "gamma.vrx"};

// Each playable level carries its own file name as its title, which lets a run tell from the level
// read which file it came from.
void prepareLevels() {
    fuzz::freshFolder();
    for (const auto& name : playable) fuzz::writeFile(name, fuzz::levelBytes('.', name));
    // The last row has 23 cells instead of 24, and cut.vrx holds a single row, so neither counts
    // as playable.
    fuzz::writeFile("broken.vrx", fuzz::levelBytes('.', "broken", 23));
    fuzz::writeFile("cut.vrx", "........................\r\n");
}

std::string helpText() {
    headlessReset(HeadlessOptions{{"/?"}});
    Game game;
    readCommandLine(game);
    return headlessConsole();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InWorkFolder here;
    prepareLevels();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    // Must stay ahead of this run's headlessReset: the first call resets the headless platform for
    // its own "/?" arguments.
    static const std::string help = helpText();
    fuzz::InWorkFolder here;
    HeadlessOptions options;
    options.arguments = fuzz::splitAtBlanks(fuzz::text(data, size));
    headlessReset(options);
    Game game;
    if (!readCommandLine(game)) {
        require(headlessConsole() == help, "the help text, all of it");
        return 0;
    }
    require(headlessConsole().empty(), "nothing printed without the help text");
    const std::string text = upperCase(commandTail()) + " ";
    require(game.settings.speedPercent >= 20 && game.settings.speedPercent <= 500,
            "the speed is 20 to 500 per cent");
    // The text is matched anywhere and in either letter case: "x/abc" silences as "/A" does.
    require(game.settings.soundEnabled == (countOccurrences(text, "/A") == 0), "/A silences");

    // Seeding from the input's size makes a replayed input draw the same random numbers.
    seedRandom(double(size));
    chooseLevel(game);
    // levelIndex counts from 1; at() throws on an index outside the list, so a bad one ends the
    // run.
    const std::string chosen = game.levelNames.at(game.levelIndex - 1);
    require(std::count(playable.begin(), playable.end(), chosen) == 1, "a playable level");
    require(game.level.levelTitle == chosen && levelRowsValid(game.level), "the level as read");
    std::string wanted;
    // A longer word matches too: "/k:alphabet" wants alpha.vrx. The order of playable decides, not
    // that of the arguments: "/k:alpha /k:beta" wants alpha.vrx.
    for (const auto& name : playable)
        if (countOccurrences(text, "/K:" + upperCase(name.substr(0, name.size() - 4))) > 0)
            wanted = name; // the last match wins
    if (!wanted.empty()) require(chosen == wanted, "/K: picks " + wanted);
    require(fuzz::listing(".") == "BETA.VRX\nalpha.vrx\nbroken.vrx\ncut.vrx\ngamma.vrx\n",
            "the folder stays as it was");
    return 0;
}
