/*
 * Finds the home directory from the user database entry of the real user id, growing the lookup
 * buffer as needed; processHomeDirectory prefers HOME.
 */
#include "Platform/UserDatabase.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::optional<std::string> realUserHomeDirectory()
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no suggestion; 16384 bytes is used then.
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        int status = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        // On ERANGE the buffer doubles and the lookup is retried; at 1 MiB it stops growing and
        // the lookup yields none.
        if (status == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0 || !found || !found->pw_dir || !*found->pw_dir)
            return std::nullopt;
        return std::string(found->pw_dir);
    }
}

std::string processHomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    return realUserHomeDirectory().value_or(std::string());
}

} // namespace platform
