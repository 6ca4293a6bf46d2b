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

// The file's bytes, or nothing when it is missing, not a regular file,
// larger than `maxBytes`, unreadable, or a symbolic link that is refused.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                           FinalSymlink symlink = FinalSymlink::Follow);

// Replaces the file with `contents`; answers nothing on success or the
// failure's description. The folder must exist.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                                               unsigned mode = 0644);

} // namespace platform
