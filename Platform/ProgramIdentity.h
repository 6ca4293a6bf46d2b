// Who the running program is: its bundle identifier and the keys that the
// platform would read from its bundle. The programs fill it from their
// environment at start-up; tests set it directly. Main thread, or before
// other threads start.
#pragma once

#include <optional>
#include <string>

namespace platform {

class ProgramIdentity {
public:
    static ProgramIdentity& shared();

    // CALVORA_BUNDLE_IDENTIFIER when set and not empty, else none.
    std::optional<std::string> bundleIdentifier;

    static ProgramIdentity fromEnvironment();
};

} // namespace platform
