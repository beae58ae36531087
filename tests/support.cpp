/*
 * Gives a test a throwaway current directory, where relative file names land, and builds its byte
 * strings and start options. The constructor enters the folder and the destructor leaves and
 * deletes it, so overlapping folders must end in reverse order.
 */
#include "support.h"

#include <fstream>
#include <random>
#include <sstream>

TemporaryFolder::TemporaryFolder(const std::filesystem::path& under)
    : previous(std::filesystem::current_path()) {
    std::random_device seed;
    std::error_code error;
    // A missing `under` only makes is_directory false, and the system's temporary folder serves
    // instead.
    auto base = !under.empty() && std::filesystem::is_directory(under, error)
                    ? under
                    : std::filesystem::temp_directory_path();
    // create_directory returns false for a name already taken, so another number is drawn.
    do {
        folder = base / ("vorpelix-test-" + std::to_string(seed()));
    } while (!std::filesystem::create_directory(folder));
    std::filesystem::current_path(folder);
}

TemporaryFolder::~TemporaryFolder() {
    // Step out first, as some systems refuse to delete the current directory.
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void TemporaryFolder::write(const std::string& name, const std::string& content) const {
    std::ofstream(folder / name, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string.
std::string TemporaryFolder::read(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TemporaryFolder::exists(const std::string& name) const {
    return std::filesystem::exists(folder / name);
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    // Zero counts too: {65, 0, 66} gives three bytes.
    for (int v : values) out += char(v);
    return out;
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string sourcePath(const std::string& relative) {
    return std::string(VORPELIX_SOURCE_DIR) + "/" + relative;
}

HeadlessOptions startWith(std::vector<std::string> arguments, double clock) {
    HeadlessOptions options;
    options.arguments = std::move(arguments);
    options.clockStart = clock;
    return options;
}
