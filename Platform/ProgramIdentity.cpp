#include "Platform/ProgramIdentity.h"

#include <cstdlib>

namespace platform {

ProgramIdentity ProgramIdentity::fromEnvironment()
{
    ProgramIdentity identity;
    if (const char* id = std::getenv("CALVORA_BUNDLE_IDENTIFIER"); id && *id)
        identity.bundleIdentifier = id;
    return identity;
}

ProgramIdentity& ProgramIdentity::shared()
{
    static ProgramIdentity identity = fromEnvironment();
    return identity;
}

} // namespace platform
