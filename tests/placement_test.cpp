// Where the 640 x 480 screen lands on a window or a whole display.
#include "placement.h"

#include <gtest/gtest.h>

namespace {
using placement::Area;

struct Display {
    int width, height;
    Area full;       // in full screen
    int filterScale; // of the full-screen area: 0 for a whole-number scale
    Area window;     // a window of the display's size
};

// Whole numbers would leave 1366 x 768, 1280 x 800 and 1440 x 900 at 640 x 480, more than a
// quarter of their height unused; 1920 x 1080 at 2x leaves 120 rows, so it stays sharp at 2x.
const Display displays[] = {
    {1366, 768, {171, 0, 1024, 768}, 2, {363, 144, 640, 480}},
    {1280, 800, {106, 0, 1067, 800}, 2, {320, 160, 640, 480}},
    {1440, 900, {120, 0, 1200, 900}, 2, {400, 210, 640, 480}},
    {1920, 1080, {320, 60, 1280, 960}, 0, {320, 60, 1280, 960}},
    {1024, 768, {0, 0, 1024, 768}, 2, {192, 144, 640, 480}},
    {800, 600, {80, 60, 640, 480}, 0, {80, 60, 640, 480}},
    {1280, 1024, {0, 32, 1280, 960}, 0, {0, 32, 1280, 960}},
    {2560, 1440, {320, 0, 1920, 1440}, 0, {320, 0, 1920, 1440}},
    {2560, 1600, {320, 80, 1920, 1440}, 0, {320, 80, 1920, 1440}},
    {3840, 2160, {640, 120, 2560, 1920}, 0, {640, 120, 2560, 1920}},
    {640, 480, {0, 0, 640, 480}, 0, {0, 0, 640, 480}},
    {768, 1366, {0, 395, 768, 576}, 2, {64, 443, 640, 480}}, // a display on its side
};

void expectArea(const Area& got, const Area& want, const char* what, const Display& d) {
    EXPECT_EQ(got.x, want.x) << what << " " << d.width << "x" << d.height;
    EXPECT_EQ(got.y, want.y) << what << " " << d.width << "x" << d.height;
    EXPECT_EQ(got.width, want.width) << what << " " << d.width << "x" << d.height;
    EXPECT_EQ(got.height, want.height) << what << " " << d.width << "x" << d.height;
}

TEST(ScreenArea, FullScreenFillsTheHeightWhenWholeNumbersWasteAQuarter) {
    for (const Display& d : displays) {
        Area full = placement::screenArea(d.width, d.height, true);
        expectArea(full, d.full, "full screen", d);
        EXPECT_EQ(placement::filterScale(full), d.filterScale) << d.width << "x" << d.height;
        // Centred: the bars on either side differ by at most one pixel.
        EXPECT_LE(std::abs(d.width - full.width - 2 * full.x), 1);
        EXPECT_LE(std::abs(d.height - full.height - 2 * full.y), 1);
    }
}

TEST(ScreenArea, AWindowKeepsAWholeNumberScale) {
    for (const Display& d : displays) {
        Area window = placement::screenArea(d.width, d.height, false);
        expectArea(window, d.window, "window", d);
        EXPECT_EQ(window.width % 640, 0);
        EXPECT_EQ(window.height * 640, window.width * 480);
        EXPECT_EQ(placement::filterScale(window), 0);
    }
}

TEST(ScreenArea, AWindowSmallerThanTheScreenShowsItShrunkInItsShape) {
    Area small = placement::screenArea(500, 400, false);
    expectArea(small, {0, 12, 500, 375}, "small window", Display{500, 400, {}, 0, {}});
    EXPECT_EQ(placement::filterScale(small), 0); // shrunk directly
    Area tiny = placement::screenArea(320, 100, true);
    EXPECT_EQ(tiny.height, 100);
    EXPECT_EQ(tiny.width, 133);
}
TEST(ScreenArea, OutputPointsMapToTheScreenPixelsShownThere) {
    Area full = placement::screenArea(1366, 768, true); // 1.6 output pixels a screen pixel
    struct Point {
        double x, y;
        int screenX, screenY;
    } points[] = {
        {171, 0, 0, 0},     {172.5, 1.5, 0, 0}, {173.6, 1.6, 1, 1},   {1194.9, 767.9, 639, 479},
        {170.9, 10, -1, 6}, {1195, 10, 640, 6}, {683, 384, 320, 240},
    };
    for (const Point& p : points) {
        placement::Pixel pixel = placement::screenPixelAt(full, p.x, p.y);
        EXPECT_EQ(pixel.x, p.screenX) << p.x << ", " << p.y;
        EXPECT_EQ(pixel.y, p.screenY) << p.x << ", " << p.y;
    }
    Area window = placement::screenArea(1920, 1080, false); // 2x at (320, 60)
    placement::Pixel corner = placement::screenPixelAt(window, 1919, 1079);
    EXPECT_EQ(corner.x, 639 + 160);
    EXPECT_EQ(corner.y, 479 + 30);
}
} // namespace
