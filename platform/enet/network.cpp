// The link of network play on the desktop: ENet over UDP, reliable and in order on channel 0,
// unsequenced on channel 1. While it is connected a keeper thread services it between the
// program's own calls, so that whatever the program does meanwhile (a pause, a slow write, a
// message box) the other machine hears from this one; every ENet call is made under one lock.
#include "platform.h"

#include <enet/enet.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {
constexpr enet_uint32 closedByPlayer = 1, refusedSecond = 2, flooded = 3;
constexpr enet_uint32 silenceMilliseconds = 5000;
constexpr std::size_t reliableChannel = 0, unreliableChannel = 1, channels = 2;

struct Link {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    LinkState state = LinkState::closed;
    bool hosting = false, started = false;
    std::string peerName, goneReason, joined;
    std::deque<std::string> received;
    std::vector<std::string> warnings; // found by the keeper, printed by the logic thread
    std::string keepAlive;
    std::chrono::steady_clock::duration keepEvery{};
    std::chrono::steady_clock::time_point lastSentAt{};
    std::thread keeper;
    bool stopKeeper = false;
    std::condition_variable_any keeperWakes;
    ~Link() {
        linkClose();
        if (started) enet_deinitialize();
    }
};
std::recursive_mutex guard; // ENet and `net`, shared by the logic thread and the keeper
Link net;

using Lock = std::lock_guard<std::recursive_mutex>;
void closeLocked();
void stopKeeping();

std::string addressText(const ENetAddress& address) {
    char ip[64] = "?";
    enet_address_get_host_ip(&address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(address.port);
}

bool start(std::string& why) {
    if (!net.started && enet_initialize() != 0) {
        why = say(Text::netCannotStart);
        return false;
    }
    net.started = true;
    closeLocked();
    net.received.clear();
    net.goneReason.clear();
    return true;
}

void connected(ENetEvent& event) {
    if (net.state == LinkState::connected && event.peer != net.peer) {
        net.warnings.push_back(say(Text::netSecondPlayer, {addressText(event.peer->address)}));
        enet_peer_disconnect(event.peer, refusedSecond);
        return;
    }
    net.peer = event.peer;
    net.state = LinkState::connected;
    net.peerName = addressText(event.peer->address);
    enet_peer_timeout(net.peer, 0, silenceMilliseconds, silenceMilliseconds);
}

void disconnected(ENetEvent& event) {
    if (event.peer != net.peer) return; // a refused second player
    bool never = net.state == LinkState::waiting;
    net.peer = nullptr;
    net.state = LinkState::gone;
    net.goneReason = event.data == closedByPlayer  ? say(Text::netClosed)
                     : event.data == refusedSecond ? say(Text::netHasAnother)
                     : event.data == flooded       ? say(Text::netFlooded)
                     : never                       ? say(Text::netNobodyAt, {net.joined})
                                                   : say(Text::netSilent);
}

// Held messages beyond the limit are a flood, never a game: the link ends rather than grow.
void hold(const ENetEvent& event) {
    if (net.received.size() >= linkHeldLimit) {
        enet_peer_disconnect_now(net.peer, flooded);
        net.peer = nullptr;
        net.state = LinkState::gone;
        net.goneReason = say(Text::netFloodedBy);
        net.received.clear();
        return;
    }
    net.received.emplace_back(reinterpret_cast<const char*>(event.packet->data),
                              event.packet->dataLength);
}

// Handles what ENet brings within `milliseconds`, until a message has come.
void service(enet_uint32 milliseconds) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (int events = 0; net.host && events < 1000; ++events) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        ENetEvent event;
        int got = enet_host_service(net.host, &event, enet_uint32(std::max<long>(0, left.count())));
        if (got <= 0) return;
        if (event.type == ENET_EVENT_TYPE_CONNECT) connected(event);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnected(event);
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            if (event.peer == net.peer && net.state == LinkState::connected) hold(event);
            enet_packet_destroy(event.packet);
            if (!net.received.empty()) return;
        }
    }
}

void sendOn(enet_uint8 channel, const std::string& message, enet_uint32 flags) {
    if (net.state != LinkState::connected) return;
    ENetPacket* packet = enet_packet_create(message.data(), message.size(), flags);
    if (enet_peer_send(net.peer, channel, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(net.host);
    net.lastSentAt = std::chrono::steady_clock::now();
}

void sendKeepAliveIfDue() {
    if (!net.keepAlive.empty() &&
        std::chrono::steady_clock::now() - net.lastSentAt >= net.keepEvery)
        sendOn(reliableChannel, net.keepAlive, ENET_PACKET_FLAG_RELIABLE);
}

// Every 10 ms while the link is kept: acknowledgements, resends, what comes, and the keep-alive.
void keep() {
    std::unique_lock lock(guard);
    while (!net.stopKeeper) {
        if (net.host && net.state == LinkState::connected) {
            for (int events = 0; events < 1000 && net.state == LinkState::connected; ++events) {
                ENetEvent event;
                if (enet_host_service(net.host, &event, 0) <= 0) break;
                if (event.type == ENET_EVENT_TYPE_CONNECT) connected(event);
                if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnected(event);
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (event.peer == net.peer && net.state == LinkState::connected) hold(event);
                    enet_packet_destroy(event.packet);
                }
            }
            sendKeepAliveIfDue();
        }
        net.keeperWakes.wait_for(lock, std::chrono::milliseconds(10));
    }
}

void stopKeeping() {
    {
        Lock lock(guard);
        if (!net.keeper.joinable()) return;
        net.stopKeeper = true;
    }
    net.keeperWakes.notify_all();
    net.keeper.join();
    Lock lock(guard);
    net.stopKeeper = false;
    net.keepAlive.clear();
}

void printHeldWarnings() {
    std::vector<std::string> lines;
    {
        Lock lock(guard);
        lines.swap(net.warnings);
    }
    for (const std::string& line : lines) printWarning(line);
}
} // namespace

bool linkHost(int port, std::string& why) {
    stopKeeping();
    Lock lock(guard);
    if (!start(why)) return false;
    ENetAddress address{ENET_HOST_ANY, enet_uint16(port)};
    net.host = enet_host_create(&address, 2, channels, 0, 0); // room to refuse a second player
    if (!net.host) {
        why = say(Text::netPortTaken);
        return false;
    }
    net.hosting = true;
    net.state = LinkState::waiting;
    return true;
}

bool linkJoin(const std::string& name, int port, std::string& why) {
    stopKeeping();
    Lock lock(guard);
    if (!start(why)) return false;
    if (name.find(':') != std::string::npos) {
        why = say(Text::netIpv4Only);
        return false;
    }
    ENetAddress address{0, enet_uint16(port)};
    if (enet_address_set_host(&address, name.c_str()) != 0) {
        why = say(Text::netNoAddress);
        return false;
    }
    net.host = enet_host_create(nullptr, 1, channels, 0, 0);
    if (!net.host) {
        why = say(Text::netNoSocket);
        return false;
    }
    net.peer = enet_host_connect(net.host, &address, channels, 0);
    if (!net.peer) {
        why = say(Text::netCannotConnect);
        return false;
    }
    enet_peer_timeout(net.peer, 0, silenceMilliseconds, silenceMilliseconds);
    net.hosting = false;
    net.joined = addressText(address);
    net.state = LinkState::waiting;
    return true;
}

bool linkReceive(double seconds, std::string& message) {
    printHeldWarnings();
    Lock lock(guard);
    if (net.received.empty()) service(enet_uint32(std::max(0.0, seconds) * 1000));
    sendKeepAliveIfDue();
    if (net.received.empty()) return false;
    message = std::move(net.received.front());
    net.received.pop_front();
    return true;
}

LinkState linkState() {
    Lock lock(guard);
    return net.state;
}
std::string linkPeerName() {
    Lock lock(guard);
    return net.peerName;
}
std::string linkGoneReason() {
    Lock lock(guard);
    return net.goneReason;
}

void linkSend(const std::string& message) {
    Lock lock(guard);
    sendOn(reliableChannel, message, ENET_PACKET_FLAG_RELIABLE);
}

void linkSendUnreliable(const std::string& message) {
    Lock lock(guard);
    sendOn(unreliableChannel, message, ENET_PACKET_FLAG_UNSEQUENCED);
}

void linkKeepAlive(const std::string& message, double everySeconds) {
    stopKeeping();
    Lock lock(guard);
    net.keepAlive = message;
    net.keepEvery = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(everySeconds));
    if (!message.empty() && net.state == LinkState::connected) net.keeper = std::thread(keep);
}

void linkClose() {
    stopKeeping();
    Lock lock(guard);
    closeLocked();
}

namespace {
// What was sent goes out first; a moment later the link is gone in any case.
void closeLocked() {
    if (!net.host) return;
    if (net.peer && net.state == LinkState::connected) {
        enet_peer_disconnect_later(net.peer, closedByPlayer);
        using Clock = std::chrono::steady_clock;
        auto deadline = Clock::now() + std::chrono::milliseconds(500);
        ENetEvent event;
        while (Clock::now() < deadline && enet_host_service(net.host, &event, 20) >= 0)
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                break;
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
    }
    enet_host_destroy(net.host);
    net.host = nullptr;
    net.peer = nullptr;
    net.state = LinkState::closed;
}
} // namespace
