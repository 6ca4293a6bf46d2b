// The names under which the platform keeps Calvora's things: the "CALVORA_"
// environment variables, the keychain in "calvora/keychain" of the user's
// data folder and the "calvora-notifications" folder. Every program of the
// product (the helper, both extensions, the window library) sets them with
// platform::ProgramNames::set before anything else. Any thread.
#pragma once

#include "Platform/ProgramNames.h"

namespace calvora {

inline platform::ProgramNames productNames()
{
    return {.environmentPrefix = "CALVORA_",
            .keychainFolder = "calvora/keychain",
            .notificationFolder = "calvora-notifications"};
}

} // namespace calvora
