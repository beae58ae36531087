// The language of the programs' texts, chosen once at the start.
#pragma once

#include <string>

namespace texts {
// The language a code names ("en", "en_GB.UTF-8"); the programs' own for an empty request, and
// also for a language without a catalogue, when it returns false.
bool choose(const std::string& request);
// Each host's start: the language VORPELIX_LANGUAGE asks for, with a warning when there is none.
void chooseAsAsked(const std::string& programName);
} // namespace texts
