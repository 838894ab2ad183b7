#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A fresh folder under the system's temporary directory, named after `prefix` and removed
// with the object.
class TempDirectory {
  public:
    explicit TempDirectory(const std::string& prefix = "brawl-test");
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `text` to the relative path, creating folders on the way.
    void write(const std::filesystem::path& relative, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

}  // namespace test_support
