// The game folder in the browser's storage (IndexedDB, in the layout of Emscripten's IDBFS: one
// entry per file under its full path). Pages of the game and the editor open at once share it,
// so the storage is the folder itself and a page's memory only a view of it: a file is loaded
// from the storage each time it is read, the folder again before it is listed, and only the file
// just written is saved. A level saved on the editor's page is thus in the game at once, and no
// page puts back an old copy of another page's files.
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

enum class Storage { loadFolder = 0, loadFile = 1, saveFile = 2, seedFile = 3 };

// Runs one operation on the storage: loads every file into the page's memory (removing those the
// storage no longer has), loads the file `path` (or removes it from memory when the storage has
// none), saves it, or saves it only when the storage has no such file yet and else loads the
// stored one. Returns why it failed, or 0. Where the browser gives the page no storage (cookies
// blocked for the site), the folder lives in the page's memory alone, and the page says that
// nothing is kept (page.js).
EM_ASYNC_JS(char*, storageCall, (int operation, const char* folderName, const char* fileName), {
    if (Module.host.storageBlocked) return 0;
    const folder = UTF8ToString(folderName), path = UTF8ToString(fileName);
    const error = await new Promise(function(done) {
        const fail = function(e) {
            done(String((e && e.message) || e || "unknown error"));
        };
        if (operation == 0)
            return IDBFS.syncfs(
                {mountpoint : folder}, true, function(e) { e ? fail(e) : done(""); });
        IDBFS.getDB(
            folder, function(e, db) {
                if (e) return fail(e);
                let stored = null, keepLocal = true, why = null;
                const transaction = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
                const files = transaction.objectStore(IDBFS.DB_STORE_NAME);
                transaction.onabort = function() {
                    fail(why || transaction.error);
                };
                transaction.oncomplete = function() {
                    try {
                        if (stored)
                            IDBFS.storeLocalEntry(
                                path, stored, function(e) {
                                    if (e) throw e;
                                });
                        else if (!keepLocal && FS.analyzePath(path).exists)
                            FS.unlink(path);
                        done("");
                    } catch (e) { fail(e); }
                };
                const save = function() {
                    IDBFS.loadLocalEntry(
                        path, function(e, entry) {
                            why = e;
                            e ? transaction.abort() : files.put(entry, path);
                        });
                };
                if (operation == 2) return save();
                files.get(path).onsuccess = function(event) {
                    const entry = event.target.result;
                    if (operation == 3 && !entry) return save();
                    stored = entry && entry.contents ? entry : null;
                    keepLocal = false;
                };
            });
    });
    if (!error) return 0;
    const size = lengthBytesUTF8(error) + 1, out = _malloc(size);
    stringToUTF8(error, out, size);
    return out;
});

FileProblem useStorage(Storage operation, const std::string& path = "") {
    webhost::breakPacing();
    std::string full = path.empty() ? "" : fs::absolute(path).lexically_normal().string();
    char* error = storageCall(int(operation), gameFolder, full.c_str());
    if (!error) return {};
    std::string why = error;
    std::free(error);
    bool saving = operation == Storage::saveFile || operation == Storage::seedFile;
    std::string what = path.empty() ? say(Text::storageGameFolder)
                                    : "'" + fs::path(path).filename().string() + "'";
    return {say(saving ? Text::storageCannotSave : Text::storageCannotLoad, {what, why}), why};
}

// A lock of the Web Locks API, which every page of the site sees; the request's promise is kept
// open until unlockFile. -1 where the browser has none (an address that is not secure); -2 when
// another page holds it and `wait` is 0.
EM_ASYNC_JS(int, takeWebLock, (const char* name, int wait), {
    if (!navigator.locks) return -1;
    const locks = Module.heldLocks || (Module.heldLocks = {next : 0});
    const handle = locks.next++;
    return await new Promise(function(granted) {
        navigator.locks.request(
            UTF8ToString(name), {ifAvailable : !wait}, function(lock) {
                if (!lock) return granted(-2);
                granted(handle);
                return new Promise(function(release) { locks[handle] = release; });
            });
    });
});
EM_JS(void, releaseWebLock, (int handle), {
    const release = Module.heldLocks && Module.heldLocks[handle];
    if (release) {
        delete Module.heldLocks[handle];
        release();
    }
});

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

// Mended: seeding saved the page's whole folder, which could undo what another page had saved
// since this one loaded it; now each seeded file is saved alone, and only where the storage has
// none yet.
void addMissingSeedFiles() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(seedFolder, error)) {
        std::string name = entry.path().filename().string();
        fs::path file = fs::path(gameFolder) / name;
        if (!folderHas(name) && fs::copy_file(entry.path(), file, error) &&
            useStorage(Storage::seedFile, file.string()).any())
            return;
    }
}
} // namespace

void webhost::openGameFolder() {
    // A folder of the page's memory, not a mount of IDBFS, which would save the page's whole
    // folder at every fsync; the storage keeps IDBFS's layout, through IDBFS's own functions.
    fs::create_directory(gameFolder);
    fs::current_path(gameFolder);
    // A storage that cannot be used leaves the folder as it is: the program's first use of it says
    // why.
    if (!useStorage(Storage::loadFolder).any()) addMissingSeedFiles();
}

// Mended: every write saved the page's whole folder, old copies of other pages' files with it,
// so a game page's running scores erased a level saved on the editor's page since, and one page's
// table entries went back to another's. Now only the written file goes to the storage, and every
// read loads its file again.
FileProblem host::fileWritten(const std::string& path) {
    return useStorage(Storage::saveFile, path);
}

FileProblem host::fileOpening(const std::string& path) {
    return useStorage(Storage::loadFile, path);
}

FileProblem host::folderListing() {
    return useStorage(Storage::loadFolder);
}

int host::lockFile(const std::string& path, bool wait) {
    webhost::breakPacing();
    return takeWebLock(("vorpelix:" + fs::absolute(path).lexically_normal().string()).c_str(),
                       wait ? 1 : 0);
}

void host::unlockFile(const std::string&, int handle) {
    if (handle >= 0) releaseWebLock(handle);
}
