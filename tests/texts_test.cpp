// The build's check of the text catalogues: textgen, run on small catalogues, refuses what would
// show wrongly on the screen or leave a text out, and names the text.
#include "support.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
using Catalogues = PlatformTest;
const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

std::string entry(const std::string& name, const std::string& id, const std::string& translation,
                  const std::string& comments = "") {
    return comments + "msgctxt \"" + name + "\"\nmsgid \"" + id + "\"\nmsgstr \"" + translation +
           "\"\n\n";
}

struct Generated {
    int status;
    std::string errors, table;
};

Generated generate(const TemporaryFolder& folder, const std::string& fi, const std::string& en) {
    folder.write("fi.po", header + fi);
    folder.write("en.po", header + en);
    std::string command = std::string(VORPELIX_TEXTGEN) + " . fi.po en.po 2>&1";
    Generated out{};
    FILE* pipe = popen(command.c_str(), "r");
    for (int c; (c = std::fgetc(pipe)) != EOF;) out.errors += char(c);
    out.status = pclose(pipe);
    if (folder.exists("textTable.cpp")) out.table = folder.read("textTable.cpp");
    return out;
}

const std::string prompt = entry("prompt", "Anna nimesi!", "Anna nimesi!", "#. columns: 12\n");
const std::string saved = entry("saved", "tallennettu %s.", "tallennettu %s.",
                                "#. columns: 20, each %s: 7\n#, c-format\n");

TEST_F(Catalogues, TheCheckAcceptsTextsThatFitAndWritesThemInCodePage437) {
    Generated g =
        generate(folder, prompt + saved,
                 entry("prompt", "Anna nimesi!", "Your name:") +
                     entry("saved", "tallennettu %s.", "saved as %s now", "#, c-format\n"));
    EXPECT_EQ(g.status, 0) << g.errors;
    EXPECT_NE(g.table.find("\"tallennettu %s.\""), std::string::npos);
    EXPECT_NE(g.table.find("\"saved as %s now\""), std::string::npos); // 20 columns, %s as 7
    EXPECT_TRUE(folder.exists("textNames.h"));
    EXPECT_TRUE(folder.exists("vorpelix.pot"));
    std::string umlaut = entry("word", "kentt\u00e4", "kentt\u00e4");
    g = generate(folder, umlaut, umlaut);
    EXPECT_NE(g.table.find("\"kentt\\204\""), std::string::npos) << g.table;
}

TEST_F(Catalogues, TheCheckFailsTheBuildNamingTheText) {
    const struct {
        std::string label, en, named, why;
    } cases[] = {
        {"too wide", entry("prompt", "Anna nimesi!", "Enter your name") + saved, "text prompt",
         "takes 15 columns where 12 are free"},
        {"too wide with its %s",
         prompt + entry("saved", "tallennettu %s.", "saved, under %s.", "#, c-format\n"),
         "text saved", "takes 21 columns where 20 are free"},
        {"second line too wide", entry("prompt", "Anna nimesi!", "Name\\nis what we want") + saved,
         "text prompt", "\"is what we want\" takes 15 columns"},
        {"outside code page 437", entry("prompt", "Anna nimesi!", "Nimi \u20ac") + saved,
         "text prompt", "code page 437 has no \"\u20ac\""},
        {"a control character", entry("prompt", "Anna nimesi!", "Nimi\\t") + saved, "text prompt",
         "code page 437 has no"},
        {"missing", prompt, "text saved", "is missing"},
        {"untranslated", entry("prompt", "Anna nimesi!", "") + saved, "text prompt",
         "is not translated"},
        {"fuzzy", entry("prompt", "Anna nimesi!", "Name:", "#, fuzzy\n") + saved, "text prompt",
         "is fuzzy"},
        {"of an older text", entry("prompt", "Anna nimi!", "Name:") + saved, "text prompt",
         "translates an older text"},
        {"without its %s", prompt + entry("saved", "tallennettu %s.", "saved.", "#, c-format\n"),
         "text saved", "does not have the %s"},
        {"not a text of the programs", prompt + saved + entry("extra", "x", "y"), "text extra",
         "is no text of the programs"},
    };
    for (const auto& c : cases) {
        Generated g = generate(folder, prompt + saved, c.en);
        EXPECT_NE(g.status, 0) << c.label;
        EXPECT_NE(g.errors.find("en.po"), std::string::npos) << c.label << ": " << g.errors;
        EXPECT_NE(g.errors.find(c.named + ": "), std::string::npos) << c.label << ": " << g.errors;
        EXPECT_NE(g.errors.find(c.why), std::string::npos) << c.label << ": " << g.errors;
    }
    // The programs' own catalogue is held to the same rules.
    Generated g = generate(
        folder, entry("prompt", "Anna nimesi nyt!", "Anna nimesi nyt!", "#. columns: 12\n"),
        entry("prompt", "Anna nimesi nyt!", "Name:"));
    EXPECT_NE(g.errors.find("fi.po:4: text prompt: \"Anna nimesi nyt!\" takes 16 columns"),
              std::string::npos)
        << g.errors;
}
} // namespace
