#pragma once

#include <string>
#include <utility>

namespace host {
// The next key from the backend's buffer: "" when none is waiting and `wait` is false.
std::string nextKey(bool wait);
} // namespace host

namespace keys {
void reset();
}
