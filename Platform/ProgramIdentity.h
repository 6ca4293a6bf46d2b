// Who the running program is: its bundle identifier, its bundle, the
// Info-style keys the platform would read from that bundle and the
// entitlements of its code signature. The programs fill it at start-up from
// an identity file beside the executable and the environment; tests build
// one directly. Main thread, or before other threads start; reading a
// finished identity is safe from any thread.
//
// The identity file is "<executable name>.identity.json" in the executable's
// folder (or the file <prefix>IDENTITY_FILE names), a JSON object:
//   {"bundleIdentifier": "...", "bundlePath": "...",
//    "info": {"AppGroupIdentifier": "..."},
//    "entitlements": {"com.apple.security.application-groups": ["..."]}}
// Members of another kind are ignored. The environment then overrides:
//   <prefix>BUNDLE_IDENTIFIER (when not empty), <prefix>BUNDLE_PATH (when
//   not empty), <prefix>APP_GROUPS (comma-separated; the group entitlement,
//   empty for an empty list), <prefix>APP_GROUP_IDENTIFIER (the Info key
//   "AppGroupIdentifier"). The prefix is the program's own (ProgramNames).
#pragma once

#include "Platform/Environment.h"
#include "Platform/ProgramNames.h"
#include "Platform/PropertyValue.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class ProgramIdentity {
public:
    static ProgramIdentity& shared();

    std::optional<std::string> bundleIdentifier;
    // The program's application bundle. On this platform an application is
    // known to the desktop by its desktop entry, so this is that file's path.
    std::optional<std::string> bundlePath;
    PropertyValue::Dictionary info;
    PropertyValue::Dictionary entitlements;

    // The Info key's value, or nothing.
    const PropertyValue* infoValue(std::string_view key) const;
    // The Info key's value when it is a text.
    std::optional<std::string> infoString(std::string_view key) const;
    // The entitlement's value, or nothing.
    const PropertyValue* entitlement(std::string_view key) const;

    // The identity file (when readable) overridden by the environment.
    static ProgramIdentity load(const Environment& environment,
                                const std::optional<std::filesystem::path>& executable,
                                const ProgramNames& names = ProgramNames::current());
    static ProgramIdentity fromEnvironment();

    // Applies the members of an identity file's text; text that is not a
    // JSON object changes nothing.
    void applyFileText(std::string_view text);
};

} // namespace platform
