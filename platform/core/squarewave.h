// The speaker's sound as samples: one square-wave voice playing a queue of notes. Pure code with
// no device behind it, so that what the SDL backend plays can be checked sample by sample.
#pragma once

#include "music.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace squarewave {
constexpr int sampleRate = 48000;
constexpr double level = 0.2;           // of full scale: clearly heard, never harsh
constexpr int rampSamples = 72;         // 1.5 ms fade at every start and end of sound: no clicks
constexpr double maxQueuedSeconds = 30; // background music queued beyond this is dropped

class Voice {
  public:
    // Queues `notes` behind those not yet rendered and returns the sample position where the
    // queue now ends. Notes that would end more than maxQueuedSeconds ahead are dropped with
    // the rest of the call, so that a program queueing faster than the sound plays never grows
    // the queue without bound.
    std::int64_t queue(const std::vector<music::Note>& notes);
    void render(std::int16_t* out, std::size_t count);
    std::int64_t renderedSamples() const { return position; }
    std::int64_t queueEnd() const;

  private:
    struct Segment {
        double frequency;
        std::int64_t soundEnd; // sample positions from the start of the voice
        std::int64_t end;
    };
    double nextSample();

    std::deque<Segment> segments;
    double tailSeconds = 0; // exact end of the queue, so rounding never drifts over many notes
    std::int64_t position = 0;
    double phase = 0; // kept across notes: a change of pitch continues the wave
    double step = 0;  // phase advance per sample of the last sounding note
    double gain = 0;  // fade envelope, 0-1
};
} // namespace squarewave
