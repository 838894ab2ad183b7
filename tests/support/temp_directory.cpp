/*
 * Makes a uniquely named folder for a test, fills it on request, and removes it with its contents
 * on destruction.
 */
#include "support/temp_directory.hpp"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace test_support {

TempDirectory::TempDirectory(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    // The error_code overload is used so that a failed removal does not throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempDirectory::write(const std::filesystem::path& relative, const std::string& text) const {
    // `relative` must not be absolute, since joining an absolute path would discard path_
    // altogether.
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace test_support
