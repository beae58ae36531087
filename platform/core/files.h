#pragma once

#include <string>

namespace files {
void setCommandTail(const std::string& text);
void reset();
} // namespace files
