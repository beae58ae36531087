// The link of network play on the desktop: ENet over UDP, reliable and in order on channel 0,
// unsequenced on channel 1.
#include "platform.h"

#include <enet/enet.h>

#include <chrono>
#include <deque>

namespace {
constexpr enet_uint32 closedByPlayer = 1, refusedSecond = 2;
constexpr enet_uint32 silenceMilliseconds = 5000;
constexpr std::size_t reliableChannel = 0, unreliableChannel = 1, channels = 2;

struct Link {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    LinkState state = LinkState::closed;
    bool hosting = false, started = false;
    std::string peerName, goneReason, joined;
    std::deque<std::string> received;
    ~Link() {
        linkClose();
        if (started) enet_deinitialize();
    }
};
Link net;

std::string addressText(const ENetAddress& address) {
    char ip[64] = "?";
    enet_address_get_host_ip(&address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(address.port);
}

bool start(std::string& why) {
    if (!net.started && enet_initialize() != 0) {
        why = "the network layer cannot start";
        return false;
    }
    net.started = true;
    linkClose();
    net.received.clear();
    net.goneReason.clear();
    return true;
}

void connected(ENetEvent& event) {
    if (net.state == LinkState::connected && event.peer != net.peer) {
        printWarning("vorpelix: refused a second player from " + addressText(event.peer->address) +
                     ": a game is on already");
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
    net.goneReason = event.data == closedByPlayer  ? "it closed the link"
                     : event.data == refusedSecond ? "it has another player already"
                     : never                       ? "nobody answers at " + net.joined
                                                   : "no word from it for 5 seconds";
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
            if (event.peer == net.peer)
                net.received.emplace_back(reinterpret_cast<const char*>(event.packet->data),
                                          event.packet->dataLength);
            enet_packet_destroy(event.packet);
            if (!net.received.empty()) return;
        }
    }
}
} // namespace

bool linkHost(int port, std::string& why) {
    if (!start(why)) return false;
    ENetAddress address{ENET_HOST_ANY, enet_uint16(port)};
    net.host = enet_host_create(&address, 2, channels, 0, 0); // room to refuse a second player
    if (!net.host) {
        why = "the port is in use or not allowed";
        return false;
    }
    net.hosting = true;
    net.state = LinkState::waiting;
    return true;
}

bool linkJoin(const std::string& name, int port, std::string& why) {
    if (!start(why)) return false;
    if (name.find(':') != std::string::npos) {
        why = "the network layer of this system (ENet 1.3) reaches IPv4 addresses only";
        return false;
    }
    ENetAddress address{0, enet_uint16(port)};
    if (enet_address_set_host(&address, name.c_str()) != 0) {
        why = "no IPv4 address is known for that name";
        return false;
    }
    net.host = enet_host_create(nullptr, 1, channels, 0, 0);
    if (!net.host) {
        why = "the network layer cannot open a UDP socket";
        return false;
    }
    net.peer = enet_host_connect(net.host, &address, channels, 0);
    if (!net.peer) {
        why = "the network layer cannot start the connection";
        return false;
    }
    enet_peer_timeout(net.peer, 0, silenceMilliseconds, silenceMilliseconds);
    net.hosting = false;
    net.joined = addressText(address);
    net.state = LinkState::waiting;
    return true;
}

bool linkReceive(double seconds, std::string& message) {
    if (net.received.empty()) service(enet_uint32(std::max(0.0, seconds) * 1000));
    if (net.received.empty()) return false;
    message = std::move(net.received.front());
    net.received.pop_front();
    return true;
}

LinkState linkState() {
    return net.state;
}
std::string linkPeerName() {
    return net.peerName;
}
std::string linkGoneReason() {
    return net.goneReason;
}

namespace {
void sendOn(enet_uint8 channel, const std::string& message, enet_uint32 flags) {
    if (net.state != LinkState::connected) return;
    ENetPacket* packet = enet_packet_create(message.data(), message.size(), flags);
    if (enet_peer_send(net.peer, channel, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(net.host);
}
} // namespace

void linkSend(const std::string& message) {
    sendOn(reliableChannel, message, ENET_PACKET_FLAG_RELIABLE);
}

void linkSendUnreliable(const std::string& message) {
    sendOn(unreliableChannel, message, ENET_PACKET_FLAG_UNSEQUENCED);
}

// What was sent goes out first; a moment later the link is gone in any case.
void linkClose() {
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
