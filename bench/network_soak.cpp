// One machine of a long network session on the SDL host, for bench/network-latency.sh soak:
// plays round after round at /N:100 as the game's own loop does, presses one of its worm's
// steering keys every quarter second (a real key press through SDL's event queue, a random
// direction, so that the worms die now and then), and ENTER every quarter second between rounds
// (the title, the name, the answer). The host ends the session at the first round end after
// SECONDS, with ESC. Writes each round's ticks and final state hash, when every tick began and when
// its picture was drawn, and each press with the tick at which it counts, as steady-clock
// nanoseconds (shared by all processes of the machine, whatever their network namespace).
//   network_soak /Y|/Y:ADDRESS SECONDS OUTPUT   (in a game folder; the host's holds a level)
#include "game.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
constexpr long long passNanoseconds = countingPassNanoseconds;
constexpr long pressEveryTicks = 28; // a quarter second at 9 ms a tick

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

const std::pair<SDL_Keycode, SDL_Scancode> arrows[] = {{SDLK_UP, SDL_SCANCODE_UP},
                                                       {SDLK_LEFT, SDL_SCANCODE_LEFT},
                                                       {SDLK_DOWN, SDL_SCANCODE_DOWN},
                                                       {SDLK_RIGHT, SDL_SCANCODE_RIGHT}};

struct Between {
    std::atomic<bool> rounds{true}; // between two rounds' ticks: ENTER goes in
    std::atomic<bool> finishing{false}, stop{false};
};

// ENTER every quarter second between rounds; when the host finishes, ENTER and ESC in turn (ENTER
// ends a name, ESC the game).
void pressBetweenRounds(Between& between) {
    for (long n = 0; !between.stop; ++n) {
        if (between.rounds)
            between.finishing && n % 2 ? press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)
                                       : press(SDLK_RETURN, SDL_SCANCODE_RETURN);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

// One round's ticks as playRound plays them, with presses and the times of each tick.
void playTicks(Game& game, int round, std::mt19937& chance, std::ofstream& log) {
    for (long tick = 0; !game.quit && !roundOver(game); ++tick) {
        if (tick % pressEveryTicks == pressEveryTicks / 2) {
            auto [key, place] = arrows[chance() % 4];
            press(key, place);
            SDL_Delay(2); // the window's thread takes the event into the key buffer
            log << "press " << round << " " << tick << " " << tick + game.net.lockstep.inputDelay
                << " " << now() << "\n";
        }
        long long start = now();
        playTick(game); // with no sound (/A) every tick ends with its pace wait
        long long drawn = now() - std::int64_t(game.waitCount) * passNanoseconds;
        log << "tick " << round << " " << tick << " " << start << " " << drawn << "\n";
    }
    endSteering();
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: network_soak /Y|/Y:ADDRESS SECONDS OUTPUT\n");
        return 2;
    }
    double seconds = std::atof(argv[2]);
    std::string output = argv[3];
    char speed[] = "/N:100", silent[] = "/A";
    char* arguments[] = {argv[0], argv[1], speed, silent};
    platformStart(4, arguments, "vorpelix");
    std::ofstream log(output);
    Between between;
    std::thread presser(pressBetweenRounds, std::ref(between));
    auto began = Clock::now();
    // A failure's line goes into the output before the host shows it in its message box.
    auto session = [&] {
        for (int round = 0;; ++round) {
            Game game;
            if (!startUp(game)) return;
            bool host = game.settings.networkSide == NetSide::host;
            std::mt19937 chance(host ? 1 : 2);
            chance.discard(std::size_t(round) * 1000);
            if (host) chooseLevel(game);
            checkScoreFiles();
            if (!connectPeer(game)) return;
            shareRound(game);
            if (game.quit) return;
            prepareRound(game);
            between.rounds = false;
            log << "delay " << round << " " << game.net.lockstep.inputDelay << "\n";
            playTicks(game, round, chance, log);
            if (game.quit) return leaveNetwork(game);
            checkRoundEnd(game);
            if (game.quit) return leaveNetwork(game);
            log << "round " << round << " " << game.ticks << " " << roundStateHash(game)
                << std::endl;
            between.finishing =
                host && std::chrono::duration<double>(Clock::now() - began).count() >= seconds;
            between.rounds = true;
            if (endRound(game) == AfterRound::End) return leaveNetwork(game);
        }
    };
    int status = runProgram([&] {
        try {
            session();
        } catch (const ProgramExit& end) {
            log << "end " << end.status << " " << end.message << std::endl;
            throw;
        } catch (const FileFailure& failure) {
            log << "end 1 " << failure.message << std::endl;
            throw;
        }
        log << "end 0" << std::endl;
    });
    between.stop = true;
    presser.join();
    return status;
}
