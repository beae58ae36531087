/*
 * Implements drawing and text output on a screen of 4-bit attributes that are shown through a
 * palette. A drawing call writes pixels, marks the blocks they lie in, and finally raises the
 * version, so that a presenting thread can tell that something changed and where. The low-level
 * helpers leave the version alone, which lets a public call made of many steps raise it once at
 * its end. Until graphics mode is on, text goes to the host's console instead of the pixels.
 */
#include "screen.h"

#include "cp437.h"
#include "host.h"

#include <algorithm>
#include <cstdlib>

extern const unsigned char cp437Font[256][16];

namespace screen {
namespace {
// Null means that this thread uses the program's shared screen.
thread_local State* threadState = nullptr;
}

State& state() {
    static State instance;
    return threadState ? *threadState : instance;
}

void useThreadState(State* own) {
    threadState = own;
}

std::uint32_t standardColour(int n) {
    static constexpr std::array<std::uint32_t, 16> colours = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    return colours[n & 15];
}

std::uint32_t shownColour(int x, int y) {
    const State& s = state();
    // Pixels hold attributes, not colours, so a palette change recolours the picture without
    // rewriting a pixel.
    int attribute = s.pixels[y * screenWidth + x].load(std::memory_order_relaxed);
    return standardColour(s.palette[attribute].load(std::memory_order_relaxed));
}

TileImage& icon() {
    static TileImage& instance = *new TileImage; // read by the SDL host thread
    return instance;
}

const TileImage& windowIcon() {
    return icon();
}

void reset() {
    State& s = state();
    for (auto& p : s.pixels) p.store(0, std::memory_order_relaxed);
    for (int a = 0; a < 16; ++a) s.palette[a].store(a, std::memory_order_relaxed);
    s.graphicsMode = false;
    s.textRow = 1;
    s.textColumn = 1;
    s.textColour = 7;
    // Marked after the pixels are cleared; the release order lets a thread that acquires these
    // bits see the cleared pixels as well.
    for (auto& blocks : s.changedBlocks) blocks.fetch_or(allBlocks, std::memory_order_release);
    s.version.fetch_add(1, std::memory_order_release);
}
} // namespace screen

namespace {
using screen::state;

// Comes last in a drawing call: a reader that acquires the new version also sees the pixels and
// marks written before it.
void touch() {
    state().version.fetch_add(1, std::memory_order_release);
}

// Marks the blocks that the rectangle (corners in any order, clipped to the screen) touches.
// Called after the pixels are written: the host takes the marks and then draws, so a mark made
// first could be taken before the pixels change, which would then never be drawn.
void markArea(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0), y1 = std::max(y1, 0);
    x2 = std::min(x2, screenWidth - 1), y2 = std::min(y2, screenHeight - 1);
    // A rectangle wholly off the screen is empty after clipping and would otherwise give bad block
    // numbers.
    if (x1 > x2 || y1 > y2) return;
    int first = x1 / screen::blockWidth, last = x2 / screen::blockWidth;
    // Sets bits first to last: columns 25 to 70 lie in blocks 1 to 3, so 15 without 1 gives 14.
    // The shift is done in 64 bits because block 31 needs 2 << 31, which does not fit in 32.
    auto blocks =
        std::uint32_t(((std::uint64_t(2) << last) - 1) & ~((std::uint64_t(1) << first) - 1));
    for (int band = y1 / screen::bandHeight; band <= y2 / screen::bandHeight; ++band)
        state().changedBlocks[band].fetch_or(blocks, std::memory_order_release);
}

// Drops points off the screen and keeps the low four bits of the colour. It marks nothing, so the
// caller must follow with markArea().
void put(int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) return;
    state().pixels[y * screenWidth + x].store(std::uint8_t(colour & 15), std::memory_order_relaxed);
}

// Has no bounds check of its own; callers test the position first.
std::uint8_t get(int x, int y) {
    return state().pixels[y * screenWidth + x].load(std::memory_order_relaxed);
}

void fillClipped(int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Clipping before the loop keeps a huge rectangle from costing more than the screen's own
    // pixels.
    x1 = std::max(x1, 0), y1 = std::max(y1, 0);
    x2 = std::min(x2, screenWidth - 1), y2 = std::min(y2, screenHeight - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) put(x, y, colour);
    markArea(x1, y1, x2, y2);
}

// Moves every text row one up and blanks the last one.
void scrollUp() {
    constexpr int rowPixels = 16 * screenWidth;
    auto& pixels = state().pixels;
    // Copies in rising order: each source lies one text row ahead, so it is read before it is
    // overwritten.
    for (int i = 0; i + rowPixels < screenWidth * screenHeight; ++i)
        pixels[i].store(pixels[i + rowPixels].load(std::memory_order_relaxed),
                        std::memory_order_relaxed);
    markArea(0, 0, screenWidth - 1, screenHeight - 1);
    fillClipped(0, screenHeight - 16, screenWidth - 1, screenHeight - 1, 0);
}

void advanceRow() {
    auto& s = state();
    s.textColumn = 1;
    // After a scroll the cursor stays on the last row, which scrollUp() has just blanked.
    if (++s.textRow > textRows) {
        scrollUp();
        s.textRow = textRows;
    }
}

void drawCharacter(unsigned char c) {
    auto& s = state();
    // The wrap waits for the next character. After the last column the cursor rests at textColumns
    // + 1, so filling the bottom row exactly does not scroll it away.
    if (s.textColumn > textColumns) advanceRow();
    int left = (s.textColumn - 1) * 8, top = (s.textRow - 1) * 16;
    // Each font byte is one row of the 8 x 16 cell with its high bit leftmost. Clear bits are
    // painted 0, so a character covers what was beneath it, and a space erases.
    for (int row = 0; row < 16; ++row)
        for (int bit = 0; bit < 8; ++bit)
            put(left + bit, top + row, (cp437Font[c][row] & (0x80 >> bit)) ? s.textColour : 0);
    markArea(left, top, left + 7, top + 15);
    ++s.textColumn;
}

// Clips pixel by pixel, so a tile may hang over any edge. With `exclusiveOr`, pasting the same
// tile twice at one place restores what was there. `image.pixels` must hold width * height values,
// row by row.
void paste(int x, int y, const TileImage& image, bool exclusiveOr) {
    for (int row = 0; row < image.height; ++row)
        for (int column = 0; column < image.width; ++column) {
            int px = x + column, py = y + row;
            if (px < 0 || py < 0 || px >= screenWidth || py >= screenHeight) continue;
            std::uint8_t value = image.pixels[row * image.width + column];
            put(px, py, exclusiveOr ? (get(px, py) ^ value) : value);
        }
    markArea(x, y, x + image.width - 1, y + image.height - 1);
    touch();
}
} // namespace

void clearScreen() {
    fillClipped(0, 0, screenWidth - 1, screenHeight - 1, 0);
    state().textRow = 1;
    state().textColumn = 1;
    touch();
}

void setTextColor(int colour) {
    state().textColour = colour & 15;
}

void moveTextCursor(int row, int column) {
    // Clamping means that a caller cannot set the waiting column past the row's end; only printing
    // reaches it.
    state().textRow = std::clamp(row, 1, textRows);
    state().textColumn = std::clamp(column, 1, textColumns);
}

void printText(const std::string& text) {
    if (!state().graphicsMode) {
        host::consoleWrite(cp437::toUtf8(text));
        return;
    }
    // The unsigned type matters: bytes from 128 up index the font directly and would be negative
    // in a signed char.
    for (unsigned char c : text) drawCharacter(c);
    touch();
}

void printWarning(const std::string& text) {
    host::warningWrite(cp437::toUtf8(text));
}

void printNumber(int value) {
    printText(formatNumber(value));
}

void newLine() {
    if (!state().graphicsMode) {
        host::consoleWrite("\n");
        return;
    }
    advanceRow();
    touch();
}

void setPixel(int x, int y, int colour) {
    put(x, y, colour);
    markArea(x, y, x, y);
    touch();
}

int pixelAt(int x, int y) {
    // Off-screen points read as 0, which lets captureTile() take a rectangle that hangs over the
    // edge.
    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) return 0;
    return get(x, y);
}

void drawLine(int x1, int y1, int x2, int y2, int colour) {
    // The loop walks x1 and y1 to the far end, so the start is kept for marking the whole line.
    int fromX = x1, fromY = y1;
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, error = dx + dy;
    for (;;) {
        put(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        // `error` weighs the two axes (dy is negative), and one pass may step along both. From (0,
        // 0) to (3, 1) it draws (0, 0), (1, 0), (2, 1) and (3, 1), both ends included.
        int doubled = 2 * error;
        if (doubled >= dy) error += dy, x1 += sx;
        if (doubled <= dx) error += dx, y1 += sy;
    }
    markArea(fromX, fromY, x2, y2);
    touch();
}

void drawBox(int x1, int y1, int x2, int y2, int colour) {
    fillClipped(x1, y1, x2, y1, colour);
    fillClipped(x1, y2, x2, y2, colour);
    fillClipped(x1, y1, x1, y2, colour);
    fillClipped(x2, y1, x2, y2, colour);
    touch();
}

void fillBox(int x1, int y1, int x2, int y2, int colour) {
    fillClipped(x1, y1, x2, y2, colour);
    touch();
}

TileImage captureTile(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Both corners belong to the tile, hence the + 1: columns 8 to 15 make a width of 8.
    TileImage image{x2 - x1 + 1, y2 - y1 + 1, {}};
    image.pixels.reserve(std::size_t(image.width) * image.height);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) image.pixels.push_back(std::uint8_t(pixelAt(x, y)));
    return image;
}

void pasteTile(int x, int y, const TileImage& image) {
    paste(x, y, image, false);
}
void pasteTileXor(int x, int y, const TileImage& image) {
    paste(x, y, image, true);
}

void setPaletteEntry(int attribute, int colour) {
    // No block is marked, since no pixel changes; the raised version alone announces the new
    // colour.
    state().palette[attribute & 15].store(std::uint8_t(colour & 15), std::memory_order_relaxed);
    touch();
}

void setWindowIcon(const TileImage& image) {
    screen::icon() = image;
}

// Unlike screen::reset(), leaves the pixels, the text cursor and the mode as they are.
void resetPalette() {
    for (int a = 0; a < 16; ++a)
        state().palette[a].store(std::uint8_t(a), std::memory_order_relaxed);
    touch();
}
