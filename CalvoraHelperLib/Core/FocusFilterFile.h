// The helper's reading of the Focus-filter file "focus-filter.json", which
// the Focus filter extension writes: where it is (demo folder, app-group
// container, or the legacy folder under the real home directory) and the
// three keys the helper takes from it. Stateless; any thread.
#pragma once

#include "Platform/Environment.h"
#include "Platform/ProgramIdentity.h"
#include "Platform/UserDirectories.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvora::FocusFilterFile {

inline constexpr const char* kFileName = "focus-filter.json";
// Larger files are not read (treated as unreadable).
inline constexpr std::size_t kMaxFileSize = 8 << 20;

struct Choice {
    std::vector<std::string> activeAccounts;
    // Each entry: the account id, a vertical bar and the calendar id.
    std::vector<std::string> activeCalendars;
    bool preventAccess = false;
    bool operator==(const Choice&) const = default;
};

// Nothing unless the text is JSON whose top level is an object. Each key is
// taken only with its kind (an array of texts only when every element is
// a text); a key missing or of another kind gives an empty list or false.
std::optional<Choice> parse(std::string_view text);

// Where the program reads it, decided afresh on every call.
struct Sources {
    const platform::Environment& environment;
    const platform::UserDirectories& directories;
    const platform::ProgramIdentity& identity;
};

// KELVO_TRESK_DEMO exactly "1".
bool isDemoMode(const platform::Environment& environment);
// The file in CALVORA_USER_DATA_DIR when set and not empty, else
// <home>/Library/Application Support/Calvora-demo/focus-filter.json.
std::optional<std::filesystem::path> demoLocation(const Sources& sources);
// <home>/Library/Application Support/Calvora/focus-filter.json.
std::optional<std::filesystem::path> legacyLocation(const Sources& sources);
// Demo mode: the demo location only. Otherwise the app-group container's
// file, else the legacy location.
std::optional<std::filesystem::path> location(const Sources& sources);

// The file's choice, or nothing when there is no location, the file is
// missing, unreadable, not a regular file, larger than kMaxFileSize, a
// symbolic link, not JSON, or not an object.
std::optional<Choice> read(const Sources& sources);

} // namespace calvora::FocusFilterFile
