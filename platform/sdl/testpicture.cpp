// A test picture drawn through the platform operations only, to look at in the real window:
// the 16 colours, lines, boxes, text in several colours, and captured, pasted and XOR-pasted
// tiles. Waits for a key, then ends.
//   sdl_testpicture [palette] [music] [keys]
//   palette: after 1.5 s, attribute 4 shows yellow and 0 blue (drawn pixels change too)
//   music:   plays a short scale in the foreground first
//   keys:    prints the codes of every key on standard output until ESC
#include "platform.h"

#include <cstdio>

namespace {
void drawSwatches() {
    for (int colour = 0; colour < 16; ++colour) {
        int left = 80 * (colour % 8) + 4, top = colour < 8 ? 32 : 112;
        fillBox(left, top, left + 71, top + 46, colour);
        drawBox(left - 1, top - 1, left + 72, top + 47, 8);
        setTextColor(7);
        moveTextCursor(colour < 8 ? 6 : 11, 10 * (colour % 8) + 3);
        printNumber(colour);
    }
}

void drawLinesAndBoxes() {
    for (int i = 0; i < 8; ++i) drawLine(16, 300, 16 + 30 * i, 190, 9 + i % 7);
    drawLine(16, 190, 256, 300, 15);
    drawBox(300, 190, 400, 290, 14);
    fillBox(420, 190, 520, 290, 12);
}

void drawTiles() {
    fillBox(540, 190, 559, 209, 1);
    drawBox(540, 190, 559, 209, 15);
    drawLine(540, 190, 559, 209, 14);
    fillBox(545, 200, 549, 204, 10);
    TileImage tile = captureTile(540, 190, 559, 209);
    pasteTile(570, 190, tile);
    pasteTile(600, 190, tile);
    pasteTile(540, 220, tile);
    pasteTile(570, 220, tile);
    pasteTileXor(570, 220, tile); // the same image twice: black again
    pasteTileXor(460, 230, tile); // over the filled box: the colours mixed
}

void drawText() {
    static const int colours[] = {15, 14, 10, 11, 12, 13, 9, 7};
    const char* words[] = {"white", "yellow", "green", "cyan", "red", "magenta", "blue", "grey"};
    moveTextCursor(20, 3);
    for (int i = 0; i < 8; ++i) {
        setTextColor(colours[i]);
        printText(std::string(words[i]) + " ");
    }
    setTextColor(14);
    moveTextCursor(22, 3);
    printText("Finnish letters: \x84\x94\x86 \x8E\x99 (code page 437)");
    setTextColor(7);
    moveTextCursor(24, 1);
    for (int c = 32; c < 256; ++c) printText(std::string(1, char(c)));
    setTextColor(15);
    moveTextCursor(29, 3);
    printText("Press a key to end.");
}

void showKeys() {
    moveTextCursor(29, 3);
    printText("Type keys; ESC ends.");
    for (std::string key = waitKey(); key != keyEscape; key = waitKey()) {
        std::printf("key");
        for (unsigned char c : key) std::printf(" %d", c);
        std::printf("\n");
        std::fflush(stdout);
    }
}
} // namespace

int main(int argc, char** argv) {
    platformStart(argc, argv, "sdl_testpicture");
    return runProgram([] {
        std::string options = commandTail();
        setGraphicsMode();
        setTextColor(15);
        printText("  vorpelix SDL test picture: colours 0-15, lines, boxes, text and tiles");
        drawSwatches();
        drawLinesAndBoxes();
        drawTiles();
        drawText();
        if (options.find("music") != std::string::npos) playMusic("t180l16o3cdefgab>c");
        if (options.find("palette") != std::string::npos) {
            delaySeconds(1.5);
            setPaletteEntry(4, 14);
            setPaletteEntry(0, 1);
        }
        if (options.find("keys") != std::string::npos)
            showKeys();
        else
            waitKeys(1);
    });
}
