// How both extension programs end a run: the answer goes to standard output,
// which is then closed, and an answer that cannot be written (a full disk,
// a closed pipe, a failed close) fails the run with a log line saying so,
// whatever the command itself answered. Main thread, once, at the end.
#pragma once

#include <functional>
#include <string_view>

namespace calvora {

// The exit status of a run whose command answered `status` with `out` for
// standard output and `err` for standard error: `status` when `out` was
// written whole and standard output closed cleanly, otherwise
// kOutputNotWritten after `logError` (which logs the message and waits until
// the line is written) was given the reason. `err` is written in any case.
inline constexpr int kOutputNotWritten = 1;
int endExtensionProgram(int status, std::string_view out, std::string_view err,
                        const std::function<void(std::string_view)>& logError);

} // namespace calvora
