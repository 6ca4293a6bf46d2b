/*
 * Tests readRegularFile against a scratch folder holding a twelve-byte file, a folder, a symlink
 * to the file and a fifo. For each case it checks either the contents or the kind and description
 * of the error.
 */
#include "Platform/FileAccess.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using calvora::testing::ScratchDirectory;
using platform::FileReadError;
using platform::FinalSymlink;
using platform::readRegularFile;
using Kind = FileReadError::Kind;

class ReadRegularFile : public ::testing::Test {
protected:
    ReadRegularFile()
    {
        file = scratch.write("file", "twelve bytes");
        std::filesystem::create_directory(scratch / "folder");
        std::filesystem::create_symlink(file, scratch / "link");
        ::mkfifo((scratch / "fifo").c_str(), 0600); // no writer: opening it plainly would block
    }
    ScratchDirectory scratch;
    std::filesystem::path file;
};

TEST_F(ReadRegularFile, ReadsOnlyRegularFilesWithinTheLimitAndSaysWhyNot)
{
    struct Case {
        const char* name;
        std::size_t limit;
        FinalSymlink symlink;
        std::optional<std::string> contents;
        Kind kind;
        const char* description;
    };
    // The limit is inclusive: 12 bytes read at 12 and fail at 11. Refuse rejects only a link in
    // the final component. A path through a regular file reports Missing. The fifo is refused as
    // not regular without blocking.
    const Case cases[] = {
        {"file", 12, FinalSymlink::Follow, "twelve bytes", {}, ""},
        {"file", 11, FinalSymlink::Follow, std::nullopt, Kind::TooLarge, "File too large"},
        {"link", 100, FinalSymlink::Follow, "twelve bytes", {}, ""},
        {"link", 100, FinalSymlink::Refuse, std::nullopt, Kind::Refused, "Is a symbolic link"},
        {"missing", 100, FinalSymlink::Follow, std::nullopt, Kind::Missing, "No such file or directory"},
        {"file/below", 100, FinalSymlink::Follow, std::nullopt, Kind::Missing, "No such file or directory"},
        {"folder", 100, FinalSymlink::Follow, std::nullopt, Kind::NotRegular, "Is a directory"},
        {"fifo", 100, FinalSymlink::Follow, std::nullopt, Kind::NotRegular, "Not a regular file"},
    };
    for (const auto& c : cases) {
        FileReadError error;
        EXPECT_EQ(readRegularFile(scratch / c.name, c.limit, c.symlink, &error), c.contents) << c.name;
        // The error is checked only when the read fails.
        if (!c.contents) {
            EXPECT_EQ(error.kind, c.kind) << c.name;
            EXPECT_EQ(error.description(), c.description) << c.name;
        }
    }
}

} // namespace
