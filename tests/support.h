// What the tests share: a fresh temporary folder as the current directory, and a reset platform.
#pragma once

#include "headless.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class TemporaryFolder {
  public:
    // In the system's temporary folder, or below `base` (for example a memory file system).
    explicit TemporaryFolder(const std::filesystem::path& base = {});
    ~TemporaryFolder();
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    const std::filesystem::path& path() const { return folder; }

  private:
    std::filesystem::path folder;
    std::filesystem::path previous;
};

// Each test runs in a folder of its own, on a freshly reset headless platform.
class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override { headlessReset(); }
    TemporaryFolder folder;
};

// A string from byte values, for writing expected file contents out in full.
std::string bytes(std::initializer_list<int> values);
std::string repeated(const std::string& text, int times);
// Headless options with these arguments and this clock at the start.
HeadlessOptions startWith(std::vector<std::string> arguments, double clock = 12 * 3600.0);
// Path of a file in the source tree.
std::string sourcePath(const std::string& relative);
