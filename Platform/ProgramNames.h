// The names a program gives the platform for the things the platform keeps
// on its behalf: the prefix of the environment variables honoured for it and
// the folders it gets in the user's data and runtime folders. Each program
// sets them once at start-up, before other threads start and before any
// shared platform service is used; reading them is safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct ProgramNames {
    // Put before the variable names the platform reads: with "APP_",
    // "APP_KEYCHAIN_DIR" moves the keychain.
    std::string environmentPrefix;
    // The keychain's folder inside the user's data folder ("app/keychain").
    std::string keychainFolder;
    // The distributed-notification folder inside the user's runtime folder
    // ("app-notifications"); without a runtime folder, "/tmp/<name>-<uid>".
    std::string notificationFolder;

    // The prefixed name of one of the program's variables.
    std::string variable(std::string_view name) const { return environmentPrefix + std::string(name); }

    // The names the program set. A program that reaches a shared platform
    // service before naming itself is stopped with a message saying so.
    static const ProgramNames& current();
    static void set(ProgramNames names);
};

} // namespace platform
