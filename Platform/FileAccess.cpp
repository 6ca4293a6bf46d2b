#include "Platform/FileAccess.h"

#include "Platform/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                           FinalSymlink symlink)
{
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (symlink == FinalSymlink::Refuse)
        flags |= O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> contents;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
        && static_cast<std::uintmax_t>(status.st_size) <= maxBytes) {
        std::string bytes;
        bytes.reserve(static_cast<size_t>(status.st_size));
        char chunk[16384];
        for (;;) {
            ssize_t count = ::read(fd, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                bytes.clear();
                break;
            }
            if (count == 0) {
                contents = std::move(bytes);
                break;
            }
            if (bytes.size() + static_cast<size_t>(count) > maxBytes)
                break; // grew past the limit while being read
            bytes.append(chunk, static_cast<size_t>(count));
        }
    }
    ::close(fd);
    return contents;
}

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                                               unsigned mode)
{
    std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return std::string(std::strerror(errno));
    std::optional<std::string> failure;
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, contents) || ::fsync(fd) != 0)
        failure = std::strerror(errno);
    if (::close(fd) != 0 && !failure)
        failure = std::strerror(errno);
    if (!failure && ::rename(temporary.c_str(), path.c_str()) != 0)
        failure = std::strerror(errno);
    if (failure)
        ::unlink(temporary.c_str());
    return failure;
}

} // namespace platform
