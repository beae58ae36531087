#include "headless.h"

#include "../core/host.h"
#include "machine.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <numeric>

namespace {
struct ScriptedInput {
    InputEvent event;
    char place = 0; // for a key pressed at a place: the US-layout letter there
    // The poll count at which the entry is due; script() may raise it to that of the entry before.
    long atPoll = 0;
};
constexpr std::size_t mouseBufferSize = 256;

struct Headless {
    HeadlessOptions options;
    std::deque<ScriptedInput> script;
    std::deque<InputEvent> buffer;
    long polls = 0;
    long idlePolls = 0;
    double clock = 0;
    double soundEnd = 0;
    double timerStart = 0;
    std::vector<std::string> musicTexts;
    std::vector<HeadlessNote> notes;
    std::string console;
    std::vector<std::string> warnings;
    std::vector<std::int64_t> countingRuns;
    std::vector<std::uint64_t> waitHashes;
    std::vector<HeadlessFrame> waitFrames;
    HeadlessKeyboardIdle keyboardIdle;
    std::function<void()> delayHook;
    std::string exitMessage;
    bool closed = false; // headlessCloseWindow
};

// Null on a thread that never called becomeMachine; such threads share the static instance in
// world().
thread_local Headless* threadWorld = nullptr;

Headless& world() {
    static Headless instance;
    return threadWorld ? *threadWorld : instance;
}

// Mouse events share the buffer but have an empty key, so they are left out and take no room from
// the keys.
int bufferedKeys() {
    int n = 0;
    for (const InputEvent& event : world().buffer) n += !event.key.empty();
    return n;
}

// A key pressed at a place becomes what the host would deliver for it at the moment it arrives.
void deliver(ScriptedInput arrival) {
    auto& w = world();
    InputEvent& event = arrival.event;
    if (arrival.place != 0) {
        std::string steering = input::keyAtPlace(arrival.place);
        if (!steering.empty())
            event.key = steering;
        else if (!input::typedKeyPasses(event.key))
            return;
    }
    if (!event.key.empty()) {
        // With 32 keys unread, a further key is dropped without a sign. The mouse limit below
        // counts the whole buffer, keys included.
        if (bufferedKeys() < keyBufferSize) w.buffer.push_back(event);
    } else if (input::mouseOn() && w.buffer.size() < mouseBufferSize) {
        w.buffer.push_back(event);
    }
}

void deliverArrivals() {
    auto& w = world();
    // Looking at the front alone is enough because script() keeps the due numbers from ever
    // decreasing.
    while (!w.script.empty() && w.script.front().atPoll <= w.polls) {
        deliver(w.script.front());
        w.script.pop_front();
    }
}

void script(const ScriptedInput& entry) {
    auto& script = world().script;
    ScriptedInput later = entry;
    // Keeps the scripted order: a key for poll 2 scripted after one for poll 5 becomes due at poll
    // 5 as well.
    if (!script.empty()) later.atPoll = std::max(entry.atPoll, script.back().atPoll);
    script.push_back(later);
}

void recordWaitScreen() {
    auto& w = world();
    // This switch governs both logs: keepWaitFrames has no effect unless recordWaitScreens is on.
    if (!w.options.recordWaitScreens) return;
    w.waitHashes.push_back(headlessScreenHash());
    if (w.options.keepWaitFrames) w.waitFrames.push_back(headlessShownFrame());
}
} // namespace

// The backend of one machine, for the length of its thread.
struct OwnBackend {
    Headless world;
    core::State core;
    std::unique_ptr<screen::State> screen = std::make_unique<screen::State>();
    OwnBackend() {
        threadWorld = &world;
        core::useThreadState(&core);
        screen::useThreadState(screen.get());
    }
    // The body of a destructor runs before the members go, so the thread's pointers are cleared
    // while the states they point to still exist.
    ~OwnBackend() {
        threadWorld = nullptr;
        core::useThreadState(nullptr);
        screen::useThreadState(nullptr);
    }
};

void headless::becomeMachine() {
    // Built by the thread's first call and destroyed when the thread ends; further calls on the
    // same thread change nothing.
    thread_local OwnBackend own;
}

double& headless::clock() {
    return world().clock;
}

HeadlessFrame headlessShownFrame() {
    HeadlessFrame frame;
    frame.reserve(screenWidth * screenHeight);
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) frame.push_back(screen::shownColour(x, y));
    return frame;
}

std::uint64_t headlessScreenHash() {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            std::uint32_t colour = screen::shownColour(x, y);
            // Feeds the three colour bytes lowest first: 0x123456 goes in as 0x56, 0x34, 0x12.
            // Changing this order, or the row order, changes every hash.
            for (int shift = 0; shift < 24; shift += 8)
                hash = (hash ^ ((colour >> shift) & 0xFF)) * 0x100000001b3ull;
        }
    return hash;
}

const std::vector<std::uint64_t>& headlessWaitScreenHashes() {
    return world().waitHashes;
}
const std::vector<HeadlessFrame>& headlessWaitFrames() {
    return world().waitFrames;
}

void headlessReset(const HeadlessOptions& options) {
    world() = Headless{};
    world().options = options;
    screen::reset();
    core::reset();
    files::allowWrites();
    input::reset();
    music::logTextsInto(&world().musicTexts);
    std::string tail;
    for (const auto& argument : options.arguments) tail += (tail.empty() ? "" : " ") + argument;
    files::setCommandTail(tail);
    texts::choose(options.language);
    seedRandom(0);
}

void headlessOnKeyboardIdle(HeadlessKeyboardIdle hook) {
    world().keyboardIdle = std::move(hook);
}

void headlessOnDelay(std::function<void()> hook) {
    world().delayHook = std::move(hook);
}

void headlessKey(const std::string& key, long atPoll) {
    script({InputEvent{key, {}}, 0, atPoll});
}

void headlessKeyAt(char place, const std::string& typed, long atPoll) {
    script({InputEvent{typed, {}}, place, atPoll});
}

void headlessMouse(const MouseEvent& event, long atPoll) {
    script({InputEvent{"", event}, 0, atPoll});
}

void headlessType(const std::string& characters, long atPoll) {
    // Every byte becomes a key of its own, so a two-byte key such as keyUp has to go through
    // headlessKey.
    for (char c : characters) headlessKey(std::string(1, c), atPoll);
}

void headlessCloseWindow() {
    // Set before the throw because platformFinish, reached later through runProgram, reads it to
    // tell a closed window from an ordinary end.
    world().closed = true;
    throw ProgramExit{0, ""};
}

long headlessPollCount() {
    return world().polls;
}
int headlessScriptedKeysLeft() {
    // Counts script entries of both kinds, so mouse events still to arrive are included.
    return int(world().script.size());
}
int headlessBufferedKeys() {
    return int(world().buffer.size());
}
double headlessClock() {
    return world().clock;
}
void headlessSetMicroTimerReading(double microseconds) {
    world().options.microTimerReading = microseconds;
}
const std::vector<std::string>& headlessMusicTexts() {
    return world().musicTexts;
}
const std::vector<HeadlessNote>& headlessNotes() {
    return world().notes;
}
const std::vector<std::int64_t>& headlessCountingRuns() {
    return world().countingRuns;
}
const std::string& headlessExitMessage() {
    return world().exitMessage;
}
const std::string& headlessConsole() {
    return world().console;
}
const std::vector<std::string>& headlessWarnings() {
    return world().warnings;
}
bool headlessGraphicsMode() {
    return screen::state().graphicsMode;
}
std::uint32_t headlessShownColour(int x, int y) {
    return screen::shownColour(x, y);
}

InputEvent host::nextInput(bool wait) {
    auto& w = world();
    // Recorded before the hook runs or anything is delivered, once per waiting read, even when a
    // key is already buffered.
    if (wait) recordWaitScreen();
    // Runs at most once per read and ahead of the loop, so keys that the hook scripts can satisfy
    // this same read.
    if (w.keyboardIdle && w.buffer.empty() && w.script.empty()) w.keyboardIdle(wait);
    // Loops because an arrival may be dropped, such as a mouse event while the mouse is off; the
    // next entry is then tried until one reaches the buffer.
    while (wait && w.buffer.empty()) {
        if (w.script.empty())
            throw HeadlessStarved{"the program waits for a key that the script never delivers"};
        // Jumps ahead instead of polling: with 40 polls done and the next key due at 100, the
        // count becomes 100, and everything else due by then arrives too.
        w.polls = std::max(w.polls, w.script.front().atPoll);
        deliverArrivals();
    }
    // Comes before the count goes up, so an entry with atPoll 0 is there for the very first poll.
    deliverArrivals();
    if (!wait) ++w.polls;
    if (w.buffer.empty()) {
        // Polls are counted as idle only once the script is empty, so a long gap before a scripted
        // key cannot end the run.
        if (w.script.empty() && ++w.idlePolls > w.options.idlePollLimit)
            throw HeadlessStarved{"the program polls for keys that the script never delivers"};
        return {};
    }
    w.idlePolls = 0;
    InputEvent event = w.buffer.front();
    w.buffer.pop_front();
    return event;
}

void host::consoleWrite(const std::string& utf8) {
    world().console += utf8;
}
void host::warningWrite(const std::string& utf8) {
    world().warnings.push_back(utf8);
}

void host::queueNotes(const std::vector<music::Note>& notes, bool foreground) {
    auto& w = world();
    // Notes start when the queue ends, or now if it has run out. With clock 2 and soundEnd 5, a 1
    // s note plays from 5 to 6; in the foreground the clock then moves to 6, in the background it
    // stays at 2.
    double at = std::max(w.clock, w.soundEnd);
    for (const auto& note : notes) {
        w.notes.push_back({at, note.seconds, note.frequency});
        at += note.seconds;
    }
    w.soundEnd = at;
    // An empty foreground list still waits out the music queued before it, since `at` is then the
    // old end of the queue.
    if (foreground) w.clock = std::max(w.clock, at);
}

void platformStart(int argc, char** argv, const std::string&) {
    HeadlessOptions options;
    for (int i = 1; i < argc; ++i) options.arguments.push_back(argv[i]);
    headlessReset(options);
}

int platformFinish(const ProgramExit& end) {
    linkClose(); // before the message box, as the desktop's host
    world().exitMessage = end.message;
    if (world().closed) {
        std::string kept = files::endWrites();
        if (!kept.empty()) world().warnings.push_back(kept);
    }
    return end.status;
}

void setGraphicsMode() {
    screen::reset();
    screen::state().graphicsMode = true;
}

void countingPasses(std::int64_t passes) {
    world().countingRuns.push_back(passes);
}

// Where this machine's clock moves on of itself: the link is kept meanwhile.
void delaySeconds(double seconds) {
    world().clock += std::max(seconds, 0.0);
    headless::keepLink();
    if (world().delayHook) world().delayHook();
}

// The folder hooks, as the desktop's: the files live in the current directory, the lock is an
// flock on the file itself; a write takes the time the options give it, as on a slow disk.
FileProblem host::fileWritten(const std::string&) {
    delaySeconds(world().options.writeSeconds);
    return {};
}
FileProblem host::fileOpening(const std::string&) {
    return {};
}
FileProblem host::folderListing() {
    return {};
}
int host::lockFile(const std::string& path, bool wait) {
    return files::lockFileItself(path, wait);
}
void host::unlockFile(const std::string&, int handle) {
    files::unlockFileItself(handle);
}
double timerSeconds() {
    return world().options.clockStart + world().clock;
}
void microTimerStart() {
    world().timerStart = world().clock;
}
double microTimerRead() {
    return world().options.microTimerReading;
}
