// Whole writes to file descriptors: retries partial writes and interrupted
// calls, and never raises SIGPIPE (a closed pipe is an error answer).
// Any thread.
#pragma once

#include <string_view>

namespace platform {

// Writes every byte or answers false on the first error other than EINTR.
bool writeAll(int fd, std::string_view bytes);

// Makes writes to a closed pipe fail with EPIPE instead of ending the process.
void ignoreBrokenPipeSignal();

} // namespace platform
