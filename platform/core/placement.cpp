/*
 * Chooses the rectangle that the picture fills on the output, then derives from it the drawing
 * scale and the way back from output points to screen pixels.
 */
#include "placement.h"

#include "platform.h"

#include <algorithm>
#include <cmath>

placement::Area placement::screenArea(int outputWidth, int outputHeight, bool fullScreen) {
    int scale = std::min(outputWidth / screenWidth, outputHeight / screenHeight);
    int width = screenWidth * scale, height = screenHeight * scale;
    // On 1366 x 768 scale 1 leaves 288 rows unused, more than a quarter, so the picture becomes
    // 1024 x 768.
    bool wasteful = fullScreen && (outputHeight - height) * 4 > outputHeight;
    if (scale < 1 || wasteful) {
        double fit =
            std::min(double(outputWidth) / screenWidth, double(outputHeight) / screenHeight);
        width = std::min(outputWidth, int(std::lround(screenWidth * fit)));
        height = std::min(outputHeight, int(std::lround(screenHeight * fit)));
    }
    return Area{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

int placement::filterScale(const Area& area) {
    if (area.height <= screenHeight || area.height % screenHeight == 0) return 0;
    // Rounds up to the next whole scale: a height of 768 gives 2.
    return area.height / screenHeight + 1;
}

placement::Pixel placement::screenPixelAt(const Area& area, double outputX, double outputY) {
    double x = (outputX - area.x) * screenWidth / std::max(area.width, 1);
    double y = (outputY - area.y) * screenHeight / std::max(area.height, 1);
    // floor() keeps a point just left of the area at -1, where a cast would give 0.
    return Pixel{int(std::floor(x)), int(std::floor(y))};
}
