#include "Platform/LogSocket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

LogSocket::LogSocket(std::string path, const Clock& clock, double retryAfter)
    : path_(std::move(path)), clock_(clock), retryAfter_(retryAfter)
{
}

LogSocket::~LogSocket()
{
    std::lock_guard lock(mutex_);
    closeLocked();
}

bool LogSocket::ready() const
{
    std::lock_guard lock(mutex_);
    return fd_ >= 0 || !everTried_ || clock_.monotonic() >= nextAttempt_;
}

int LogSocket::connectAttempts() const
{
    std::lock_guard lock(mutex_);
    return attempts_;
}

void LogSocket::closeLocked()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool LogSocket::connectLocked()
{
    double now = clock_.monotonic();
    if (everTried_ && now < nextAttempt_)
        return false;
    everTried_ = true;
    ++attempts_;
    nextAttempt_ = now + retryAfter_;

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path_.empty() || path_.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path_.data(), path_.size());

    // A datagram socket first; a daemon listening on a stream socket answers
    // EPROTOTYPE, and then a stream connection is tried.
    for (int type : {SOCK_DGRAM, SOCK_STREAM}) {
        int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // A daemon that takes nothing for a second is treated as gone,
            // so a wedged log never holds up the thread that logs.
            timeval timeout{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            fd_ = fd;
            stream_ = type == SOCK_STREAM;
            return true;
        }
        int error = errno;
        ::close(fd);
        if (error != EPROTOTYPE)
            return false;
    }
    return false;
}

bool LogSocket::sendLocked(std::string_view record)
{
    if (!stream_)
        return ::send(fd_, record.data(), record.size(), MSG_NOSIGNAL)
               == static_cast<ssize_t>(record.size());
    std::string framed(record);
    framed.push_back('\0');
    std::string_view rest = framed;
    while (!rest.empty()) {
        ssize_t sent = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            return false;
        }
        rest.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool LogSocket::send(std::string_view record)
{
    std::lock_guard lock(mutex_);
    if (fd_ < 0 && !connectLocked())
        return false;
    if (sendLocked(record))
        return true;
    int error = errno;
    closeLocked(); // also ends a stream left with half a record
    if (error == EAGAIN || error == EWOULDBLOCK) {
        // Wedged: drop the record and wait as for an absent daemon.
        nextAttempt_ = clock_.monotonic() + retryAfter_;
        return false;
    }
    // The daemon went away (or restarted): reconnect at once, once, and
    // otherwise back off like an absent daemon.
    everTried_ = false;
    if (connectLocked() && sendLocked(record))
        return true;
    closeLocked();
    return false;
}

} // namespace platform
