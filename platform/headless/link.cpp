// The headless twin's machines and the in-memory link between them.
#include "headless.h"
#include "machine.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

namespace {
constexpr double silenceSeconds = 5;

struct InFlight {
    double arrival = 0; // on the sender's clock
    std::string bytes;
};

struct End {
    LinkState state = LinkState::closed;
    bool hosts = false;
    int port = 0;
    std::deque<InFlight> incoming;
    double lastArrival = 0;
    std::string goneReason;
    bool done = false, closed = false;
    std::string keepAlive; // sent whenever nothing went out for keepEvery seconds of its clock
    double keepEvery = 0, lastSentAt = 0;
};

struct Machines {
    std::mutex mutex;
    std::condition_variable turnChanged;
    int running = 0;
    std::array<End, 2> ends;
    std::array<std::string, 2> folders;
    HeadlessLink link;
    std::mt19937 chance{1};
    std::array<double*, 2> clocks{};
};

Machines* machines = nullptr; // while headlessRunMachines runs
void keepLocked();
thread_local int self = -1; // this thread's machine

// The current folder belongs to the whole process, not to a thread, so it must be set again at
// every change of turn.
void enterFolder(int machine) {
    std::error_code ignored;
    std::filesystem::current_path(machines->folders[machine], ignored);
}

// The other machine runs until it waits on the link or ends; then this one goes on.
void giveTurn(std::unique_lock<std::mutex>& lock) {
    Machines& m = *machines;
    // A machine that has ended would never hand the turn back, and the wait below would not
    // return.
    if (m.ends[1 - self].done) return;
    m.running = 1 - self;
    m.turnChanged.notify_all();
    // The wait releases the mutex, which lets the other machine use the link, and holds it again
    // on return.
    m.turnChanged.wait(lock, [&] { return m.running == self; });
    enterFolder(self);
}

void connectIfBoth(Machines& m) {
    End &a = m.ends[0], &b = m.ends[1];
    // Needs one host and one joiner on the same port. It runs after every open, so either side may
    // come first.
    if (a.state == LinkState::waiting && b.state == LinkState::waiting && a.hosts != b.hosts &&
        a.port == b.port)
        a.state = b.state = LinkState::connected;
}

bool open(bool hosts, int port, std::string& why) {
    if (!machines || self < 0) {
        why = "no other machine in this process";
        return false;
    }
    std::lock_guard lock(machines->mutex);
    End& mine = machines->ends[self];
    // Starts afresh: unread messages, the closed flag and the gone reason of an earlier link are
    // dropped.
    mine = End{};
    mine.state = LinkState::waiting;
    mine.hosts = hosts;
    mine.port = port;
    connectIfBoth(*machines);
    return true;
}

void runMachine(HeadlessMachine& machine, int number) {
    self = number;
    headless::becomeMachine();
    machines->clocks[number] = &headless::clock();
    {
        std::unique_lock lock(machines->mutex);
        machines->turnChanged.wait(lock, [&] { return machines->running == self; });
        enterFolder(self);
    }
    try {
        machine.body();
    } catch (...) { machine.failure = std::current_exception(); }
    std::lock_guard lock(machines->mutex);
    End &mine = machines->ends[self], &other = machines->ends[1 - self];
    machine.closedLink = mine.closed || mine.state == LinkState::closed;
    mine.done = true;
    if (other.state == LinkState::waiting || other.state == LinkState::connected)
        other.goneReason = mine.closed ? "it closed the game" : "no word from it for 5 seconds";
    machines->running = 1 - self;
    machines->turnChanged.notify_all();
}
} // namespace

void headlessRunMachines(std::vector<HeadlessMachine>& list, const HeadlessLink& link) {
    Machines m;
    m.link = link;
    m.chance.seed(link.seed);
    std::filesystem::path before = std::filesystem::current_path();
    // at() throws for a list of fewer than two, before `machines` is set or a thread started.
    // Entries after the second are not run.
    for (int i = 0; i < 2; ++i) m.folders[i] = list.at(i).folder;
    machines = &m;
    {
        std::thread first(runMachine, std::ref(list[0]), 0);
        std::thread second(runMachine, std::ref(list[1]), 1);
        first.join();
        second.join();
    }
    machines = nullptr;
    std::filesystem::current_path(before);
}

bool linkHost(int port, std::string& why) {
    return open(true, port, why);
}

bool linkJoin(const std::string&, int port, std::string& why) {
    return open(false, port, why);
}

bool linkReceive(double seconds, std::string& message) {
    if (!machines || self < 0) return false;
    std::unique_lock lock(machines->mutex);
    Machines& m = *machines;
    End &mine = m.ends[self], &other = m.ends[1 - self];
    double& clock = headless::clock();
    for (int look = 0; look < 2; ++look) {
        if (mine.state != LinkState::connected && mine.state != LinkState::waiting) return false;
        if (!mine.incoming.empty() && mine.incoming.front().arrival <= clock + seconds) {
            clock = std::max(clock, mine.incoming.front().arrival);
            message = std::move(mine.incoming.front().bytes);
            mine.incoming.pop_front();
            keepLocked();
            return true;
        }
        if ((other.done || other.closed) && mine.incoming.empty()) {
            // All it sent has come: closed at once, silent after a while.
            if (!other.closed) clock += silenceSeconds;
            mine.state = LinkState::gone;
            if (mine.goneReason.empty()) mine.goneReason = "nobody answered";
            return false;
        }
        if (look == 0) giveTurn(lock);
    }
    clock += std::max(seconds, 0.0);
    keepLocked();
    return false;
}

LinkState linkState() {
    if (!machines || self < 0) return LinkState::closed;
    std::lock_guard lock(machines->mutex);
    return machines->ends[self].state;
}

std::string linkPeerName() {
    // Gives the other machine's number counted from 1: machine 0 sees "machine 2", machine 1 sees
    // "machine 1".
    return "machine " + std::to_string(2 - self) + " of this process";
}

std::string linkGoneReason() {
    if (!machines || self < 0) return "";
    std::lock_guard lock(machines->mutex);
    return machines->ends[self].goneReason;
}

namespace {
// A reliable message comes after every one before it, each loss costing a resend; an unreliable
// one may overtake them, and a loss is the end of it. Sent at `at` on the sender's clock.
void sendLocked(const std::string& message, bool reliable, double at) {
    Machines& m = *machines;
    if (m.ends[self].state != LinkState::connected) return;
    m.ends[self].lastSentAt = at;
    End& to = m.ends[1 - self];
    if (to.done) return;
    std::string bytes = message;
    if (m.link.tamper) m.link.tamper(self, bytes);
    std::uniform_real_distribution<double> share(0, 1);
    double arrival = at + m.link.delaySeconds + m.link.jitterSeconds * share(m.chance);
    while (m.link.lossShare > 0 && share(m.chance) < m.link.lossShare) {
        if (!reliable) return;
        arrival += m.link.resendSeconds;
    }
    if (reliable) {
        arrival = std::max(arrival, to.lastArrival);
        to.lastArrival = arrival;
    }
    auto later = std::upper_bound(to.incoming.begin(), to.incoming.end(), arrival,
                                  [](double at, const InFlight& f) { return at < f.arrival; });
    to.incoming.insert(later, {arrival, std::move(bytes)});
}

void send(const std::string& message, bool reliable) {
    if (!machines || self < 0) return;
    std::lock_guard lock(machines->mutex);
    sendLocked(message, reliable, headless::clock());
}

// The keep-alives due up to this machine's clock, each at its time.
void keepLocked() {
    End& mine = machines->ends[self];
    if (mine.keepAlive.empty() || mine.keepEvery <= 0) return;
    while (mine.state == LinkState::connected &&
           mine.lastSentAt + mine.keepEvery <= headless::clock())
        sendLocked(mine.keepAlive, true, mine.lastSentAt + mine.keepEvery);
}
} // namespace

void headless::keepLink() {
    if (!machines || self < 0) return;
    std::unique_lock lock(machines->mutex);
    keepLocked();
    Machines& m = *machines;
    while (!m.ends[1 - self].done && m.clocks[1 - self] && *m.clocks[1 - self] < headless::clock())
        giveTurn(lock);
}

void linkKeepAlive(const std::string& message, double everySeconds) {
    if (!machines || self < 0) return;
    std::lock_guard lock(machines->mutex);
    End& mine = machines->ends[self];
    mine.keepAlive = message;
    mine.keepEvery = everySeconds;
    mine.lastSentAt = headless::clock();
}

void headlessWaitForOtherClock(double seconds) {
    if (!machines || self < 0) return;
    std::unique_lock lock(machines->mutex);
    Machines& m = *machines;
    while (!m.ends[1 - self].done && m.clocks[1 - self] && *m.clocks[1 - self] < seconds)
        giveTurn(lock);
    headless::clock() = std::max(headless::clock(), seconds); // the time went by here too
}

void linkSend(const std::string& message) {
    send(message, true);
}

void linkSendUnreliable(const std::string& message) {
    send(message, false);
}

void linkClose() {
    if (!machines || self < 0) return;
    std::lock_guard lock(machines->mutex);
    End& mine = machines->ends[self];
    if (mine.state == LinkState::closed) return;
    mine.closed = true;
    mine.state = LinkState::closed;
    End& other = machines->ends[1 - self];
    if (other.goneReason.empty()) other.goneReason = "it closed the game";
}
