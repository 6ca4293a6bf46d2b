// The system log that records go to besides standard error: a sink that
// receives each message unchanged with its subsystem, category and level.
// The program logs to the system journal (JournalSink); tests install a
// RecordingLogSink. Any thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class LogType { Info, Error };

class UnifiedLogSink {
public:
    virtual ~UnifiedLogSink() = default;
    virtual void write(const std::string& subsystem, const std::string& category, LogType type,
                       const std::string& message) = 0;
};

class SyslogSink final : public UnifiedLogSink {
public:
    void write(const std::string& subsystem, const std::string& category, LogType type,
               const std::string& message) override;
};

class RecordingLogSink final : public UnifiedLogSink {
public:
    struct Record {
        std::string subsystem, category;
        LogType type;
        std::string message;
    };
    void write(const std::string& subsystem, const std::string& category, LogType type,
               const std::string& message) override;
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
