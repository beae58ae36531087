// One machine of a network round on the SDL host, for bench/network-latency.sh: joins or waits as
// the game does, plays a fixed number of ticks at /N:100, presses one of its worm's keys every 50
// ticks (a real key press through SDL's event queue), and writes when every tick began and when
// its picture was drawn (the tick's end less its pace wait: the tick draws, then waits), and each
// press with the tick at which it counts, as steady-clock nanoseconds (shared by all processes of
// the machine, whatever their network namespace).
//   network_round /Y|/Y:ADDRESS TICKS OUTPUT   (in a game folder; the host's holds a level)
#include "game.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr long long passNanoseconds = 200; // the host's fixed time for a pass of a pace wait

long long now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// A key press as the window would deliver it.
void press(SDL_Keycode key, SDL_Scancode place) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = place;
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

struct Press {
    long tick, countsAt;
    long long at;
};

// Around a small square, so that the worm stays clear of the edges for a long time.
const std::pair<SDL_Keycode, SDL_Scancode> cycle[] = {{SDLK_UP, SDL_SCANCODE_UP},
                                                      {SDLK_LEFT, SDL_SCANCODE_LEFT},
                                                      {SDLK_DOWN, SDL_SCANCODE_DOWN},
                                                      {SDLK_RIGHT, SDL_SCANCODE_RIGHT}};
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: network_round /Y|/Y:ADDRESS TICKS OUTPUT\n");
        return 2;
    }
    long ticks = std::atol(argv[2]);
    std::string output = argv[3];
    char speed[] = "/N:100", silent[] = "/A";
    char* arguments[] = {argv[0], argv[1], speed, silent};
    platformStart(4, arguments, "vorpelix");
    std::vector<long long> starts, waits;
    std::vector<Press> presses;
    Game game;
    int status = runProgram([&] {
        if (!startUp(game)) return;
        bool host = game.settings.networkSide == NetSide::host;
        if (host) chooseLevel(game);
        checkScoreFiles();
        if (!connectPeer(game)) return;
        shareRound(game);
        prepareRound(game);
        const long offset = host ? 10 : 35; // the two machines press in turn
        int next = 0;
        for (long tick = 0; tick < ticks && !game.quit && !roundOver(game); ++tick) {
            if (tick % 50 == offset) {
                auto [key, place] = cycle[next++ % 4];
                press(key, place);
                SDL_Delay(2); // the window's thread takes the event into the key buffer
                presses.push_back({tick, tick + game.net.lockstep.inputDelay, now()});
            }
            starts.push_back(now());
            playTick(game); // with no sound (/A) every tick ends with its pace wait
            waits.push_back(std::int64_t(game.waitCount) * passNanoseconds);
        }
        starts.push_back(now());
        // The other machine may have a few ticks left, with all the keys it needs: the link
        // stays open for them, since a link closed mid-round ends the game there.
        SDL_Delay(500);
        leaveNetwork(game);
    });
    std::ofstream out(output);
    out << "delay " << game.net.lockstep.inputDelay << "\n";
    out << "roundtrip " << game.net.roundTripSeconds << "\n";
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        out << "tick " << i << " " << starts[i] << " " << starts[i + 1] - waits[i] << "\n";
    for (const Press& p : presses)
        out << "press " << p.tick << " " << p.countsAt << " " << p.at << "\n";
    return status;
}
