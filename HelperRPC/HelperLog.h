// The helper's logging: each record is one line on standard error
// ("L|Category|message", the message as `text::oneLineLogText` gives it:
// line breaks as spaces, other control characters escaped) and the message
// in the unified log under `subsystem` and the category (whose sinks write
// it on one line by the same rule).
// Callable from any thread; lines from different threads never interleave.
#pragma once

#include <string>
#include <string_view>

namespace rpc {

class HelperLog {
public:
    static void info(std::string_view category, std::string_view message);
    static void warn(std::string_view category, std::string_view message);
    static void error(std::string_view category, std::string_view message);

    // The bundle identifier, or "com.duzozozizu.zaviveze" without one, until set.
    static std::string subsystem();
    static void setSubsystem(std::string subsystem);

    // Where the stderr lines go; tests point it at a pipe.
    static void setStandardErrorDescriptor(int fd);

    // While one of these lives on a thread, the standard-error lines of that
    // thread are gathered and written together when the outermost one ends
    // (or once 64 KiB have gathered): a burst of records costs one write.
    // Lines of other threads are not held.
    class Gathering {
    public:
        Gathering();
        ~Gathering();
        Gathering(const Gathering&) = delete;
        Gathering& operator=(const Gathering&) = delete;
    };
};

} // namespace rpc
