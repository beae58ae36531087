#include "icon.h"
#include "platform.h"
#include "vorpedit.h"

#include <cstdio>

int main(int argc, char** argv) {
    // Mended: --help and --version were taken for a level "--help.vrx" and opened a window to
    // say that it cannot be opened. They are answered before the platform starts, without one.
    if (auto answer = terminalAnswer(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(answer->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    platformStart(argc, argv, "vorpedit");
    setWindowIcon(iconImage(editorIcon, windowIconSize));
    return runProgram(runEditor);
}
