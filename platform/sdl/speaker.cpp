// The speaker: the notes of playMusic rendered by a square-wave voice on SDL's audio thread.
// The device opens at the first notes; without one the music is silent but keeps its timing.
// Mended: a sound server that accepts and never answers held the game inside the audio library at
// its first sound. The device is opened on a thread of its own, waited for at most openLimit.
#include "sdlhost.h"

#include "../core/host.h"
#include "platform.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <future>
#include <thread>

namespace {
using sdlhost::Clock;

// About 11 ms: a sound effect starts right at the end of its tick.
constexpr int bufferSamples = 512;

constexpr auto openLimit = std::chrono::seconds(3);

struct Speaker {
    bool tried = false;
    std::thread opener;
    bool openerStuck = false; // the opening thread never came back: leave SDL's audio alone
    SDL_AudioDeviceID device = 0;
    squarewave::Voice voice;       // used under the device lock: SDL's audio thread renders it
    Clock::time_point silentEnd{}; // without a device: when the music queued so far would end
};
Speaker speaker;

Clock::duration span(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void fill(void*, Uint8* stream, int length) {
    speaker.voice.render(reinterpret_cast<std::int16_t*>(stream),
                         std::size_t(length) / sizeof(std::int16_t));
}

extern "C" void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA, which SDL loads when it picks that driver, prints a screenful of errors when there is no
// sound card; without a device the game plays silently, and says nothing.
void quietenAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignoreAlsaError);
    dlclose(alsa);
}

SDL_AudioDeviceID openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    quietenAlsa();
    SDL_AudioSpec wanted{};
    wanted.freq = squarewave::sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = bufferSamples;
    wanted.callback = fill;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
}

// The opener is left behind (detached) only when it does not come back; SDL's audio is then left
// alone to the end. Otherwise it is joined before the device is used.
void abandonOpener() {
    speaker.openerStuck = true;
    speaker.opener.detach();
}

void openSpeaker() {
    speaker.tried = true;
    std::promise<SDL_AudioDeviceID> opened;
    auto result = opened.get_future();
    speaker.opener = std::thread([promise = std::move(opened)]() mutable {
        promise.set_value(openDevice());
        SDL_TLSCleanup(); // SDL keeps per-thread data, and it did not start this thread
    });
    auto giveUp = Clock::now() + openLimit;
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (sdlhost::windowClosed()) {
            abandonOpener();
            sdlhost::endOnClose();
        }
        if (Clock::now() < giveUp) continue;
        abandonOpener();
        std::string line = say(Text::soundDeviceLate,
                               {sdlhost::programName(), std::to_string(int(openLimit.count()))});
        std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    speaker.opener.join();
    speaker.device = result.get();
    if (speaker.device) SDL_PauseAudioDevice(speaker.device, 0);
}

std::int64_t renderedSamples() {
    SDL_LockAudioDevice(speaker.device);
    std::int64_t rendered = speaker.voice.renderedSamples();
    SDL_UnlockAudioDevice(speaker.device);
    return rendered;
}

void playOnDevice(const std::vector<music::Note>& notes, bool foreground) {
    SDL_LockAudioDevice(speaker.device);
    std::int64_t start = speaker.voice.renderedSamples();
    std::int64_t end = speaker.voice.queue(notes);
    SDL_UnlockAudioDevice(speaker.device);
    if (!foreground) return;
    // Returns while the last buffer is still to be rendered, so that notes queued right after
    // follow without a gap. The device's pace may differ from the clock's, so each wait covers
    // half of what is left. A device that stops taking samples holds the program no longer
    // than the music and 1 s.
    double rate = squarewave::sampleRate;
    auto giveUp = Clock::now() + span(double(end - start) / rate + 1.0);
    for (std::int64_t rendered = start; end - rendered > bufferSamples;
         rendered = renderedSamples()) {
        auto now = Clock::now();
        if (now >= giveUp) return;
        double left = double(end - rendered - bufferSamples) / rate;
        sdlhost::waitUntil(std::min(giveUp, now + span(std::max(left / 2, 0.001))));
    }
}

// The same timing as the voice's queue, with its cap, but without sound.
void playSilently(const std::vector<music::Note>& notes, bool foreground) {
    auto now = Clock::now();
    auto start = std::max(now, speaker.silentEnd);
    double ahead = std::chrono::duration<double>(start - now).count(), added = 0;
    for (const music::Note& note : notes) {
        if (ahead + added + note.seconds > squarewave::maxQueuedSeconds) break;
        added += note.seconds;
    }
    speaker.silentEnd = start + span(added);
    if (foreground) sdlhost::waitUntil(speaker.silentEnd);
}
} // namespace

void host::queueNotes(const std::vector<music::Note>& notes, bool foreground) {
    sdlhost::endIfClosed();
    if (notes.empty()) return;
    if (!speaker.tried) openSpeaker();
    if (speaker.device)
        playOnDevice(notes, foreground);
    else
        playSilently(notes, foreground);
}

bool sdlhost::speakerStuck() {
    return speaker.openerStuck;
}

void sdlhost::closeSpeaker() {
    if (!speaker.device) return;
    SDL_CloseAudioDevice(speaker.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    speaker.device = 0;
}
