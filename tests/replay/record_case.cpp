// Writes a golden case whose first round the magenta worm plays by itself:
//   golden_record IN.case OUT.case enter-hole|avoid-hole
// The keys it pressed go into OUT.case; the other lines stay as IN.case has them.
#include "replay.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: golden_record IN.case OUT.case enter-hole|avoid-hole\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {}), comment;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line) && line.rfind("#", 0) == 0;)
        comment += line + "\n";
    ReplayCase replay = parseReplayCase(text);
    HoleChoice hole = std::string(argv[3]) == "enter-hole" ? HoleChoice::Enter : HoleChoice::Avoid;
    std::string out = std::filesystem::absolute(argv[2]);
    std::string folder = (std::filesystem::temp_directory_path() / "golden-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    std::filesystem::current_path(folder);
    replay = recordMagentaPilot(replay, hole);
    std::filesystem::remove_all(folder);
    std::ofstream(out, std::ios::binary) << replayCaseText(replay, comment);
    return 0;
}
