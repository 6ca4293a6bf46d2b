#include "CalvoraHelperLib/Core/ExtensionProgramEnd.h"

#include "Platform/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace calvora {

int endExtensionProgram(int status, std::string_view out, std::string_view err,
                        const std::function<void(std::string_view)>& logError)
{
    int failure = 0;
    if (!platform::writeAll(STDOUT_FILENO, out))
        failure = errno;
    // Closing is where a file system may report a write it had deferred.
    // Linux releases the descriptor even when close is interrupted; a
    // descriptor that was never open loses nothing when there was nothing
    // to write.
    else if (::close(STDOUT_FILENO) != 0 && errno != EINTR && !(errno == EBADF && out.empty()))
        failure = errno;
    if (failure) {
        logError(std::string("Could not write the answer to standard output: ") + std::strerror(failure));
        status = kOutputNotWritten;
    }
    platform::writeAll(STDERR_FILENO, err);
    return status;
}

} // namespace calvora
