// The game folder in the browser's storage (IndexedDB, through Emscripten's IDBFS). Every
// written file is saved to the storage before the program goes on, and the folder is loaded
// again before the program lists it, so that a level saved on the editor's page is in the game
// at once.
#include "webhost.h"

#include "../core/host.h"
#include "platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

constexpr const char* gameFolder = "/vorpelix";
// Built into the programs: the shipped levels, scores of 0 and the table of five entries, as
// the desktop's game folder gets them on first use.
constexpr const char* seedFolder = "/seed";

EM_ASYNC_JS(void, mountStorage, (const char* path), {
    const folder = UTF8ToString(path);
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    await new Promise(function(done) { FS.syncfs(true, done); });
});
// true: load the folder from the storage; false: save it there. Returns why it failed, or 0.
EM_ASYNC_JS(char*, syncWithStorage, (bool load), {
    const error = await new Promise(function(done) {
        FS.syncfs(
            load, function(e) { done(e ? String(e.message || e) : ""); });
    });
    if (!error) return 0;
    const size = lengthBytesUTF8(error) + 1, out = _malloc(size);
    stringToUTF8(error, out, size);
    return out;
});

FileProblem syncStorage(bool load) {
    char* error = syncWithStorage(load);
    if (!error) return {};
    std::string why = error;
    std::free(error);
    std::string message = "cannot " + std::string(load ? "load" : "save") +
                          " the game folder in the browser's storage: " + why;
    return {message, why};
}

std::string upper(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return name;
}

// The game sees file names in any letter case, so AB.VRX already counts as ab.vrx.
bool folderHas(const std::string& name) {
    for (const auto& entry : fs::directory_iterator(gameFolder))
        if (upper(entry.path().filename().string()) == upper(name)) return true;
    return false;
}

void addMissingSeedFiles() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(seedFolder, error)) {
        std::string name = entry.path().filename().string();
        if (!folderHas(name)) fs::copy_file(entry.path(), fs::path(gameFolder) / name, error);
    }
}
} // namespace

void webhost::openGameFolder() {
    mountStorage(gameFolder);
    addMissingSeedFiles();
    FileProblem problem = syncStorage(false);
    if (problem.any()) failProgram(problem.message);
    fs::current_path(gameFolder);
}

FileProblem host::filesWritten() {
    webhost::breakPacing();
    return syncStorage(false);
}

FileProblem host::folderListing() {
    webhost::breakPacing();
    return syncStorage(true);
}
