// The system log that records go to besides standard error: a sink that
// receives each message unchanged with its subsystem, category and level
// (the sinks that write it out put it on one line).
// The program logs to the system journal (JournalSink); tests install a
// RecordingLogSink. Any thread.
#pragma once

#include "Platform/Clock.h"
#include "Platform/LogSocket.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogType { Info, Error };

class UnifiedLogSink {
public:
    virtual ~UnifiedLogSink() = default;
    virtual void write(std::string_view subsystem, std::string_view category, LogType type,
                       std::string_view message) = 0;
};

// The syslog form of the system log (the programs use JournalSink): each
// record goes to the syslog socket as
// "<priority>Mmm dd hh:mm:ss ident[pid]: [subsystem:category] message" (the
// bracketed prefix keeps the two fields that syslog has no place for; the
// message on one line, as `text::oneLineLogText` gives it). The
// socket is connected once; while no daemon listens, the sink retries only
// every `retryAfter` seconds, and records meanwhile go to standard error only.
class SyslogSink final : public UnifiedLogSink {
public:
    explicit SyslogSink(std::string socketPath = "/dev/log", const Clock& clock = SystemClock::shared(),
                        double retryAfter = 30.0);
    void write(std::string_view subsystem, std::string_view category, LogType type,
               std::string_view message) override;

    // The datagram for one record, stamped with the wall-clock instant.
    static std::string format(std::string_view ident, int pid, double now, std::string_view subsystem,
                              std::string_view category, LogType type, std::string_view message);
    const LogSocket& socket() const { return socket_; }

private:
    LogSocket socket_;
    const Clock& clock_;
    std::string ident_;
    int pid_;
};

class RecordingLogSink final : public UnifiedLogSink {
public:
    struct Record {
        std::string subsystem, category;
        LogType type;
        std::string message;
    };
    void write(std::string_view subsystem, std::string_view category, LogType type,
               std::string_view message) override;
    std::vector<Record> records() const;

private:
    mutable std::mutex mutex_;
    std::vector<Record> records_;
};

namespace unifiedlog {
// The sink in use; the journal unless replaced. Replace it before other threads log.
std::shared_ptr<UnifiedLogSink> sink();
void setSink(std::shared_ptr<UnifiedLogSink> sink);
} // namespace unifiedlog

} // namespace platform
