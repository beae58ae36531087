// The order in which a write reaches the disk: the new file's bytes are flushed, the file is put
// in place by a rename, and then the folder that holds the rename is flushed. The test program
// itself defines fsync() and rename(), which the write path then calls: they log each call and
// pass it on to the system's own.
#include "support.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct DiskCall {
    std::string what; // "flush file", "flush folder" or "rename"
    std::string path, to;
    bool operator==(const DiskCall&) const = default;
};
bool logging = false;
std::vector<DiskCall> diskCalls;

std::string pathOf(int fd) {
    char path[4096];
    ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return length > 0 ? std::string(path, size_t(length)) : "?";
}

std::ostream& operator<<(std::ostream& out, const DiskCall& call) {
    return out << call.what << " " << call.path << (call.to.empty() ? "" : " -> " + call.to);
}
} // namespace

extern "C" int fsync(int fd) {
    static auto systemFsync = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    struct stat info {};
    if (logging && fstat(fd, &info) == 0)
        diskCalls.push_back(
            {S_ISDIR(info.st_mode) ? "flush folder" : "flush file", pathOf(fd), ""});
    return systemFsync(fd);
}

extern "C" int rename(const char* from, const char* to) {
    static auto systemRename =
        reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    if (logging) {
        std::error_code error;
        auto full = [&](const char* path) {
            return std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
        };
        diskCalls.push_back({"rename", full(from).string(), full(to).string()});
    }
    return systemRename(from, to);
}

namespace {
using WriteOrder = PlatformTest;

TEST_F(WriteOrder, TheFileIsFlushedThenRenamedThenItsFolderFlushed) {
    std::filesystem::path here = std::filesystem::canonical(folder.path());
    std::filesystem::create_directory(here / "kentat");
    folder.write("kentat/metsa.vrx", "old");
    std::filesystem::create_symlink("kentat/metsa.vrx", here / "linkki.vrx");
    struct Case {
        std::string name;                  // as the program writes it
        std::filesystem::path lands, into; // where the new file goes, and its folder
    } cases[] = {
        {"vorpelix.scr", here / "vorpelix.scr", here},
        {"linkki.vrx", here / "kentat" / "metsa.vrx", here / "kentat"}, // where the link points
    };
    for (const Case& c : cases) {
        diskCalls.clear();
        logging = true;
        openForWriting(c.name);
        writeText("new");
        closeAllFiles();
        logging = false;
        ASSERT_EQ(diskCalls.size(), 3u) << testing::PrintToString(diskCalls);
        const std::string temporary = diskCalls[0].path;
        EXPECT_EQ(std::filesystem::path(temporary).parent_path(), c.into);
        EXPECT_NE(temporary.find(".vorpelix-new"), std::string::npos) << temporary;
        EXPECT_EQ(diskCalls, (std::vector<DiskCall>{{"flush file", temporary, ""},
                                                    {"rename", temporary, c.lands.string()},
                                                    {"flush folder", c.into.string(), ""}}));
        EXPECT_EQ(folder.read(std::filesystem::relative(c.lands, here)), "new");
    }
}
} // namespace
