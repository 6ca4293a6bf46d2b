#include "Platform/UnifiedLog.h"

#include "Platform/JournalSink.h"

#include <atomic>
#include <syslog.h>

namespace platform {

void SyslogSink::write(const std::string& subsystem, const std::string& category, LogType type,
                       const std::string& message)
{
    // syslog keeps the identity pointer, so it is passed per call as a field
    // of the message instead of through openlog.
    int priority = LOG_USER | (type == LogType::Info ? LOG_INFO : LOG_ERR);
    syslog(priority, "[%s:%s] %s", subsystem.c_str(), category.c_str(), message.c_str());
}

void RecordingLogSink::write(const std::string& subsystem, const std::string& category,
                             LogType type, const std::string& message)
{
    std::lock_guard lock(mutex_);
    records_.push_back({subsystem, category, type, message});
}

std::vector<RecordingLogSink::Record> RecordingLogSink::records() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

namespace unifiedlog {
namespace {
std::shared_ptr<UnifiedLogSink>& current()
{
    // Never destroyed, so threads may log while the process exits.
    static auto* sink = new std::shared_ptr<UnifiedLogSink>(std::make_shared<JournalSink>());
    return *sink;
}
std::mutex& guard()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
} // namespace

std::shared_ptr<UnifiedLogSink> sink()
{
    std::lock_guard lock(guard());
    return current();
}

void setSink(std::shared_ptr<UnifiedLogSink> sink)
{
    std::lock_guard lock(guard());
    current() = std::move(sink);
}
} // namespace unifiedlog

} // namespace platform
