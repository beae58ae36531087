// Xlib's errors on the way out: SDL wakes a thread waiting for events by sending an X event to
// the window, over a connection of its own. A wake that meets the window just destroyed comes
// back as BadWindow, and Xlib's default handler ends the process with status 1 at SDL_Quit.
#include "sdlhost.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace {
using ErrorHandler = int (*)(Display*, XErrorEvent*);
ErrorHandler previousHandler = nullptr; // Xlib's own, called for every other error

int passOverLateWakes(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previousHandler ? previousHandler(display, error) : 0;
}
} // namespace

// Mended: the end of a program could fail with "X Error of failed request: BadWindow" after
// everything had gone well. Set before SDL's video starts, which keeps this handler beneath its
// own and puts it back before it closes its connections, where the late error is read.
void sdlhost::passOverLateWakes() {
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return; // SDL does not use X here
    using SetHandler = ErrorHandler (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) {
        ErrorHandler before = set(::passOverLateWakes);
        if (before != ::passOverLateWakes) previousHandler = before;
    }
    dlclose(xlib);
}
