// Reading and replacing whole small files safely: a read takes only a
// regular file no larger than a limit (never blocks on a FIFO or device),
// and a write replaces the file atomically (temporary file with its final
// permissions beside it, then rename). Any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class FinalSymlink { Follow, Refuse };

// Why a file could not be read.
struct FileReadError {
    enum class Kind {
        Missing,    // no such file (or a folder on the way is missing)
        NotRegular, // a folder, FIFO, socket or device
        TooLarge,   // larger than the caller's limit
        Refused,    // a final symbolic link, where refused
        Unreadable, // any other failure; `code` has the errno value
    };
    Kind kind = Kind::Unreadable;
    int code = 0;
    // "No such file or directory", "Is a directory", "Not a regular file",
    // "File too large", "Is a symbolic link" or the system's text for `code`.
    std::string description() const;
};

// The whole file, when it is a regular file of at most `maxBytes` bytes;
// otherwise nothing, with the reason in `error` when given. Never blocks on
// a FIFO or device: the file is opened without waiting and checked before
// anything is read. The one reader for whole files.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                           FinalSymlink symlink = FinalSymlink::Follow,
                                           FileReadError* error = nullptr);

// Replaces the file with `contents`; answers nothing on success or the
// failure's description. The folder must exist.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                                               unsigned mode = 0644);

} // namespace platform
