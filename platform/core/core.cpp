#include "core.h"

#include <utility>

core::State& core::state() {
    static State instance;
    return instance;
}

void core::reset() {
    std::string tail = std::move(state().commandTail);
    state() = State{};
    state().commandTail = std::move(tail);
}
