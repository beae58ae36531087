// vorpedit, the level editor of vorpelix.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The editor from its start until "5" in its menu ends it.
void runEditor();

// The text to print on the terminal instead of starting, for the program's arguments (without the
// program's name): --help or --version alone. Anything else is a level to open.
std::optional<std::string> terminalAnswer(const std::vector<std::string>& arguments);
