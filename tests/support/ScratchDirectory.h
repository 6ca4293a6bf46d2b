// A fresh directory under the system's temporary folder for one test,
// removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace calvora::testing {

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes a file below the directory, creating its folders.
    std::filesystem::path write(std::string_view relativePath, std::string_view contents) const;
    // The whole file, or "" when it cannot be read.
    static std::string read(const std::filesystem::path& path);

private:
    std::filesystem::path path_;
};

} // namespace calvora::testing
