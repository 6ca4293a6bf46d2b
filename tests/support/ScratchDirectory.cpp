/*
 * mkdtemp replaces the trailing XXXXXX with a unique name and creates the directory, and the
 * constructor throws when it cannot; the destructor deletes the whole tree and ignores errors, so
 * it never throws.
 */
#include "tests/support/ScratchDirectory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace calvora::testing {

ScratchDirectory::ScratchDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "calvora-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchDirectory::write(std::string_view relativePath, std::string_view contents) const
{
    auto file = path_ / relativePath;
    // Missing parent folders are made first; a file that fails to open is not reported.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << contents;
    return file;
}

std::string ScratchDirectory::read(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

} // namespace calvora::testing
