// Control of the in-memory backend used by the tests: scripted keys, virtual time, the log of
// what the speaker played, and the text printed before the graphics mode.
#pragma once

#include "platform.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

struct HeadlessOptions {
    std::vector<std::string> arguments; // the command line after the program name
    double clockStart = 12 * 3600.0;    // timerSeconds() at the start
    double microTimerReading = 1e6;     // what microTimerRead() reports, in microseconds
    long idlePollLimit = 4'000'000;     // polls with no key left to deliver before giving up
    // At every wait for a key, the hash of the screen as shown, and with `keepWaitFrames` the
    // whole picture too.
    bool recordWaitScreens = false;
    bool keepWaitFrames = false;
    double writeSeconds = 0; // of the clock that every file write takes, as on a slow disk
    std::string language;    // as VORPELIX_LANGUAGE asks for it; empty: the programs' own
};

// The screen as shown through the palette, 0xRRGGBB, row by row.
using HeadlessFrame = std::vector<std::uint32_t>;
HeadlessFrame headlessShownFrame();
// FNV-1a over the shown colours of every pixel: equal for equal pictures.
std::uint64_t headlessScreenHash();
const std::vector<std::uint64_t>& headlessWaitScreenHashes();
const std::vector<HeadlessFrame>& headlessWaitFrames();

// The scenario waited for a key that the script never delivers.
struct HeadlessStarved {
    std::string message;
};

struct HeadlessNote {
    double start = 0;     // virtual seconds since the reset
    double seconds = 0;   // length of the note or rest
    double frequency = 0; // 0 for a rest
};

void headlessReset(const HeadlessOptions& options = {});
// Called when the program reads the keyboard (`waiting` for a key, or polling) and no key is
// buffered or left in the script. The hook may script keys for this very read (headlessKey with
// headlessPollCount()) or end the run. A reset removes it.
using HeadlessKeyboardIdle = std::function<void(bool waiting)>;
void headlessOnKeyboardIdle(HeadlessKeyboardIdle hook);
// Called at every delaySeconds, once the clock has gone on; it may end the run as above. A reset
// removes it.
void headlessOnDelay(std::function<void()> hook);
// The key arrives in the key buffer just before pollKey() call number `atPoll` (from 0); a
// waiting operation takes it earlier. Keys arrive in the order they were scripted.
void headlessKey(const std::string& key, long atPoll = 0);
void headlessType(const std::string& characters, long atPoll = 0); // one key per character
// A key press at the place of a letter (a-z) on a US keyboard that types `typed` in the layout in
// use: it arrives as the host turns it into a key at that moment (see steerWith).
void headlessKeyAt(char place, const std::string& typed, long atPoll = 0);
// A mouse event, arriving in order with the keys; dropped unless the mouse is on.
void headlessMouse(const MouseEvent& event, long atPoll = 0);
// The window closed by its user, for a keyboard-idle hook to call. Where the SDL host ends the
// process inside the read, the read that called the hook ends the run with ProgramExit{0, ""},
// which runProgram hands to platformFinish; that writes the file kept for an abrupt end, as the
// SDL host's does, its line going with the warnings.
[[noreturn]] void headlessCloseWindow();
long headlessPollCount();
int headlessScriptedKeysLeft();
int headlessBufferedKeys(); // keys and mouse events in the buffer, not yet read
double headlessClock();
void headlessSetMicroTimerReading(double microseconds);
const std::vector<std::string>& headlessMusicTexts();
const std::vector<HeadlessNote>& headlessNotes();
// Every run of counting passes asked for since the reset, in order: its number of passes.
const std::vector<std::int64_t>& headlessCountingRuns();
const std::string& headlessConsole();
const std::string&
headlessExitMessage(); // what the program's end had to say, as the host prints it
const std::vector<std::string>& headlessWarnings(); // printWarning lines, in UTF-8
bool headlessGraphicsMode();
std::uint32_t headlessShownColour(int x, int y);
constexpr int keyBufferSize = 32;

// Network play in one process. Each machine is a program on a thread of its own, with a backend
// of its own (screen, keys, clock, speaker log, chance) and its own folder as the current one
// while it runs; one machine runs at a time, and the other has its turn when one waits on the
// link. The in-memory link keeps the order of messages and delays each by the sender's clock, as
// a network would: the delay, up to the jitter more, and the resend time for each loss; an
// unreliable message keeps no order, and a loss drops it.
struct HeadlessLink {
    double delaySeconds = 0.05; // one way
    double jitterSeconds = 0.01;
    double lossShare = 0; // of the messages, each lost before a resend (or for good)
    double resendSeconds = 0.2;
    unsigned seed = 1;
    // May change each message on its way; `from` is the machine's number.
    std::function<void(int from, std::string& message)> tamper;
};
struct HeadlessMachine {
    std::string folder;         // the machine's current folder
    std::function<void()> body; // calls headlessReset itself, then plays
    std::exception_ptr failure; // what escaped the body, if anything
    bool closedLink = false;    // whether its link was closed at the end
};
// Runs two machines to their ends; the folder before is current again afterwards. A machine that
// ends without closing its link falls silent: the other finds it gone after 5 seconds.
void headlessRunMachines(std::vector<HeadlessMachine>& machines, const HeadlessLink& link);
// For a machine's body: lets the other machine run until its clock (headlessClock) reaches
// `seconds` or it ends, as a player who starts the program later than the other would; this
// machine's clock then shows at least that too.
void headlessWaitForOtherClock(double seconds);
