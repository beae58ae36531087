// The running-score reader: any bytes as vorpelix.scr, read with two numbers as the game does.
#include "fuzz_support.h"
#include "headless.h"

namespace {
// The two numbers as a level start and a round end read them.
bool readScores(int& magenta, int& cyan) {
    try {
        readRunningScores(magenta, cyan);
    } catch (const FileFailure& failure) {
        fuzz::require(failure.message.find("vorpelix.scr") != std::string::npos,
                      "the failure names the file: " + failure.message);
        return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    fuzz::InWorkFolder here;
    const std::string bytes = fuzz::freshInput(data, size, "vorpelix.scr");
    int magenta = 0, cyan = 0;
    if (!readScores(magenta, cyan)) {
        require(fuzz::readFile("vorpelix.scr") == bytes, "a failed read leaves the file alone");
        return 0;
    }
    require(magenta >= -32768 && magenta <= 32767 && cyan >= -32768 && cyan <= 32767,
            "the scores are 16-bit numbers");

    // Written back as the round end writes them, they read back the same.
    writeRunningScores(magenta, cyan);
    int magentaAgain = 0, cyanAgain = 0;
    require(readScores(magentaAgain, cyanAgain), "the written file reads");
    require(magentaAgain == magenta && cyanAgain == cyan, "the scores read back");
    return 0;
}
