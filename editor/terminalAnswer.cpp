// What vorpedit says on the terminal, without a window, for --help and --version.
#include "vorpedit.h"

std::optional<std::string> terminalAnswer(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return std::nullopt;
    // Neighbouring literals are joined when compiled, so VORPELIX_VERSION must be a string
    // literal; a number would not compile here.
    if (arguments[0] == "--version") return "vorpedit " VORPELIX_VERSION "\n";
    if (arguments[0] != "--help") return std::nullopt;
    // The sizes are written out by hand: the 8 is fileNameLimit in editor/menu.cpp and the keys
    // are those the editor answers, so a change there needs one here too.
    return "Usage: vorpedit [LEVEL]\n"
           "The level editor of vorpelix: paints a level of 24 x 24 cells and saves it as a\n"
           ".vrx file in the current folder, where the game finds it. LEVEL names a level\n"
           "file to open: its first 8 characters, followed by .vrx.\n"
           "Keys: arrows move the cursor, 1-9 and 0 paint, SPACE switches paint mode, ESC\n"
           "opens the menu (save, open, new level, back, quit).\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n"
           "More in the manual page vorpedit(6).\n";
}
