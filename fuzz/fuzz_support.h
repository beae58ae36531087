// What the fuzz targets share: one working folder per process, emptied for every input, and a
// check that ends the run as a finding.
#pragma once

#include "game.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {
// The process's working folder, made on first use and removed at exit. It lies inside a folder
// of its own, so that a file written outside it can be seen there.
const std::filesystem::path& workFolder();
// The working folder is the current directory while one of these lives; libFuzzer, which writes
// its corpus and findings between inputs, finds its own current directory again afterwards.
class InWorkFolder {
  public:
    InWorkFolder();
    ~InWorkFolder();
    InWorkFolder(const InWorkFolder&) = delete;
    InWorkFolder& operator=(const InWorkFolder&) = delete;

  private:
    std::filesystem::path previous;
};
// Empties the working folder and its surrounding folder, keeping `keep` in the surrounding one.
void freshFolder(const std::string& keep = "");
std::string text(const std::uint8_t* data, std::size_t size);
// A fresh folder and platform with the input written to the file `name`; returns the input.
std::string freshInput(const std::uint8_t* data, std::size_t size, const std::string& name);
void writeFile(const std::string& name, const std::string& bytes);
std::string readFile(const std::string& name);
// Names of the files in a folder, sorted.
std::string listing(const std::filesystem::path& folder);
// Command-line arguments as a shell splits the text at blanks.
std::vector<std::string> splitAtBlanks(const std::string& text);
// A level file of rows of `fill`, the last row `lastRowLength` long.
std::string levelBytes(char fill, const std::string& title, int lastRowLength = fieldSize);

// A game record with its tile bank built, for the drawing operations.
const Game& gameWithTiles();

// A broken promise: prints what and aborts, which libFuzzer reports as a crash.
void require(bool holds, const std::string& what);
} // namespace fuzz
