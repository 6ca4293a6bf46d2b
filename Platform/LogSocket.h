// A connection to a local log daemon's socket (the system log's or the
// journal's): connected once and kept; when the daemon is absent, the next
// attempt waits `retryAfter` seconds on the given clock instead of costing a
// socket and a connect on every record. A send waits at most a second for a
// busy daemon (then the record is dropped and the daemon treated as absent)
// and never raises SIGPIPE. Any thread.
#pragma once

#include "Platform/Clock.h"

#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class LogSocket {
public:
    explicit LogSocket(std::string path, const Clock& clock = SystemClock::shared(), double retryAfter = 30.0);
    ~LogSocket();
    LogSocket(const LogSocket&) = delete;
    LogSocket& operator=(const LogSocket&) = delete;

    // Sends one record as one datagram (or, on a stream socket, followed by a
    // NUL byte). Answers whether the daemon took it.
    bool send(std::string_view record);
    // Whether a send would be tried now: connected, or an attempt is due.
    bool ready() const;

    // How many times a connection was tried; for tests and diagnostics.
    int connectAttempts() const;

private:
    bool connectLocked();
    void closeLocked();
    bool sendLocked(std::string_view record);

    const std::string path_;
    const Clock& clock_;
    const double retryAfter_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    bool stream_ = false;
    bool everTried_ = false;
    double nextAttempt_ = 0;
    int attempts_ = 0;
};

} // namespace platform
