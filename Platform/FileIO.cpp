/*
 * Replaces a file atomically through a hidden temporary beside it that gets its mode, its bytes
 * and an fsync, then is closed and renamed over the target; also makes a chain of folders one
 * component at a time.
 */
#include "Platform/FileIO.h"

#include "Platform/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, mode_t mode)
{
    std::filesystem::path directory = path.parent_path();
    if (directory.empty())
        directory = ".";
    // A hidden name beside the target, short enough for any file name limit.
    std::string stem = path.filename().string().substr(0, 200);
    // The stem is cut to 200 bytes, so "." plus stem plus ".XXXXXX" stays at most 208 bytes;
    // mkstemp replaces the Xs with a unique suffix.
    std::string temporary = (directory / ("." + stem + ".XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return errno;
    int error = 0;
    // Cleared so a step that fails without setting errno is reported as EIO.
    errno = 0;
    if (::fchmod(fd, mode) != 0
        || !writeAll(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
        || ::fsync(fd) != 0)
        error = errno ? errno : EIO;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // The rename happens only when every earlier step succeeded; otherwise the temporary is
    // unlinked below.
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // Syncing the folder makes the rename itself durable; a failure here does not change the
    // answer.
    if (int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

bool makeDirectories(const std::filesystem::path& path, mode_t mode)
{
    struct stat info {};
    // An existing path only answers whether it is a folder; nothing is made.
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    std::filesystem::path partial;
    for (const auto& component : path) {
        partial /= component;
        // EEXIST is accepted for each component, since it may exist already or be made meanwhile;
        // the final stat decides.
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace platform
