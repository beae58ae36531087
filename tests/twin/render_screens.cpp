// The headless twin of a real run: plays vorpelix or vorpedit on the headless backend with a
// seed, the current folder and a key script, and writes the screen each time the program stops
// for keys. The end-to-end tests compare the real window with these pictures.
//
//   render_screens vorpelix|vorpedit --seed S --script FILE --out DIR [-- ARGUMENTS...]
//   render_screens facts
//
// The script holds one line per stop: the keys typed there before the next stop, as groups
// separated by blanks; a group is pressed together and reaches the program in one read
// ("w+down"). A key is named as in the golden replays: up, down, left, right, esc, enter, space,
// backspace or one character (UTF-8, given to the program in code page 437; a letter a-z is
// pressed at its place on a US keyboard, as xdotool presses it on the test's display). A stop is a
// key wait with nothing left to type, or the first keyboard poll after a wait (the first tick of a
// round). The program ends at the stop after the last line: stop k's picture is DIR/screen-k.ppm,
// colours as shown.
//
// "facts" prints, as JSON, what the tools and tests in Python need to know of the programs instead
// of writing it down again: the screen's and the playfield's geometry, the worms' start cells and
// the tiles on them, and the level characters with their tiles (by their index in the tile text),
// paint keys and whether a worm may crawl onto them.
#include "cp437.h"
#include "game.h"
#include "headless.h"
#include "replay.h"
#include "vorpedit.h"
#include "vorpelix.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {
using Group = std::vector<std::string>;

struct Twin {
    std::vector<std::deque<Group>> batches; // what is typed at each stop
    std::deque<Group> typing;               // what is left of the current stop's keys
    std::string out;
    int stops = 0;
    bool polledSinceWait = false;
};

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "render_screens: " << problem
              << "\nusage: render_screens facts\n   or: render_screens vorpelix|vorpedit --seed S "
                 "--script FILE --out DIR "
                 "[-- ARGUMENTS...]\n";
    std::exit(2);
}

// A key as the golden replays name it; a character comes in UTF-8.
std::string keyCode(const std::string& name) {
    bool exact = true;
    std::string code = cp437::fromUtf8(name, &exact);
    try {
        if (exact) return scriptedKey(code);
    } catch (const std::invalid_argument&) {}
    usage("no key " + name);
}

std::vector<std::deque<Group>> readScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) usage("cannot read " + path);
    std::vector<std::deque<Group>> batches;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::deque<Group> batch;
        for (std::string word; words >> word;) {
            Group group;
            for (size_t from = 0; from <= word.size();) {
                size_t plus = word.find('+', from + 1); // "+" alone is the key itself
                if (plus == std::string::npos) plus = word.size();
                group.push_back(keyCode(word.substr(from, plus - from)));
                from = plus + 1;
            }
            batch.push_back(group);
        }
        batches.push_back(batch);
    }
    return batches;
}

void writeScreen(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) usage("cannot write " + path);
    std::fprintf(file, "P6 %d %d 255\n", screenWidth, screenHeight);
    for (std::uint32_t rgb : headlessShownFrame()) {
        unsigned char pixel[3] = {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8),
                                  std::uint8_t(rgb)};
        std::fwrite(pixel, 1, 3, file);
    }
    if (std::fclose(file) != 0) usage("cannot write " + path);
}

void typeGroup(Twin& t) {
    for (const std::string& key : t.typing.front()) {
        char letter = key.size() == 1 ? char(std::tolower(static_cast<unsigned char>(key[0]))) : 0;
        if (letter >= 'a' && letter <= 'z')
            headlessKeyAt(letter, key, headlessPollCount());
        else
            headlessKey(key, headlessPollCount());
    }
    t.typing.pop_front();
}

void keyboardIdle(Twin& t, bool waiting) {
    bool firstPoll = !waiting && !t.polledSinceWait;
    t.polledSinceWait = !waiting;
    if (!t.typing.empty()) return typeGroup(t);
    if (!waiting && !firstPoll) return;
    int stop = t.stops++;
    writeScreen(t.out + "/screen-" + std::to_string(stop) + ".ppm");
    if (stop >= int(t.batches.size())) {
        std::cout << "stopped at stop " << stop << "\n";
        std::exit(0);
    }
    t.typing = t.batches[stop];
    if (!t.typing.empty()) typeGroup(t);
}
} // namespace

void printFacts() {
    std::cout << "{\"screen\": [" << screenWidth << ", " << screenHeight << "],\n"
              << " \"field\": {\"left\": " << fieldLeft << ", \"cell\": " << tileSize
              << ", \"cells\": " << fieldSize << "},\n \"starts\": [";
    const char* between = "";
    for (const WormTraits& worm : bothWorms()) {
        Tile head = worm.startFacing == facingLeft ? worm.headLeft : worm.headRight;
        std::cout << between << "[" << worm.start.x << ", " << worm.start.y << ", " << int(head)
                  << "]";
        between = ", ";
    }
    std::cout << "],\n \"legend\": [";
    between = "";
    for (const LevelCharacter& entry : legend) {
        std::cout << between << "[\"" << entry.character << "\", " << int(entry.tile) << ", \""
                  << entry.paintKey << "\", " << (isDeadly(entry.code) ? "false" : "true") << "]";
        between = ", ";
    }
    std::cout << "]}\n";
}

int main(int argc, char** argv) {
    if (argc < 2) usage("which program?");
    std::string program = argv[1];
    if (program == "facts") return printFacts(), 0;
    if (program != "vorpelix" && program != "vorpedit") usage("no program " + program);
    HeadlessOptions options;
    Twin twin;
    std::string script;
    int i = 2;
    for (; i < argc && std::string(argv[i]) != "--"; i += 2) {
        std::string option = argv[i];
        if (i + 1 >= argc) usage(option + " wants a value");
        if (option == "--seed")
            options.clockStart = std::atof(argv[i + 1]);
        else if (option == "--script")
            script = argv[i + 1];
        else if (option == "--out")
            twin.out = argv[i + 1];
        else
            usage("no option " + option);
    }
    if (script.empty() || twin.out.empty()) usage("--script and --out are needed");
    for (++i; i < argc; ++i) options.arguments.push_back(argv[i]);
    twin.batches = readScript(script);
    if (const char* language = std::getenv("VORPELIX_LANGUAGE")) options.language = language;
    headlessReset(options);
    headlessOnKeyboardIdle([&twin](bool waiting) { keyboardIdle(twin, waiting); });
    int status = runProgram(program == "vorpelix" ? runGame : runEditor);
    for (const std::string& line : headlessWarnings()) std::cerr << line;
    if (!headlessExitMessage().empty()) std::cerr << headlessExitMessage() << "\n";
    std::cout << "ended with status " << status << "\n";
    return 0;
}
