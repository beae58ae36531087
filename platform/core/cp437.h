// Code page 437, the character set of every text the programs show or store.
#pragma once

#include <string>

namespace cp437 {
// The Unicode character that byte b shows on a PC screen (0x01-0x1F are the graphic symbols).
char32_t toUnicode(unsigned char b);
// Text of code page 437 bytes as UTF-8. Control bytes (DEL too) stay themselves when keepControls
// is set.
std::string toUtf8(const std::string& text, bool keepControls = false);
// One Unicode character as a code page 437 byte, or -1 when the code page has none.
int fromUnicode(char32_t c);
// UTF-8 text as code page 437; `exact` is cleared when a character had to become "?".
std::string fromUtf8(const std::string& text, bool* exact = nullptr);
} // namespace cp437
