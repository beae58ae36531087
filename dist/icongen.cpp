// Build tool: the programs' icons from their tiles, in the hicolor sizes.
// Usage: icongen PROGRAM SIZE OUT.png   (PROGRAM: vorpelix or vorpedit)
// The icons are the windows' own (icon.h), as PNG files of palette indices.
#include "icon.h"
#include "screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>
#if __has_include(<zlib.h>)
#include <zlib.h>
#endif

namespace {
// Rows of palette indices, each led by PNG's filter byte 0; index iconClear is see-through.
std::vector<std::uint8_t> iconRows(Tile tile, int size) {
    TileImage icon = iconImage(tile, size);
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < size; ++y) {
        rows.push_back(0);
        auto row = icon.pixels.begin() + std::ptrdiff_t(y) * size;
        rows.insert(rows.end(), row, row + size);
    }
    return rows;
}

// CRC-32 worked out bit by bit, lowest bit first. The complement on entry and exit lets an earlier
// result be passed as `crc` to continue over more data.
std::uint32_t crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Highest byte first, as PNG stores its numbers; with `bytes` 3 the top byte is dropped, so
// 0x00123456 becomes 12 34 56.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes = 4) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(value >> (8 * i)));
}

void chunk(std::vector<std::uint8_t>& png, const char* type,
           const std::vector<std::uint8_t>& data) {
    putBigEndian(png, std::uint32_t(data.size()));
    // Taken after the length is written: the CRC covers the type and the data but not the length,
    // and the length counts the data alone.
    std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putBigEndian(png, crc32(png.data() + start, png.size() - start));
}

#if __has_include(<zlib.h>)
std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& data) {
    // compressBound gives the worst case for the buffer; compress2 then replaces `length` with the
    // size really used, and the buffer is cut to it.
    uLongf length = compressBound(uLong(data.size()));
    std::vector<std::uint8_t> out(length);
    if (compress2(out.data(), &length, data.data(), uLong(data.size()), 9) != Z_OK) {
        std::cerr << "icongen: compression failed\n";
        std::exit(1);
    }
    out.resize(length);
    return out;
}
#else
// Without zlib (the browser build's tools): the rows in stored deflate blocks, the same picture in
// a larger file.
std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& data) {
    // A stored block holds its length in 16 bits, so longer data is split: a 1024-pixel icon has
    // 1024 * 1025 = 1049600 bytes and takes 16 full blocks and one of 1040.
    constexpr std::size_t blockLimit = 65535;
    std::vector<std::uint8_t> out = {0x78, 0x01};
    std::size_t at = 0;
    // The body runs at least once, so even empty data gets its closing block.
    do {
        std::size_t length = std::min(blockLimit, data.size() - at);
        // Bit 0 marks the last block; the zero bits above it mean "stored" and pad to the byte
        // boundary.
        out.push_back(at + length == data.size() ? 1 : 0);
        // The length and then its complement, low byte first, unlike the numbers of PNG itself.
        for (std::uint32_t field : {std::uint32_t(length), std::uint32_t(~length & 0xFFFF)}) {
            out.push_back(std::uint8_t(field));
            out.push_back(std::uint8_t(field >> 8));
        }
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + length));
        at += length;
    } while (at < data.size());
    // Both sums stay below 65521 and so fit 16 bits each; they are packed with b on top and
    // written highest byte first.
    std::uint32_t a = 1, b = 0; // Adler-32
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(((b << 16) | a) >> shift));
    return out;
}
#endif

std::vector<std::uint8_t> png(Tile tile, int size) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian(header, std::uint32_t(size));
    putBigEndian(header, std::uint32_t(size));
    header.insert(header.end(), {8, 3, 0, 0, 0}); // 8-bit palette indices
    chunk(out, "IHDR", header);
    // Both tables run from 0 to iconClear, and the alpha of 0 at the last index is what makes the
    // floor and the padding see-through.
    std::vector<std::uint8_t> palette, alpha(iconClear + 1, 255);
    for (int a = 0; a <= iconClear; ++a) putBigEndian(palette, screen::standardColour(a), 3);
    alpha[iconClear] = 0;
    // The order matters: PNG wants the palette before its transparency, and both before the image
    // data.
    chunk(out, "PLTE", palette);
    chunk(out, "tRNS", alpha);
    chunk(out, "IDAT", deflated(iconRows(tile, size)));
    chunk(out, "IEND", {});
    return out;
}
} // namespace

// Returns 0 once the icon is written, 1 when compressing or writing fails, and 2 with the usage
// line for arguments it does not accept.
int main(int argc, char** argv) {
    // Which tile stands for which program.
    const struct {
        const char* program;
        Tile tile;
    } icons[] = {{"vorpelix", gameIcon}, {"vorpedit", editorIcon}};
    // A wrong argument count gives size 0, as does text that is not a number; the range test in
    // the loop then fails before argv[1] is looked at.
    int size = argc == 4 ? std::atoi(argv[2]) : 0;
    for (const auto& icon : icons) {
        if (size < 16 || size > 1024 || std::strcmp(argv[1], icon.program) != 0) continue;
        std::vector<std::uint8_t> bytes = png(icon.tile, size);
        std::ofstream out(argv[3], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        // Flushing first brings out write errors still held in the buffer; a file that could not
        // be opened fails here too.
        if (out.flush()) return 0;
        std::cerr << "icongen: cannot write " << argv[3] << "\n";
        return 1;
    }
    std::cerr << "usage: icongen vorpelix|vorpedit SIZE OUT.png\n";
    return 2;
}
