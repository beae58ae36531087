// Letter case, counting and number formatting on code page 437 text.
#include "platform.h"

#include <cstdlib>

namespace {
// Code page 437 letter pairs beyond a-z: a-umlaut, o-umlaut, a-ring, u-umlaut, e-acute, n-tilde,
// c-cedilla.
constexpr unsigned char lowerLetters[] = {0x84, 0x94, 0x86, 0x81, 0x82, 0xA4, 0x87};
// Pairs with lowerLetters by index (0x84 and 0x8E are both at 0), and one loop bound serves both
// tables, so they must keep the same length and order.
constexpr unsigned char upperLetters[] = {0x8E, 0x99, 0x8F, 0x9A, 0x90, 0xA5, 0x80};

std::string mapLetters(const std::string& text, bool toUpper) {
    std::string out = text;
    for (char& ch : out) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (toUpper && c >= 'a' && c <= 'z')
            ch = char(c - 32);
        else if (!toUpper && c >= 'A' && c <= 'Z')
            ch = char(c + 32);
        // Compares c, the byte as it was read, so a letter already changed in ch is not mapped a
        // second time.
        for (size_t i = 0; i < sizeof lowerLetters; ++i) {
            if (toUpper && c == lowerLetters[i]) ch = char(upperLetters[i]);
            if (!toUpper && c == upperLetters[i]) ch = char(lowerLetters[i]);
        }
    }
    return out;
}
} // namespace

std::string upperCase(const std::string& text) {
    return mapLetters(text, true);
}
std::string lowerCase(const std::string& text) {
    return mapLetters(text, false);
}

int countOccurrences(const std::string& text, const std::string& pattern) {
    // An empty pattern matches without moving the search forward, so the loop below would never
    // end.
    if (pattern.empty()) return 0;
    int count = 0;
    // Each search resumes behind the whole match, so matches never overlap: "aa" in "aaa" counts
    // once.
    for (size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + pattern.size()))
        ++count;
    return count;
}

std::string formatNumber(int value) {
    // The sign is put on separately, with a space standing in for plus: 5 gives " 5 " and -5 gives
    // "-5 ".
    std::string digits = std::to_string(std::abs(long(value)));
    return (value < 0 ? "-" : " ") + digits + " ";
}

void failProgram(const std::string& message) {
    throw ProgramExit{1, message};
}
