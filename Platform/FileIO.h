// Atomic whole-file writes (whole-file reads: FileAccess.h). A write goes to a temporary
// file in the target's directory that already has its final permissions,
// is flushed to disk and then renamed over the target, so a reader sees the
// old file or the new one, never a part of either. And the folders such
// files live in, made for the user alone. Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <sys/types.h>
#include <vector>

namespace platform {

// Answers 0 or the errno value of the step that failed; on failure the
// target is untouched and no temporary file is left behind.
int writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        mode_t mode = 0600);

// Makes the folder and every missing parent with `mode` (folders that exist
// keep theirs); true when `path` is a folder at the end, also when another
// process made it meanwhile.
bool makeDirectories(const std::filesystem::path& path, mode_t mode = 0700);

} // namespace platform
