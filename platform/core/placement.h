// Where the 640 x 480 screen goes on the host's output: a window or a whole display.
#pragma once

namespace placement {
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// The largest whole-number scale that fits, centred with black bars; an output smaller than the
// screen shows it shrunk, in its shape. In full screen, when the whole-number scale would leave
// more than a quarter of the height unused, the picture fills the height (or the width, on a
// narrow display) instead.
Area screenArea(int outputWidth, int outputHeight, bool fullScreen);

// The whole-number scale at which the picture is drawn before it is filtered down smoothly into
// `area`, so that its pixels stay even; 0 when it is copied at a whole number (or shrunk).
int filterScale(const Area& area);

// The screen pixel shown at a point of the output: outside 0-639, 0-479 on the black bars.
struct Pixel {
    int x = 0, y = 0;
};
Pixel screenPixelAt(const Area& area, double outputX, double outputY);
} // namespace placement
