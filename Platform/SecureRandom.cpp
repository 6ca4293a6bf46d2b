/*
 * Fills the buffer from getrandom in a loop, since a call may return fewer bytes than asked or be
 * interrupted by a signal.
 */
#include "Platform/SecureRandom.h"

#include <cerrno>
#include <sys/random.h>

namespace platform {

bool fillRandomBytes(std::uint8_t* out, std::size_t size)
{
    while (size > 0) {
        ssize_t count = ::getrandom(out, size, 0);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace platform
