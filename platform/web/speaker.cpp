// The speaker: the notes of playMusic go to the page, which plays them as a square wave through
// Web Audio (page.js) and keeps a record of them. A foreground call waits until they have
// sounded.
#include "webhost.h"

#include "../core/host.h"

#include <emscripten.h>

#include <vector>

namespace {
// `notes` holds frequency, length and sounding length of each note; returns the seconds until
// the speaker's queue ends.
EM_JS(double, queueOnPage,
      (const double* notes, int count, double level, double rampSeconds, double maxQueuedSeconds), {
          const list = [];
          for (let i = 0; i < count; ++i) {
              const at = (notes >> 3) + 3 * i;
              list.push({
                  frequency : HEAPF64[at],
                  seconds : HEAPF64[at + 1],
                  soundSeconds : HEAPF64[at + 2]
              });
          }
          return Module.host.queueNotes(list, level, rampSeconds, maxQueuedSeconds);
      });
} // namespace

void host::queueNotes(const std::vector<music::Note>& notes, bool foreground) {
    if (notes.empty()) return;
    std::vector<double> flat;
    for (const music::Note& note : notes)
        flat.insert(flat.end(), {note.frequency, note.seconds, note.soundSeconds});
    double left = queueOnPage(flat.data(), int(notes.size()), squarewave::level,
                              double(squarewave::rampSamples) / squarewave::sampleRate,
                              squarewave::maxQueuedSeconds);
    if (!foreground) return;
    webhost::breakPacing();
    webhost::sleepUntil(webhost::nowMilliseconds() + left * 1000);
}
