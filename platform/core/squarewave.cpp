#include "squarewave.h"

#include <algorithm>
#include <cmath>

namespace squarewave {
namespace {
std::int64_t samplesAt(double seconds) {
    return std::llround(seconds * sampleRate);
}

// Correction that rounds off a jump of the wave within one sample step (polyBLEP): the high
// notes keep their square sound without the harsh alias tones of a bare square.
double edgeCorrection(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double square(double phase, double step) {
    double naive = phase < 0.5 ? 1.0 : -1.0;
    double half = phase + 0.5 - (phase >= 0.5 ? 1.0 : 0.0);
    return naive + edgeCorrection(phase, step) - edgeCorrection(half, step);
}
} // namespace

std::int64_t Voice::queueEnd() const {
    return std::max(samplesAt(tailSeconds), position);
}

std::int64_t Voice::queue(const std::vector<music::Note>& notes) {
    double now = double(position) / sampleRate;
    tailSeconds = std::max(tailSeconds, now);
    for (const music::Note& note : notes) {
        double end = tailSeconds + note.seconds;
        if (end - now > maxQueuedSeconds) break;
        double soundEnd = tailSeconds + std::clamp(note.soundSeconds, 0.0, note.seconds);
        segments.push_back({note.frequency, samplesAt(soundEnd), samplesAt(end)});
        tailSeconds = end;
    }
    return queueEnd();
}

double Voice::nextSample() {
    while (!segments.empty() && position >= segments.front().end) segments.pop_front();
    const Segment* note = segments.empty() ? nullptr : &segments.front();
    bool sounding = note && note->frequency > 0 && position < note->soundEnd;
    // In a rest the last pitch goes on while it fades out.
    if (sounding) step = std::min(note->frequency / sampleRate, 0.45);
    double ramp = 1.0 / rampSamples;
    gain = sounding ? std::min(1.0, gain + ramp) : std::max(0.0, gain - ramp);
    ++position;
    if (gain <= 0) return 0;
    double value = square(phase, step) * gain;
    phase += step;
    if (phase >= 1) phase -= 1;
    return value;
}

void Voice::render(std::int16_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = std::int16_t(std::lround(nextSample() * level * 32767));
}
} // namespace squarewave
