// Build tool: turns the text catalogues (gettext PO files, UTF-8) into the programs' tables of
// texts in code page 437, the list of the texts' names, the pages' texts (pageTexts.js, UTF-8)
// and the translators' template. The first catalogue is the programs' own language: it names
// every text and says where it stands; a comment "page: ..." makes a text the pages'.
// Usage: textgen OUTPUT_FOLDER fi.po [en.po ...]
// A text that another catalogue lacks or leaves untranslated or fuzzy, a character code page 437
// lacks, or a line wider than its place on the screen fails the build and names the text.
#include "cp437.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
struct Entry {
    std::vector<std::string> comments; // "#." lines, without the mark
    std::vector<std::string> rest;     // the other comment lines, whole
    bool fuzzy = false;
    bool cFormat = false, noCFormat = false;
    std::string context, id, translation;
    int line = 0;
};

struct Catalogue {
    std::string path, language;
    std::string header; // the msgstr of the entry with the empty msgid
    std::vector<Entry> entries;
};

// Where a text stands: at most `columns` characters a line, each %s counted as `fillColumns`.
struct Place {
    std::optional<int> columns;
    int fillColumns = 0;
};

std::vector<std::string> problems;

void complain(const std::string& where, const std::string& what) {
    problems.push_back(where + ": " + what);
}

bool unquote(const std::string& quoted, std::string& out) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        char c = quoted[i];
        if (c == '"') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i + 1 >= quoted.size()) return false;
        switch (quoted[i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return false;
        }
    }
    return true;
}

bool readCatalogue(const std::string& path, Catalogue& catalogue) {
    std::ifstream in(path);
    if (!in) return complain(path, "cannot be read"), false;
    catalogue.path = path;
    catalogue.language = std::filesystem::path(path).stem().string();
    Entry entry;
    std::string* field = nullptr;
    bool any = false;
    auto finish = [&] {
        if (any && entry.id.empty() && entry.context.empty())
            catalogue.header = entry.translation;
        else if (any)
            catalogue.entries.push_back(entry);
        entry = Entry{};
        field = nullptr;
        any = false;
    };
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = path + ":" + std::to_string(number);
        if (line.empty()) {
            finish();
            continue;
        }
        if (!any) entry.line = number;
        any = true;
        if (line.rfind("#~", 0) == 0) {
            complain(where, "an obsolete entry: remove it");
        } else if (line.rfind("#.", 0) == 0) {
            entry.comments.push_back(line.size() > 3 ? line.substr(3) : "");
        } else if (line.rfind("#,", 0) == 0) {
            entry.fuzzy |= line.find("fuzzy") != std::string::npos;
            entry.cFormat |= line.find(" c-format") != std::string::npos;
            entry.noCFormat |= line.find(" no-c-format") != std::string::npos;
        } else if (line[0] == '#') {
            entry.rest.push_back(line);
        } else if (line[0] == '"') {
            if (!field || !unquote(line, *field)) complain(where, "a string out of place");
        } else {
            size_t blank = line.find(' ');
            std::string keyword = line.substr(0, blank);
            field = keyword == "msgctxt"  ? &entry.context
                    : keyword == "msgid"  ? &entry.id
                    : keyword == "msgstr" ? &entry.translation
                                          : nullptr;
            if (!field || blank == std::string::npos || !unquote(line.substr(blank + 1), *field))
                complain(where, "not a line of a PO file: " + line);
        }
    }
    finish();
    return true;
}

Place placeOf(const Entry& entry) {
    static const std::regex columns(R"(^columns: ([0-9]+)(, each %s: ([0-9]+))?)");
    Place place;
    for (const std::string& comment : entry.comments) {
        std::smatch m;
        if (!std::regex_search(comment, m, columns)) continue;
        place.columns = std::stoi(m[1]);
        if (m[3].matched) place.fillColumns = std::stoi(m[3]);
    }
    return place;
}

bool forPages(const Entry& entry) {
    for (const std::string& comment : entry.comments)
        if (comment.rfind("page:", 0) == 0) return true;
    return false;
}

int fillCount(const std::string& text) {
    int count = 0;
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2))
        ++count;
    return count;
}

// UTF-8 to code page 437, refusing what is not UTF-8 or not in the code page.
bool toCodePage(const std::string& utf8, std::string& out, std::string& why) {
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = utf8[i];
        int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) return why = "it is not UTF-8", false;
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            unsigned char next = utf8[i + k];
            if ((next & 0xC0) != 0x80) return why = "it is not UTF-8", false;
            c = (c << 6) | (next & 0x3F);
        }
        std::string character = utf8.substr(i, length);
        i += length;
        if (c == '\n') {
            out += '\n';
            continue;
        }
        int byte = c < 0x20 || c == 0x7F ? -1 : cp437::fromUnicode(c);
        if (byte < 0) return why = "code page 437 has no \"" + character + "\"", false;
        out += char(byte);
    }
    return true;
}

void checkWidth(const std::string& where, const std::string& bytes, const Place& place) {
    if (!place.columns) return;
    std::istringstream lines(bytes);
    std::string line;
    while (std::getline(lines, line)) {
        int width = int(line.size()) + fillCount(line) * (place.fillColumns - 2);
        if (width > *place.columns)
            complain(where, "\"" + cp437::toUtf8(line) + "\" takes " + std::to_string(width) +
                                " columns where " + std::to_string(*place.columns) + " are free");
    }
}

std::string where(const Catalogue& c, const Entry& e) {
    return c.path + ":" + std::to_string(e.line) + ": text " + e.context;
}

// Every catalogue's texts in the order of the first, in code page 437.
std::vector<std::vector<std::string>> tables(const std::vector<Catalogue>& catalogues) {
    const Catalogue& own = catalogues.front();
    static const std::regex name("[a-z][A-Za-z0-9]*");
    std::map<std::string, const Entry*> named;
    for (const Entry& e : own.entries) {
        if (!std::regex_match(e.context, name))
            complain(where(own, e), "needs a msgctxt that names it in camelCase");
        else if (!named.emplace(e.context, &e).second)
            complain(where(own, e), "is named twice");
        if (fillCount(e.id) > 0 && !e.cFormat && !e.noCFormat)
            complain(where(own, e), "has %s but no \"#, c-format\" flag");
    }
    std::vector<std::vector<std::string>> out;
    for (const Catalogue& c : catalogues) {
        std::map<std::string, const Entry*> translated;
        for (const Entry& e : c.entries) {
            if (!named.count(e.context))
                complain(where(c, e), "is no text of the programs");
            else
                translated[e.context] = &e;
        }
        std::vector<std::string> table;
        for (const Entry& mine : own.entries) {
            auto found = translated.find(mine.context);
            std::string bytes, why;
            if (found == translated.end()) {
                complain(c.path + ": text " + mine.context, "is missing");
            } else {
                const Entry& e = *found->second;
                if (e.id != mine.id)
                    complain(where(c, e), "translates an older text (msgid differs from " +
                                              own.path + "): update it with msgmerge");
                else if (e.fuzzy)
                    complain(where(c, e), "is fuzzy");
                else if (e.translation.empty())
                    complain(where(c, e), "is not translated");
                else if (fillCount(e.translation) != fillCount(mine.id))
                    complain(where(c, e), "does not have the %s of the original");
                else if (forPages(mine))
                    bytes = e.translation; // the pages' own, in UTF-8
                else if (!toCodePage(e.translation, bytes, why))
                    complain(where(c, e), why);
                else
                    checkWidth(where(c, e), bytes, placeOf(mine));
            }
            table.push_back(bytes);
        }
        out.push_back(table);
    }
    return out;
}

std::string quoted(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char b : bytes) {
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\' && b != '?') {
            out += char(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\%03o", b); // octal: never runs into the next digit
            out += hex;
        }
    }
    return out + "\"";
}

std::string poQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

void writeNames(std::ostream& out, const std::vector<Catalogue>& catalogues) {
    out << "// Generated by textgen from the text catalogues (po/): the names of the texts.\n"
           "#pragma once\n\n#include <string_view>\n\nenum class Text : int {\n";
    int count = 0;
    for (const Entry& e : catalogues.front().entries)
        if (!forPages(e)) out << "    " << e.context << ",\n", ++count;
    out << "};\nconstexpr int textCount = " << count
        << ";\nconstexpr int languageCount = " << catalogues.size()
        << ";\n// The languages' codes, the programs' own first.\nextern const std::string_view "
           "languageCodes[languageCount];\n// Every language's texts in code page 437.\nextern "
           "const std::string_view textTable[languageCount][textCount];\n";
}

void writeTables(std::ostream& out, const std::vector<Catalogue>& catalogues,
                 const std::vector<std::vector<std::string>>& texts) {
    out << "// Generated by textgen from the text catalogues (po/).\n#include \"textNames.h\"\n\n"
           "const std::string_view languageCodes[languageCount] = {";
    for (const Catalogue& c : catalogues) out << quoted(c.language) << ", ";
    out << "};\n\nconst std::string_view textTable[languageCount][textCount] = {\n";
    for (size_t l = 0; l < texts.size(); ++l) {
        out << "    { // " << catalogues[l].language << "\n";
        for (size_t t = 0; t < texts[l].size(); ++t)
            if (!forPages(catalogues.front().entries[t]))
                out << "        " << quoted(texts[l][t]) << ",\n";
        out << "    },\n";
    }
    out << "};\n";
}

std::string jsQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (c == '<')
            out += "\\x3c"; // never a closing script tag
        else
            out += c;
    }
    return out + "\"";
}

// The pages' texts: every language's, by name.
void writePageTexts(std::ostream& out, const std::vector<Catalogue>& catalogues,
                    const std::vector<std::vector<std::string>>& texts) {
    out << "// Generated by textgen from the text catalogues (po/): the pages' texts, the first\n"
           "// language the pages' own.\n\"use strict\";\nconst pageTexts = {\n";
    for (size_t l = 0; l < texts.size(); ++l) {
        out << "  " << jsQuoted(catalogues[l].language) << ": {\n";
        for (size_t t = 0; t < texts[l].size(); ++t)
            if (forPages(catalogues.front().entries[t]))
                out << "    " << catalogues.front().entries[t].context << ": "
                    << jsQuoted(texts[l][t]) << ",\n";
        out << "  },\n";
    }
    out << "};\n";
}

// The template: the own catalogue's entries with their comments and no translations.
void writeTemplate(std::ostream& out, const Catalogue& own) {
    std::string header = std::regex_replace(own.header, std::regex("Language: [^\n]*\n"), "");
    header =
        std::regex_replace(header, std::regex("(Language-Team|Last-Translator): [^\n]*"), "$1: ");
    out << "# The texts of vorpelix and vorpedit, to translate: see \"Languages\" in README.md.\n"
           "msgid \"\"\nmsgstr \"\"\n";
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) out << poQuoted(line + "\n") << "\n";
    for (const Entry& e : own.entries) {
        out << "\n";
        for (const std::string& comment : e.comments) out << "#. " << comment << "\n";
        if (e.cFormat) out << "#, c-format\n";
        if (e.noCFormat) out << "#, no-c-format\n";
        out << "msgctxt " << poQuoted(e.context) << "\nmsgid " << poQuoted(e.id)
            << "\nmsgstr \"\"\n";
    }
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
    // Unchanged output keeps its time, so that what is built from it is not built again.
    std::ifstream old(path, std::ios::binary);
    std::stringstream before;
    before << old.rdbuf();
    if (old && before.str() == text) return true;
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out.flush());
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: textgen OUTPUT_FOLDER fi.po [en.po ...]\n";
        return 2;
    }
    std::vector<Catalogue> catalogues(argc - 2);
    for (int i = 2; i < argc; ++i) readCatalogue(argv[i], catalogues[i - 2]);
    std::vector<std::vector<std::string>> texts = tables(catalogues);
    for (const std::string& problem : problems) std::cerr << "textgen: " << problem << "\n";
    if (!problems.empty()) return 1;
    std::filesystem::path folder = argv[1];
    std::ostringstream names, table, pages, pot;
    writeNames(names, catalogues);
    writeTables(table, catalogues, texts);
    writePageTexts(pages, catalogues, texts);
    writeTemplate(pot, catalogues.front());
    bool written = writeFile(folder / "textNames.h", names.str()) &&
                   writeFile(folder / "textTable.cpp", table.str()) &&
                   writeFile(folder / "pageTexts.js", pages.str()) &&
                   writeFile(folder / "vorpelix.pot", pot.str());
    if (!written) std::cerr << "textgen: cannot write into " << folder << "\n";
    return written ? 0 : 1;
}
