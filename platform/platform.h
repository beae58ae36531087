// Host services of vorpelix and vorpedit: screen, keyboard, speaker, time, chance and files.
// Game and editor code reach the machine only through this header. Three hosts implement it,
// chosen at link time: the SDL2 host (platform_sdl), the browser (platform_web) and the
// in-memory twin used by the tests (platform_headless, controlled through headless.h). What a
// host itself provides is listed in core/host.h; docs/porting.md tells how to add one.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "textNames.h" // made by the build from the catalogues in po/

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
constexpr int textColumns = 80;
constexpr int textRows = 30;

// A block of screen attributes (0-15), row by row.
struct TileImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Thrown by a failing platform operation (and failProgram), which ends the program at once with
// status 1; main() catches it, reports `message` and ends with `status`. The programs end their
// ordinary way by returning from their body. A closed window is no failure: the host ends the
// program itself, with status 0, inside the read or wait in which it notices the close.
struct ProgramExit {
    int status = 0;
    std::string message;
};

// Why a file operation failed; no message when it went well.
struct FileProblem {
    std::string message; // "cannot open 'ab.vrx': No such file or directory"
    std::string reason;  // the message without the operation and the file's name
    bool any() const { return !message.empty(); }
};

// Thrown by a plain file operation that fails, which ends the program with status 1 and the
// message (main() turns it into a ProgramExit). A caller that can refuse a file and go on uses
// the operation's answering form (tryOpenForReading, ...), which returns the problem instead.
struct FileFailure {
    std::string message;
    std::string reason;
};
void failOnProblem(const FileProblem& problem); // throws FileFailure when there is one

// Program start and end, called only from main().
void platformStart(int argc, char** argv, const std::string& programName);
int platformFinish(const ProgramExit& end);
// Runs one program body and turns every way out of it into an exit status.
template <typename Body> int runProgram(Body body) {
    try {
        body();
        return platformFinish(ProgramExit{0, ""});
    } catch (const ProgramExit& end) {
        return platformFinish(end);
    } catch (const FileFailure& failure) {
        return platformFinish(ProgramExit{1, failure.message});
    } catch (const std::bad_alloc&) {
        // Mended: running out of memory aborted the program without a word.
        return platformFinish(ProgramExit{1, "out of memory"});
    } catch (const std::exception& error) { return platformFinish(ProgramExit{1, error.what()}); }
}

// Screen
void setGraphicsMode();
void clearScreen();
void setTextColor(int colour);
void moveTextCursor(int row, int column);
void printText(const std::string& text);
void printNumber(int value);
void newLine();
void setPixel(int x, int y, int colour);
int pixelAt(int x, int y);
void drawLine(int x1, int y1, int x2, int y2, int colour);
void drawBox(int x1, int y1, int x2, int y2, int colour);
void fillBox(int x1, int y1, int x2, int y2, int colour);
TileImage captureTile(int x1, int y1, int x2, int y2);
void pasteTile(int x, int y, const TileImage& image);
void pasteTileXor(int x, int y, const TileImage& image);
void setPaletteEntry(int attribute, int colour);
void resetPalette();
// The picture a desktop shows for the program's window, in its task bar and switchers: screen
// attributes, and iconClear where the desktop shows through. Given before setGraphicsMode().
constexpr std::uint8_t iconClear = 16;
void setWindowIcon(const TileImage& icon);

// Keyboard. A key without a character arrives as CHR 0 followed by its scan code.
std::string pollKey();
std::string waitKeys(int count);
std::string waitKey(); // like pollKey(), but waits for a key
std::string readKeyboardLine(const std::string& prompt = "");
// One key of readKeyboardLine's line input: a character is added and shown, BACKSPACE takes the
// last one back, ENTER ends the line with a new line (true); other keys do nothing.
bool typeIntoLine(std::string& line, const std::string& key);

// Gamepads and steering, for the game; the keyboard works the same beside them.
// The four keys of one player, as pollKey() returns them.
struct PlayerKeys {
    std::string up, left, right, down;
};
// Off at the start. While on, a gamepad's A and Start buttons deliver ENTER and its Back
// button ESC, into the same buffer as the keyboard's keys.
void useGamepads(bool on);
// For the length of a round. Gamepad n, counted in the order the pads were connected (a pad
// connected later takes the first free place), delivers the keys of players[n] for its d-pad and
// its left stick. A letter among the keys comes from the key at that letter's place on a US
// keyboard, whatever the layout, and no other key delivers it. An empty list ends steering: every
// key is again what the layout types.
void steerWith(const std::vector<PlayerKeys>& players);

// The mouse, for the editor. Off at the start: the mouse pointer is hidden over the screen and
// nothing is reported. While on, the pointer shows and waitInput() reports presses of the left and
// right buttons on the screen, and the movements while one is held.
enum class MouseButton { none, left, right };
struct MouseEvent {
    MouseButton button = MouseButton::none;
    bool drag = false; // a movement with the button held, not a press
    int x = 0, y = 0;  // screen pixel; a drag may leave the screen
};
void useMouse(bool on);
// The next key (with `key` set) or mouse event (`key` empty), whichever came first; waits for one.
struct InputEvent {
    std::string key;
    MouseEvent mouse;
};
InputEvent waitInput();

// On-screen controls, for a host whose player has a touch screen and no keyboard: what a tap
// delivers while the program waits, and whether a line is being typed (a host then brings up a
// keyboard of its own). A host with a keyboard keeps them and does nothing else. A tap in one of
// the areas (screen pixels, edges included) delivers its key; with no areas, a tap is ENTER.
struct TapArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string key;
};
struct TouchControls {
    std::vector<TapArea> taps;
    bool typingLine = false;
};
void offerTouchControls(const TouchControls& controls);
// While `offered` (only the computer's worm plays on), a touch host may offer to play the rest of
// the round at once; true once the player has taken the offer. Without a touch screen, never.
bool restOfRoundAsked(bool offered);

// Speaker
void playMusic(const std::string& music);

// Time and chance
void delaySeconds(double seconds);
double timerSeconds();
void microTimerStart();
double microTimerRead();
// A run of `passes` passes of the game's counting loop, the wait that paces it, asked for at once.
// Every pass stands for a fixed 200 ns, so a wait of a calibrated number of passes keeps its
// length when the processor's speed changes (power saving, other programs, a virtual machine's
// neighbours). A host waits until the run's start plus passes x 200 ns and may spend that time
// as it likes: the SDL host sleeps until shortly before the end and spins only the rest; the
// headless twin takes no time and logs the run (headlessCountingRuns). Nothing for 0 or less.
void countingPasses(std::int64_t passes);
constexpr std::int64_t countingPassNanoseconds = 200; // what every pass stands for
void seedRandom(double seed);
float randomFraction();

// Files (channel 1, current directory) and command line
std::string commandTail();
// Fails (FileFailure) when the folder cannot be listed.
std::string findFirstFile(const std::string& mask);
FileProblem tryFindFirstFile(const std::string& mask, std::string& first);
std::string findNextFile();
// The names that the last findFirstFile matched but left out, since they are not UTF-8 or hold
// characters that code page 437 cannot show ("?" stands for those).
const std::vector<std::string>& unshownFileNames();
void printFileList(const std::string& mask);
void openForReading(const std::string& name);
FileProblem tryOpenForReading(const std::string& name);
void openForWriting(const std::string& name);
// Fails as a later write of the file would (a folder or a file that may not be written), without
// changing anything.
void checkWritable(const std::string& name);
std::string readTextItem();
FileProblem tryReadTextItem(std::string& item);
int readNumber();
FileProblem tryReadNumber(int& value);
void writeText(const std::string& text);
void writeQuoted(const std::string& text);
void writeNumber(int value);
void writeZoneGap();
void endLine();
void closeAllFiles();
// Held while it lives: the lock of one file of the folder, for a program that reads the file
// again just before it changes and writes it, so that two programs (or browser pages) sharing the
// folder never write over each other's change. Waits while another holds it. Where no lock can be
// taken (the name is a folder or a FIFO, a file that may not be read, a browser without locks),
// it holds none, and the write that follows says why if it fails.
struct FileLock {
    FileLock() = default; // holds none
    explicit FileLock(const std::string& name);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    int handle = -1;
    std::string name;
};
// Takes the lock of the file `name` into `lock` without waiting (letting go of what it held);
// false, holding none, while another program holds it. True where none can be taken, as above.
bool tryLockFile(FileLock& lock, const std::string& name);
FileProblem tryCloseAllFiles(); // a file open for writing is written whole here, or not at all
// Instead of closeAllFiles: the file being written is kept in memory, and written only if the
// program is cut short (its window closed or destroyed, the display lost, SIGTERM, SIGINT or
// SIGHUP), never over an existing file: where its name is taken, the first free one with "-2",
// "-3", ... before its first dot. A line on standard error then says that `what` is kept there.
// A later call replaces the kept file; forgetKeptFile() drops it, and so does the whole write of
// the file `untilWritten` when one is named.
void keepForAnAbruptEnd(const std::string& what, const std::string& untilWritten = "");
void forgetKeptFile();
// Files of a program's own beside `file`, for what could not go into it yet (say entries that
// waited for its lock): a new name nobody uses, made of this program's number and random
// letters; the names of every such file in the folder; and a removal that takes nothing else.
std::string newPendingName(const std::string& file);
std::vector<std::string> pendingFilesOf(const std::string& file);
void removePendingFile(const std::string& name);

// The whole of a file as openForReading reads it (fails as it does), and channel 1 reading given
// bytes as if they were the file `name`: a level that came over the network.
std::string readFileBytes(const std::string& name);
void openBytesForReading(const std::string& name, const std::string& bytes);

// Network play: the link to one other machine, which delivers whole messages reliably and in
// order (ENet over UDP on the desktop, an in-memory link between the headless twin's machines).
// The link outlives a start of the game; the program's end closes it.
enum class LinkState { closed, waiting, connected, gone };
// Waits for the other machine on a UDP port of every address, or starts to join one (a name, an
// IPv4 or an IPv6 address); false with the reason when that cannot begin.
bool linkHost(int port, std::string& why);
bool linkJoin(const std::string& address, int port, std::string& why);
// Waits up to `seconds` for the next message; false when none came (see linkState). A second
// machine that tries to join is refused here, with a warning.
bool linkReceive(double seconds, std::string& message);
LinkState linkState();
std::string linkPeerName();   // who is at the other end, as the terminal names it
std::string linkGoneReason(); // why the link is gone: the game closed, silent for 5 seconds, ...
void linkSend(const std::string& message);
// Beside the reliable order: a message that may be lost or overtaken, never sent twice; what comes
// this way is received with the rest.
void linkSendUnreliable(const std::string& message);
void linkClose(); // says goodbye to the other machine
// From now on, while the link is connected, it is kept whatever the program does: in its waits,
// pauses, writes and message boxes too. What comes meanwhile is held for linkReceive (more than
// linkHeldLimit messages held is a flood, which ends the link), and `message` goes out whenever
// nothing went out for `everySeconds`, so that the other machine always hears from this one.
void linkKeepAlive(const std::string& message, double everySeconds);
constexpr std::size_t linkHeldLimit = 4096;

// Text helpers (code page 437)
std::string upperCase(const std::string& text);
std::string lowerCase(const std::string& text);
int countOccurrences(const std::string& text, const std::string& pattern);
std::string formatNumber(int value); // as printNumber and writeNumber write it

// Every text the programs show or print, by its name in the catalogues (po/), in code page 437
// and in the language chosen at the start (VORPELIX_LANGUAGE, the programs' own Finnish unless
// asked); the second form fills each %s in turn.
std::string say(Text name);
std::string say(Text name, std::initializer_list<std::string> fill);

// One line on the terminal's error output while the program goes on (a refused level file).
void printWarning(const std::string& text);

[[noreturn]] void failProgram(const std::string& message); // exit status 1 with a clear message

// Key codes as pollKey() returns them
inline const std::string keyEnter = "\r";
inline const std::string keyEscape = "\x1b";
inline const std::string keySpace = " ";
inline const std::string keyBackspace = "\b";
inline const std::string keyUp = std::string("\0H", 2);
inline const std::string keyDown = std::string("\0P", 2);
inline const std::string keyLeft = std::string("\0K", 2);
inline const std::string keyRight = std::string("\0M", 2);
