// The browser has no link of network play yet: /Y says so and the program ends.
#include "platform.h"

namespace {
const char* const notHere = "network play is not available in the browser";
}

bool linkHost(int, std::string& why) {
    why = notHere;
    return false;
}
bool linkJoin(const std::string&, int, std::string& why) {
    why = notHere;
    return false;
}
bool linkReceive(double, std::string&) {
    return false;
}
LinkState linkState() {
    return LinkState::closed;
}
std::string linkPeerName() {
    return "";
}
std::string linkGoneReason() {
    return notHere;
}
void linkSend(const std::string&) {}
void linkSendUnreliable(const std::string&) {}
void linkClose() {}
void linkKeepAlive(const std::string&, double) {}
