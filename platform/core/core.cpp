/*
 * Each access picks the calling thread's own record if set, else the one static instance.
 */
#include "core.h"

#include <utility>

namespace {
thread_local core::State* threadState = nullptr;
}

core::State& core::state() {
    static State instance;
    return threadState ? *threadState : instance;
}

void core::useThreadState(State* own) {
    threadState = own;
}

void core::reset() {
    // Saved first, because the assignment below clears it.
    std::string tail = std::move(state().commandTail);
    state() = State{};
    state().commandTail = std::move(tail);
}
