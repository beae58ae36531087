// The programs' texts, from the tables the build makes of the catalogues in po/.
#include "texts.h"

#include "cp437.h"
#include "platform.h"

#include <cstdlib>

namespace {
int chosen = 0; // the language's place in textTable
} // namespace

bool texts::choose(const std::string& request) {
    chosen = 0;
    std::string code = lowerCase(request.substr(0, request.find_first_of("_.@-")));
    if (code.empty()) return true;
    for (int l = 0; l < languageCount; ++l)
        if (languageCodes[l] == code) chosen = l;
    return languageCodes[chosen] == code;
}

void texts::chooseAsAsked(const std::string& programName) {
    const char* request = std::getenv("VORPELIX_LANGUAGE");
    if (request && !choose(request))
        printWarning(say(Text::unknownLanguage, {programName, cp437::fromUtf8(request)}));
}

std::string say(Text name) {
    return std::string(textTable[chosen][int(name)]);
}

std::string say(Text name, std::initializer_list<std::string> fill) {
    std::string text = say(name), out;
    auto next = fill.begin();
    for (size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 2, "%s") == 0 && next != fill.end()) {
            out += *next++;
            ++at;
        } else {
            out += text[at];
        }
    }
    return out;
}
