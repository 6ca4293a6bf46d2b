// A fresh directory under the system's temporary folder, removed with
// everything in it when the object goes. For tests that touch files.
#pragma once

#include <filesystem>
#include <string>

namespace calvora::testing {

class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Whole-file helpers; reading a missing file gives "".
    static std::string read(const std::filesystem::path& file);
    static void write(const std::filesystem::path& file, const std::string& bytes);

private:
    std::filesystem::path path_;
};

} // namespace calvora::testing
