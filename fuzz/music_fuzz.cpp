// The music parser and the speaker of the headless backend: any text, line by line, as the
// strings of successive playMusic calls.
#include "fuzz_support.h"
#include "headless.h"
#include "music.h"

#include <cmath>
#include <vector>

namespace {
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at <= text.size();) {
        size_t end = std::min(text.find('\n', at), text.size());
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

bool settingsInRange(const music::Settings& s) {
    return s.tempo >= 32 && s.tempo <= 255 && s.length >= 1 && s.length <= 64 && s.octave >= 0 &&
           s.octave <= 6;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    const auto texts = lines(fuzz::text(data, size));

    music::Settings settings;
    size_t noteCount = 0;
    double total = 0;
    for (const auto& text : texts) {
        auto notes = music::parse(text, settings);
        require(settingsInRange(settings), "tempo, length and octave stay in range");
        require(notes.size() <= text.size(), "at most one note per character");
        for (const auto& n : notes) {
            // The longest note: tempo 32, length 1 and dots without end, just under 15 s.
            require(std::isfinite(n.seconds) && n.seconds > 0 && n.seconds < 15, "note length");
            require(n.soundSeconds >= 0 && n.soundSeconds <= n.seconds, "sounding part");
            // From C flat of octave 0 to B sharp of octave 6.
            require(n.frequency == 0 || (n.frequency > 15 && n.frequency < 4200), "pitch");
        }
        noteCount += notes.size();
        total += music::totalSeconds(notes);
    }

    // The same texts through playMusic: the headless speaker logs every note, and foreground
    // music moves the virtual clock instead of sleeping.
    headlessReset();
    for (const auto& text : texts) playMusic(text);
    require(headlessMusicTexts().size() == texts.size(), "every call is logged");
    require(headlessNotes().size() == noteCount, "the speaker gets the parsed notes");
    double end = 0;
    for (const auto& n : headlessNotes()) {
        require(n.start >= end - 1e-9, "notes queue one after the other");
        end = n.start + n.seconds;
    }
    require(std::fabs(end - total) <= 1e-6 * std::max(1.0, total), "the notes last as parsed");
    require(headlessClock() <= end + 1e-9, "the clock never runs past the music");
    return 0;
}
