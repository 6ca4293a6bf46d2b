// The system journal as the unified log: each record goes to the journal's
// native protocol with the message alone as MESSAGE (on one line, as
// `text::oneLineLogText` gives it, so that what shows the journal is never
// made to break a line or obey an escape sequence), the subsystem and the
// category as fields of their own and the level as PRIORITY. Where there is
// no journal (a container), a failed write makes the sink silent: it tries
// again only after `retryAfter` seconds, and records meanwhile go to
// standard error only. Any thread.
#pragma once

#include "Platform/Clock.h"
#include "Platform/UnifiedLog.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class JournalSink final : public UnifiedLogSink {
public:
    // One record's fields, each "NAME=value" (the value may hold any bytes).
    using Fields = std::vector<std::string>;
    // Writes one record; answers 0, or a negative errno when it failed.
    using Writer = std::function<int(const Fields&)>;

    // The journal's own socket, through libsystemd; -ENOENT without one.
    static int sendToJournal(const Fields& fields);
    static constexpr const char* kSocketPath = "/run/systemd/journal/socket";
    // The fields of one record, in the order they are written.
    static Fields fields(std::string_view subsystem, std::string_view category, LogType type,
                         std::string_view message);

    explicit JournalSink(Writer writer = sendToJournal, const Clock& clock = SystemClock::shared(),
                         double retryAfter = 30.0);
    void write(std::string_view subsystem, std::string_view category, LogType type,
               std::string_view message) override;

private:
    Writer writer_;
    const Clock& clock_;
    double retryAfter_;
    std::mutex mutex_;
    std::optional<double> silentUntil_; // monotonic
};

} // namespace platform
