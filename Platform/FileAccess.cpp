/*
 * Reads whole regular files under a size limit, sorting each failure into a FileReadError kind,
 * and adapts FileIO's byte-span atomic writer to string contents with a text error. A read opens
 * without waiting, checks the open descriptor's type and size with fstat, and only then reads in
 * chunks, checking the limit again as it goes.
 */
#include "Platform/FileAccess.h"

#include "Platform/FileIO.h"

#include "Platform/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string FileReadError::description() const
{
    switch (kind) {
    case Kind::Missing:
        return std::strerror(ENOENT);
    case Kind::NotRegular:
        // A folder keeps EISDIR, so it reads "Is a directory", while a FIFO, socket or device
        // reads "Not a regular file".
        return code == EISDIR ? std::strerror(EISDIR) : "Not a regular file";
    case Kind::TooLarge:
        return std::strerror(EFBIG);
    case Kind::Refused:
        return "Is a symbolic link";
    case Kind::Unreadable:
        break;
    }
    return std::strerror(code);
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                           FinalSymlink symlink, FileReadError* error)
{
    FileReadError ignored;
    // Without a caller's error slot the failure goes to a local, so fail can always assign it.
    FileReadError& failure = error ? *error : ignored;
    auto fail = [&failure](FileReadError::Kind kind, int code) -> std::optional<std::string> {
        failure = {kind, code};
        return std::nullopt;
    };
    // O_NONBLOCK keeps open from waiting for a FIFO's writer, and fstat then turns such a file
    // away; O_NOCTTY keeps a terminal from becoming the controlling terminal.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (symlink == FinalSymlink::Refuse)
        flags |= O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        int code = errno;
        // ENOTDIR means a folder on the way is not a folder, which counts as missing too.
        if (code == ENOENT || code == ENOTDIR)
            return fail(FileReadError::Kind::Missing, code);
        // With O_NOFOLLOW a final symbolic link fails with ELOOP; under Follow, ELOOP is a real
        // link loop and stays Unreadable.
        if (code == ELOOP && symlink == FinalSymlink::Refuse)
            return fail(FileReadError::Kind::Refused, code);
        if (code == ENXIO) // a FIFO without a writer, a socket
            return fail(FileReadError::Kind::NotRegular, code);
        return fail(FileReadError::Kind::Unreadable, code);
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return fail(FileReadError::Kind::Unreadable, errno);
    // Checking the opened descriptor tests the very file that will be read, not the path a second
    // time.
    if (!S_ISREG(status.st_mode))
        return fail(FileReadError::Kind::NotRegular, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    // With maxBytes 1000, a file of 1001 bytes fails here as TooLarge before anything is read.
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes)
        return fail(FileReadError::Kind::TooLarge, EFBIG);
    std::string bytes;
    // The size only sets the reservation; the loop reads until end of file, since the size may
    // change.
    bytes.reserve(static_cast<size_t>(status.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return fail(FileReadError::Kind::Unreadable, errno);
        if (count == 0)
            return bytes;
        // A file that grows past the limit after fstat fails instead of being read without bound.
        if (bytes.size() + static_cast<size_t>(count) > maxBytes)
            return fail(FileReadError::Kind::TooLarge, EFBIG); // grew while being read
        bytes.append(chunk, static_cast<size_t>(count));
    }
}

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                                               unsigned mode)
{
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());
    // A nonzero errno from the byte-span writer becomes its strerror text; this overload defaults
    // to mode 0644, the other to 0600.
    if (int error = writeFileAtomically(path, bytes, static_cast<mode_t>(mode)))
        return std::string(std::strerror(error));
    return std::nullopt;
}

} // namespace platform
