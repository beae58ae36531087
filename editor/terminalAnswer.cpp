// What vorpedit says on the terminal, without a window, for --help and --version.
#include "platform.h"
#include "vorpedit.h"

std::optional<std::string> terminalAnswer(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return std::nullopt;
    // Answered before the platform starts: in the programs' own catalogue, whose lines for the
    // terminal are English.
    if (arguments[0] == "--version") return say(Text::editorVersion, {VORPELIX_VERSION});
    if (arguments[0] != "--help") return std::nullopt;
    return say(Text::editorUsage);
}
