// The keyboard: the page queues the keys of its key events (page.js), as the characters typed
// or, for keys without one, as CHR 0 and the PC scan code; here they become the bytes pollKey()
// returns, characters in code page 437.
#include "webhost.h"

#include "../core/cp437.h"
#include "../core/keys.h"

#include <emscripten.h>

namespace {
// The next queued key into `out`, returning its length (0 when none is waiting): the UTF-8 text
// of a typed character, or the bytes of a key without one (ENTER, ESC, CHR 0 and a scan code).
EM_JS(int, takeQueuedKey, (char* out, int size), {
    const bytes = Module.host.takeKey();
    if (!bytes || bytes.length > size) return 0;
    HEAPU8.set(bytes, out);
    return bytes.length;
});
EM_ASYNC_JS(void, waitForKeyEvent, (), { await Module.host.keyArrived(); });

// A typed character the code page can show; the pictures it has at the control codes are no
// typed characters.
std::string typedCharacter(const std::string& utf8) {
    bool exact = false;
    std::string byte = cp437::fromUtf8(utf8, &exact);
    auto c = static_cast<unsigned char>(byte.empty() ? 0 : byte[0]);
    return exact && byte.size() == 1 && c >= 0x20 && c != 0x7F ? byte : "";
}

std::string takeKey() {
    for (;;) {
        char bytes[8];
        int length = takeQueuedKey(bytes, sizeof bytes);
        if (length == 0) return "";
        std::string key(bytes, std::size_t(length));
        if (static_cast<unsigned char>(key[0]) < 0x20) return key;
        key = typedCharacter(key);
        if (!key.empty()) return key;
    }
}
} // namespace

std::string host::nextKey(bool wait) {
    for (;;) {
        std::string key = takeKey();
        if (!key.empty() || !wait) return key;
        webhost::breakPacing();
        waitForKeyEvent();
    }
}
