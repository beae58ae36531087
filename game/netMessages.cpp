// Messages as bytes: a kind byte, then its fields in a fixed order, numbers little-endian.
#include "netMessages.h"
#include "platform.h"

#include <cmath>
#include <cstring>

namespace {
// The seed's bits, as a number to send (std::bit_cast is missing from the browser's library).
std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
// Takes every bit pattern, so infinities and NaN come through here; readFields refuses them
// afterwards.
double doubleOf(std::uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct Writer {
    std::string bytes;
    void unsignedNumber(std::uint64_t value, int size) {
        // Lowest byte first, whatever the machine's own byte order: 300 (0x012C) in two bytes goes
        // out as 2C 01. Bits above `size` bytes are dropped.
        for (int i = 0; i < size; ++i) bytes += char((value >> (8 * i)) & 0xFF);
    }
    // The length must fit its field: at most 255 bytes with lengthSize 1, 65535 with 2.
    void text(const std::string& value, int lengthSize) {
        unsignedNumber(value.size(), lengthSize);
        bytes += value;
    }
};

// Reads fields in order; the first field that does not fit marks the whole message refused.
struct Reader {
    // Only a reference, so the string must outlive the reader.
    const std::string& bytes;
    std::size_t at = 1; // after the kind
    std::string problem;

    std::uint64_t unsignedNumber(int size) {
        if (!problem.empty()) return 0;
        if (bytes.size() - at < std::size_t(size)) {
            problem = say(Text::netEndsEarly);
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= std::uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += std::size_t(size);
        return value;
    }
    std::int64_t ranged(int size, std::int64_t low, std::int64_t high, Text what) {
        std::int64_t value = std::int64_t(unsignedNumber(size));
        if (problem.empty() && (value < low || value > high))
            problem = say(Text::netOutOfRange, {say(what), std::to_string(value)});
        return value;
    }
    std::string text(int lengthSize, std::size_t limit, Text what) {
        std::size_t length = std::size_t(unsignedNumber(lengthSize));
        if (!problem.empty()) return "";
        if (length > limit) {
            problem = say(Text::netTooLong, {say(what), std::to_string(length)});
            return "";
        }
        if (bytes.size() - at < length) {
            problem = say(Text::netEndsEarly);
            return "";
        }
        std::string value = bytes.substr(at, length);
        at += length;
        return value;
    }
};

void writeFields(Writer& w, const NetMessage& m) {
    switch (m.kind) {
    case NetKind::hello:
        w.unsignedNumber(m.version, 2);
        w.unsignedNumber(std::uint8_t(m.side), 1);
        break;
    case NetKind::ping:
    case NetKind::pong:
        w.unsignedNumber(m.number, 4);
        break;
    case NetKind::round:
        w.unsignedNumber(bitsOf(m.seed), 8);
        for (std::int16_t n : {m.speedPercent, m.inputDelay, m.magentaScore, m.cyanScore})
            w.unsignedNumber(std::uint16_t(n), 2);
        w.text(m.levelBytes, 2);
        break;
    case NetKind::keys:
        w.unsignedNumber(m.number, 4);
        for (NetDirection d : m.keys) w.unsignedNumber(std::uint8_t(d), 1);
        break;
    case NetKind::check:
        w.unsignedNumber(m.number, 4);
        w.unsignedNumber(m.hash, 8);
        break;
    case NetKind::name:
        w.unsignedNumber(std::uint8_t(m.side), 1);
        w.text(m.name, 1);
        break;
    case NetKind::ready:
    case NetKind::alive:
        break;
    case NetKind::recent:
        w.unsignedNumber(m.roundTag, 4);
        w.unsignedNumber(std::uint16_t(m.earlyTenthsMs), 2);
        w.unsignedNumber(m.number, 4);
        w.unsignedNumber(m.recentKeys.size(), 1);
        for (const TickKeys& keys : m.recentKeys)
            for (NetDirection d : keys) w.unsignedNumber(std::uint8_t(d), 1);
        break;
    case NetKind::bye:
        w.unsignedNumber(std::uint8_t(m.reason), 1);
        w.unsignedNumber(m.number, 4);
        break;
    case NetKind::entries:
        w.unsignedNumber(m.takes, 1);
        break;
    }
}

void readFields(Reader& r, NetMessage& m) {
    switch (m.kind) {
    case NetKind::hello:
        m.version = std::uint16_t(r.unsignedNumber(2));
        m.side = NetSide(r.ranged(1, 1, 2, Text::netFieldSide));
        break;
    case NetKind::ping:
    case NetKind::pong:
        m.number = std::uint32_t(r.unsignedNumber(4));
        break;
    case NetKind::round: {
        m.seed = doubleOf(r.unsignedNumber(8));
        if (r.problem.empty() && !std::isfinite(m.seed)) r.problem = say(Text::netSeedNotNumber);
        m.speedPercent = std::int16_t(r.ranged(2, 20, 500, Text::netFieldSpeed));
        m.inputDelay = std::int16_t(r.ranged(2, 1, largestInputDelay, Text::netFieldInputDelay));
        m.magentaScore = std::int16_t(r.ranged(2, 0, 32767, Text::netFieldRunningScore));
        m.cyanScore = std::int16_t(r.ranged(2, 0, 32767, Text::netFieldRunningScore));
        m.levelBytes = r.text(2, sentLevelLimit, Text::netFieldLevel);
        break;
    }
    case NetKind::keys:
        m.number = std::uint32_t(r.unsignedNumber(4));
        for (NetDirection& d : m.keys) d = NetDirection(r.ranged(1, 0, 4, Text::netFieldKey));
        break;
    case NetKind::check:
        m.number = std::uint32_t(r.unsignedNumber(4));
        m.hash = r.unsignedNumber(8);
        break;
    case NetKind::name:
        m.side = NetSide(r.ranged(1, 1, 2, Text::netFieldWorm));
        m.name = r.text(1, sentNameLimit, Text::netFieldName);
        for (char c : m.name)
            if (r.problem.empty() && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F))
                r.problem = say(Text::netNameControl);
        break;
    case NetKind::ready:
    case NetKind::alive:
        break;
    case NetKind::recent: {
        m.roundTag = std::uint32_t(r.unsignedNumber(4));
        m.earlyTenthsMs = std::int16_t(r.unsignedNumber(2));
        m.number =
            std::uint32_t(r.ranged(4, 0, 0xFFFFFFFFll - recentTicksLimit, Text::netFieldTick));
        m.recentKeys.resize(std::size_t(r.ranged(1, 1, recentTicksLimit, Text::netFieldTickCount)));
        for (TickKeys& keys : m.recentKeys)
            for (NetDirection& d : keys) d = NetDirection(r.ranged(1, 0, 4, Text::netFieldKey));
        break;
    }
    case NetKind::bye:
        m.reason = ByeReason(r.ranged(1, 1, 3, Text::netFieldReason));
        m.number = std::uint32_t(r.unsignedNumber(4));
        break;
    case NetKind::entries:
        m.takes = std::uint8_t(r.ranged(1, 0, 3, Text::netFieldWorms));
        break;
    }
}
} // namespace

std::string encodeMessage(const NetMessage& message) {
    Writer w;
    w.unsignedNumber(std::uint8_t(message.kind), 1);
    writeFields(w, message);
    return w.bytes;
}

std::string decodeMessage(const std::string& bytes, NetMessage& message) {
    message = NetMessage{};
    if (bytes.empty()) return say(Text::netEmptyMessage);
    unsigned kind = static_cast<unsigned char>(bytes[0]);
    if (kind < unsigned(NetKind::hello) || kind > unsigned(NetKind::entries))
        return say(Text::netUnknownKind, {std::to_string(kind)});
    message.kind = NetKind(kind);
    Reader r{bytes, 1, ""};
    readFields(r, message);
    if (r.problem.empty() && r.at != bytes.size())
        r.problem = say(Text::netBytesTooMany, {std::to_string(bytes.size() - r.at)});
    if (!r.problem.empty()) message = NetMessage{};
    return r.problem;
}
