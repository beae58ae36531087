// The browser has no link of network play yet: /Y says so and the program ends.
#include "platform.h"

bool linkHost(int, std::string& why) {
    why = say(Text::browserNoNetwork);
    return false;
}
bool linkJoin(const std::string&, int, std::string& why) {
    why = say(Text::browserNoNetwork);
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
    return say(Text::browserNoNetwork);
}
void linkSend(const std::string&) {}
void linkSendUnreliable(const std::string&) {}
void linkClose() {}
void linkKeepAlive(const std::string&, double) {}
