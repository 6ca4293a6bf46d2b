#include "Platform/FileAccess.h"

#include "Platform/FileIO.h"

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
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());
    if (int error = writeFileAtomically(path, bytes, static_cast<mode_t>(mode)))
        return std::string(std::strerror(error));
    return std::nullopt;
}

} // namespace platform
