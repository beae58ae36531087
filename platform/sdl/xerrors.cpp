// Xlib's errors. SDL wakes a thread waiting for events by sending an X event to the window, over
// a connection of its own, and a wake that meets the window just destroyed comes back as
// BadWindow: no error at all. Any other error, and a lost connection, ended the process at once
// in Xlib's own handlers.
#include "sdlhost.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace {
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IoErrorHandler = int (*)(Display*);
using ErrorText = int (*)(Display*, int, char*, int);
ErrorText errorText =
    nullptr; // Xlib's XGetErrorText: SDL loads Xlib, this program does not link it

int endOnDisplayError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    if (error->error_code == BadWindow) sdlhost::endFromOutside(say(Text::windowDestroyed), 1);
    char text[256] = "";
    if (errorText) errorText(display, error->error_code, text, sizeof text);
    sdlhost::endFromOutside(say(Text::displayRefused, {text}), 1);
}

int endOnLostDisplay(Display* display) {
    sdlhost::endFromOutside(say(Text::displayLost, {DisplayString(display)}), 1);
}
} // namespace

// Mended: a window destroyed from outside the program (xdotool windowclose, a window manager
// that crashed) or a display server that went away ended the program at once with status 1 and
// Xlib's words, cutting the file being written and leaving its temporary file. Now the write
// finishes, the program says in one line what happened, and ends with status 1; neither
// handler returns, as Xlib would end the process when the one for a lost connection did.
// Mended too: the end of a program could fail with "X Error of failed request: BadWindow" after
// everything had gone well (the late wake). Set before SDL's video starts, which keeps these
// handlers beneath its own and puts them back before it closes its connections.
void sdlhost::watchDisplayErrors() {
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return; // SDL does not use X here
    using SetHandler = ErrorHandler (*)(ErrorHandler);
    using SetIoHandler = IoErrorHandler (*)(IoErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler")))
        set(endOnDisplayError);
    if (auto set = reinterpret_cast<SetIoHandler>(dlsym(xlib, "XSetIOErrorHandler")))
        set(endOnLostDisplay);
    errorText = reinterpret_cast<ErrorText>(dlsym(xlib, "XGetErrorText"));
    dlclose(xlib);
}
