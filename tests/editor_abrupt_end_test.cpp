// The editor cut short by its window closing: a level with unsaved changes is written beside its
// file under a name the game never plays, standard error names it, and the next start says it
// is there. The screen stays as it was.
#include "file_bytes.h"
#include "support.h"
#include "vorpedit.h"

#include <map>

namespace {
using EditorAbruptEnd = PlatformTest;

// Reads the whole folder into a map from file name to bytes. Comparing two such maps catches a
// missing file, an extra one and a changed byte at once, and the sorted keys make the order of the
// directory listing irrelevant.
std::map<std::string, std::string> folderFiles(const TemporaryFolder& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        files[entry.path().filename().string()] = folder.read(entry.path().filename().string());
    return files;
}

TEST_F(EditorAbruptEnd, AnUnsavedLevelIsKeptBesideItsFileWhenTheWindowCloses) {
    const std::string old = levelFileBytes(levelRows(), "Vanha");
    const std::string painted = levelFileBytes(levelRows({{0, 0, '#'}}), "Vanha");
    const std::string newPainted = levelFileBytes(levelRows({{0, 0, '#'}}), "");
    // Not a level at all, so the byte comparison shows that a file kept by an earlier run is
    // neither overwritten nor rewritten.
    const std::string earlier = "the unsaved level of an earlier run";
    const std::string told = "vorpedit: vanha.vrx.unsaved holds the unsaved level of an earlier "
                             "run; rename it to end in .vrx to open it";
    // "50" paints the cell and then puts the empty cell back, after which there is nothing to
    // keep. The key literals are split after \x1b because a digit right behind it would be read as
    // part of the hex escape.
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string keys; // "5" paints a block wall under the cursor, "0" an empty cell
        std::map<std::string, std::string> before, after;
        // In the order they are given: the notice from the start comes before the one from the
        // close.
        std::vector<std::string> warnings;
    } cases[] = {
        {"a painted cell",
         {"vanha"},
         "5",
         {{"vanha.vrx", old}},
         {{"vanha.vrx", old}, {"vanha.vrx.unsaved", painted}},
         {"the unsaved level is kept in vanha.vrx.unsaved"}},
        {"a new level",
         {},
         "5",
         {},
         {{"nimeton.vrx.unsaved", newPainted}},
         {"the unsaved level is kept in nimeton.vrx.unsaved"}},
        {"nothing changed", {"vanha"}, "", {{"vanha.vrx", old}}, {{"vanha.vrx", old}}, {}},
        {"a cell painted and painted back",
         {"vanha"},
         "50",
         {{"vanha.vrx", old}},
         {{"vanha.vrx", old}},
         {}},
        {"\"5\" in the menu, which ends without asking",
         {"vanha"},
         "5\x1b"
         "5",
         {{"vanha.vrx", old}},
         {{"vanha.vrx", old}},
         {}},
        {"saved",
         {"vanha"},
         "5\x1b"
         "1vanha\rVanha\r ",
         {{"vanha.vrx", old}},
         {{"vanha.vrx", painted}},
         {}},
        {"an earlier kept level",
         {"vanha"},
         "5",
         {{"vanha.vrx", old}, {"vanha.vrx.unsaved", earlier}},
         {{"vanha.vrx", old}, {"vanha.vrx.unsaved", earlier}, {"vanha-2.vrx.unsaved", painted}},
         {told, "the unsaved level is kept in vanha-2.vrx.unsaved"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder here;
        for (const auto& [name, bytes] : c.before) here.write(name, bytes);
        headlessReset(startWith(c.arguments));
        for (char key : c.keys) headlessKey(std::string(1, key));
        HeadlessFrame atClose; // stays empty when the editor ends by itself
        // Called once the script has no key left to give. The frame is taken before the window
        // closes, so it is the last one the user had in view.
        headlessOnKeyboardIdle([&](bool) {
            atClose = headlessShownFrame();
            headlessCloseWindow();
        });
        // An editor cut short by its window still ends with exit status 0.
        EXPECT_EQ(runProgram(runEditor), 0);
        EXPECT_EQ(headlessScriptedKeysLeft(), 0);
        EXPECT_EQ(folderFiles(here), c.after);
        EXPECT_EQ(headlessWarnings(), c.warnings);
        // A run that ends through the menu does not reach the idle callback, so it has no frame to
        // compare.
        if (!atClose.empty()) {
            EXPECT_TRUE(headlessShownFrame() == atClose) << "the screen changed at the close";
        }
    }
}

} // namespace
