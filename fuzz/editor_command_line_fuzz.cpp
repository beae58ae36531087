// The editor's command line: any text as its arguments, naming the level to open at the start.
#include "fuzz_support.h"
#include "headless.h"
#include "vorpedit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    fuzz::InWorkFolder here;
    fuzz::freshFolder("x.vrx");
    fuzz::writeFile("level.vrx", fuzz::levelBytes('#', "inside"));
    fuzz::writeFile("bad.vrx", fuzz::levelBytes('.', "bad", 23));
    fuzz::writeFile("../x.vrx", fuzz::levelBytes('%', "outside"));
    HeadlessOptions options;
    options.arguments = fuzz::splitAtBlanks(fuzz::text(data, size));
    headlessReset(options);
    // Any key (for a message about the file, or ignored by the editing keys), then the menu's
    // "5": the editor ends, whatever it made of its command line.
    headlessKey("x", 0);
    headlessKey(keyEscape, 1);
    headlessKey("5", 2);
    try {
        runEditor();
    } catch (const ProgramExit& end) { require(false, "the editor ends normally: " + end.message); }
    require(headlessScriptedKeysLeft() == 0 && headlessBufferedKeys() == 0, "every key is read");
    require(fuzz::listing(".") == "bad.vrx\nlevel.vrx\n", "the start writes nothing");
    require(fuzz::listing("..") == "work\nx.vrx\n", "the start writes nothing outside");
    return 0;
}
