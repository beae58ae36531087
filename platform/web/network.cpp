// The link of network play in the browser: WebRTC data channels between two pages, kept by the
// page's script (page/link.js), which also shows the invitation and the reply that make the link.
// The channels, their messages and the keep-alive live on the page's side, where the browser
// delivers them whenever the program yields (every wait of the program does); the program takes
// the messages from there. Only another browser can be the other machine.
#include "platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

namespace {
// The async calls yield to the page until they are done; they return "" or why they failed.
// Texts come back in the program's memory, which the program frees.
EM_ASYNC_JS(char*, hostOnPage, (), {
    const text = await Module.host.link.host();
    const size = lengthBytesUTF8(text) + 1, at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
});
EM_ASYNC_JS(char*, joinOnPage, (), {
    const text = await Module.host.link.join();
    const size = lengthBytesUTF8(text) + 1, at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
});
EM_ASYNC_JS(void, awaitMessage, (double milliseconds),
            { await Module.host.link.arrived(milliseconds); });
EM_JS(int, nextMessageSize, (), {
    const next = Module.host.link.received[0];
    return next ? next.length : -1;
});
EM_JS(void, takeMessage, (char* into), { HEAPU8.set(Module.host.link.received.shift(), into); });
EM_JS(int, stateOnPage, (), {
    return [ "closed", "waiting", "connected", "gone" ].indexOf(Module.host.link.state);
});
EM_JS(char*, goneReasonOnPage, (), {
    const text = Module.host.link.goneReason;
    const size = lengthBytesUTF8(text) + 1, at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
});
EM_JS(void, sendOnPage, (const char* bytes, int size, bool reliable),
      { Module.host.link.send(HEAPU8.slice(bytes, bytes + size), reliable); });
EM_JS(void, keepOnPage, (const char* bytes, int size, double everyMilliseconds), {
    Module.host.link.keep(size > 0 ? HEAPU8.slice(bytes, bytes + size) : null, everyMilliseconds);
});
EM_JS(void, closeOnPage, (), { Module.host.link.close(); });

std::string taken(char* text) {
    std::string result(text);
    free(text);
    return result;
}

// The page names why; the program says it in its words.
std::string reason(const std::string& page) {
    if (page.empty()) return "";
    if (page == "malformed") return say(Text::webNotInvitation);
    if (page == "noWebRtc") return say(Text::webNoWebRtc);
    if (page == "noConnection") return say(Text::webNoConnection);
    if (page == "flood") return say(Text::netFloodedBy);
    return say(Text::netClosed);
}

void send(const std::string& message, bool reliable) {
    sendOnPage(message.data(), int(message.size()), reliable);
}
} // namespace

// The port means nothing here: the invitation link finds the other page.
bool linkHost(int, std::string& why) {
    why = reason(taken(hostOnPage()));
    return why.empty();
}

// The address is the page's own invitation (its #liity=), not a machine.
bool linkJoin(const std::string&, int, std::string& why) {
    why = reason(taken(joinOnPage()));
    return why.empty();
}

bool linkReceive(double seconds, std::string& message) {
    int size = nextMessageSize();
    if (size < 0 && seconds > 0) {
        awaitMessage(std::min(seconds, 86400.0) * 1000);
        size = nextMessageSize();
    }
    if (size < 0) return false;
    message.assign(std::size_t(size), '\0');
    takeMessage(message.data());
    return true;
}

LinkState linkState() {
    switch (stateOnPage()) {
    case 1:
        return LinkState::waiting;
    case 2:
        return LinkState::connected;
    case 3:
        return LinkState::gone;
    default:
        return LinkState::closed;
    }
}

std::string linkPeerName() {
    return say(Text::webPeerName);
}

std::string linkGoneReason() {
    return reason(taken(goneReasonOnPage()));
}

void linkSend(const std::string& message) {
    send(message, true);
}

void linkSendUnreliable(const std::string& message) {
    send(message, false);
}

void linkKeepAlive(const std::string& message, double everySeconds) {
    keepOnPage(message.data(), int(message.size()), everySeconds * 1000);
}

void linkClose() {
    closeOnPage();
}
