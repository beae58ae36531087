/*
 * Turns a macro string into timed notes and queues them on the host. parse() takes one command
 * letter at a time, and its helpers advance the shared Reader past whatever they use. The settings
 * live in the core state, so tempo, length, octave and mode carry over from one playMusic() call
 * to the next. The whole text is parsed before any note is queued.
 */
#include "music.h"

#include "core.h"
#include "host.h"
#include "platform.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace music {
namespace {
// Refers to the text without copying it, so the string must outlive the reader. peek() gives '\0'
// at the end, which stops the digit and dot loops without a bounds check of their own.
struct Reader {
    const std::string& text;
    size_t pos = 0;

    bool done() const { return pos >= text.size(); }
    char peek() const { return done() ? '\0' : char(std::tolower((unsigned char)text[pos])); }
    // A decimal number at the reading position, or -1 when there is none.
    int number() {
        if (!std::isdigit((unsigned char)peek())) return -1;
        long value = 0;
        while (std::isdigit((unsigned char)peek())) {
            // The cap keeps a long run of digits from overflowing, yet all of them are consumed. A
            // capped value then fails the callers' range checks.
            value = std::min(value * 10 + (text[pos] - '0'), 100000L);
            ++pos;
        }
        return int(value);
    }
    int dots() {
        int count = 0;
        while (peek() == '.') ++pos, ++count;
        return count;
    }
};

// A whole note lasts four beats, or 240 / tempo seconds. Each dot adds half of the previous
// addition: at tempo 120, length 4 gives 0.5 s, one dot 0.75 s and two dots 0.875 s.
double noteSeconds(const Settings& s, int length, int dots) {
    double seconds = 240.0 / (double(s.tempo) * length);
    for (double extra = seconds / 2; dots > 0; --dots, extra /= 2) seconds += extra;
    return seconds;
}

int semitoneOf(char letter) {
    static constexpr int semitones[7] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    return semitones[letter - 'a'];
}

void readModeLetter(Reader& r, Settings& s) {
    switch (r.peek()) {
    case 'b':
        s.background = true;
        break;
    case 'f':
        s.background = false;
        break;
    case 'l':
        s.articulation = 1.0;
        break;
    case 'n':
        s.articulation = 7.0 / 8.0;
        break;
    case 's':
        s.articulation = 3.0 / 4.0;
        break;
    default:
        // An unknown letter stays unread, so parse() takes it as a command of its own: in "mc" the
        // c still sounds.
        return;
    }
    ++r.pos;
}

Note readNote(Reader& r, Settings& s, char letter) {
    // May become -1 (c-) or 12 (b#), which pitch() carries into the neighbouring octave.
    int semitone = semitoneOf(letter);
    if (r.peek() == '#' || r.peek() == '+')
        ++r.pos, ++semitone;
    else if (r.peek() == '-')
        ++r.pos, --semitone;
    int length = r.number();
    // A missing length arrives as -1 and falls back to the default here too.
    if (length < 1 || length > 64) length = s.length;
    double seconds = noteSeconds(s, length, r.dots());
    return Note{pitch(s.octave, semitone), seconds, seconds * s.articulation};
}
} // namespace

double pitch(int octave, int semitone) {
    // Semitone 9 of octave 3 makes the exponent 0, hence 440 Hz; c in octave 4 gives 3 / 12, about
    // 523 Hz.
    return 440.0 * std::pow(2.0, ((octave - 3) * 12 + semitone - 9) / 12.0);
}

double totalSeconds(const std::vector<Note>& notes) {
    double total = 0;
    for (const Note& n : notes) total += n.seconds;
    return total;
}

std::vector<Note> parse(const std::string& text, Settings& s) {
    std::vector<Note> notes;
    Reader r{text};
    while (!r.done()) {
        char c = r.peek();
        // Stepping on before the dispatch skips unknown characters and guarantees that the loop
        // ends.
        ++r.pos;
        if (c >= 'a' && c <= 'g') {
            notes.push_back(readNote(r, s, c));
        } else if (c == 'p') {
            int length = r.number();
            if (length < 1 || length > 64) length = s.length;
            notes.push_back(Note{0, noteSeconds(s, length, r.dots()), 0});
        } else if (c == 'm') {
            readModeLetter(r, s);
        } else if (c == 't') {
            // A value out of range is consumed but leaves the old setting, as with length and
            // octave below.
            if (int v = r.number(); v >= 32 && v <= 255) s.tempo = v;
        } else if (c == 'l') {
            if (int v = r.number(); v >= 1 && v <= 64) s.length = v;
        } else if (c == 'o') {
            if (int v = r.number(); v >= 0 && v <= 6) s.octave = v;
        } else if (c == '<') {
            s.octave = std::max(0, s.octave - 1);
        } else if (c == '>') {
            s.octave = std::min(6, s.octave + 1);
        }
    }
    return notes;
}
} // namespace music

void music::logTextsInto(std::vector<std::string>* log) {
    core::state().musicLog = log;
}

void playMusic(const std::string& text) {
    music::Settings& settings = core::state().music;
    auto notes = music::parse(text, settings);
    if (auto* log = core::state().musicLog) log->push_back(text);
    // The mode is read after parsing, so the last mb or mf in the text decides for all of its
    // notes.
    host::queueNotes(notes, !settings.background);
}
