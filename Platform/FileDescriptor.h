// Whole writes to file descriptors: retries partial writes and interrupted
// calls, waits on a full non-blocking descriptor, and never raises SIGPIPE
// (a closed pipe is an error answer).
// Any thread.
#pragma once

#include <string_view>

namespace platform {

// Writes every byte or answers false on the first error other than EINTR
// and EAGAIN.
bool writeAll(int fd, std::string_view bytes);

// Waits (without bound) until `fd` is ready for `events` (POLLIN, POLLOUT);
// answers false when it cannot be waited on.
bool waitUntilReady(int fd, short events);

// Makes writes to a closed pipe fail with EPIPE instead of ending the process.
void ignoreBrokenPipeSignal();

} // namespace platform
