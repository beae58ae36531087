// The screen shared by both backends: attributes, palette and text cursor. The logic thread
// writes it; the SDL host thread reads it to present, hence the relaxed atomics (plain moves on
// x86, and no data race anywhere).
#pragma once

#include "platform.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace screen {
struct State {
    std::array<std::atomic<std::uint8_t>, screenWidth * screenHeight> pixels{};
    std::array<std::atomic<std::uint8_t>, 16> palette{}; // attribute -> standard colour
    std::atomic<std::uint32_t> version{0};               // grows with every change
    // Bit c of entry b: the block of columns 20c to 20c + 19 in rows 16b to 16b + 15 has
    // changed since the host last took the bits (the palette is not counted: the host compares
    // it itself).
    std::array<std::atomic<std::uint32_t>, 30> changedBlocks{};
    bool graphicsMode = false;
    int textRow = 1;
    int textColumn = 1;
    int textColour = 7;
};

// The blocks of changedBlocks: 30 bands of 16 rows, each of 32 blocks of 20 columns.
constexpr int bandHeight = 16;
constexpr int bandCount = screenHeight / bandHeight;
constexpr int blockWidth = 20;
constexpr int blockCount = screenWidth / blockWidth;
static_assert(bandCount == std::tuple_size_v<decltype(State::changedBlocks)> && blockCount <= 32);
constexpr std::uint32_t allBlocks = std::uint32_t((std::uint64_t(1) << blockCount) - 1);

State& state();
// A thread of its own screen instead of the program's (the headless twin's machines); nullptr
// goes back to the program's.
void useThreadState(State* own);
// Back to the text console: no graphics, screen cleared, default palette.
void reset();
// The 24-bit RGB value of standard PC colour n (0-15).
std::uint32_t standardColour(int n);
// The RGB value the pixel shows through the palette.
std::uint32_t shownColour(int x, int y);
// What setWindowIcon() gave; empty until then.
const TileImage& windowIcon();
} // namespace screen
