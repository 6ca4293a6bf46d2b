/*
 * SyslogSink turns records into syslog datagrams and sends them through a LogSocket;
 * RecordingLogSink keeps copies under a mutex for tests. The unifiedlog functions hold the
 * process-wide sink behind its own mutex, starting with a JournalSink.
 */
#include "Platform/UnifiedLog.h"

#include "Platform/JournalSink.h"
#include "Platform/Text.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <syslog.h>
#include <unistd.h>

namespace platform {

SyslogSink::SyslogSink(std::string socketPath, const Clock& clock, double retryAfter)
    : socket_(std::move(socketPath), clock, retryAfter), clock_(clock),
      ident_(program_invocation_short_name ? program_invocation_short_name : ""), pid_(static_cast<int>(::getpid()))
{
}

std::string SyslogSink::format(std::string_view ident, int pid, double now, std::string_view subsystem,
                               std::string_view category, LogType type, std::string_view message)
{
    // Any type other than Info is logged as an error: with LOG_USER, Info gives "<14>" and Error
    // gives "<11>".
    int priority = LOG_USER | (type == LogType::Info ? LOG_INFO : LOG_ERR);
    // The stamp has whole seconds in local time; the fraction is cut off.
    std::time_t seconds = static_cast<std::time_t>(std::floor(now));
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32] = "";
    std::strftime(stamp, sizeof stamp, "%b %e %T", &local);
    std::string record = "<" + std::to_string(priority) + ">" + stamp + " ";
    record.append(ident).append("[").append(std::to_string(pid)).append("]: [");
    record.append(subsystem).append(":").append(category).append("] ");
    text::appendOneLineLogText(record, message);
    return record;
}

void SyslogSink::write(std::string_view subsystem, std::string_view category, LogType type,
                       std::string_view message)
{
    if (socket_.ready()) // no formatting while no daemon listens
        socket_.send(format(ident_, pid_, clock_.now(), subsystem, category, type, message));
}

void RecordingLogSink::write(std::string_view subsystem, std::string_view category, LogType type,
                             std::string_view message)
{
    std::lock_guard lock(mutex_);
    records_.push_back({std::string(subsystem), std::string(category), type, std::string(message)});
}

std::vector<RecordingLogSink::Record> RecordingLogSink::records() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller reads the records without holding the lock while writes
    // continue.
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
    // Leaked for the same reason as the sink, so locking still works during exit.
    static auto* mutex = new std::mutex;
    return *mutex;
}
} // namespace

std::shared_ptr<UnifiedLogSink> sink()
{
    std::lock_guard lock(guard());
    // The copied shared_ptr keeps this sink alive for the caller even if setSink replaces it
    // meanwhile.
    return current();
}

void setSink(std::shared_ptr<UnifiedLogSink> sink)
{
    std::lock_guard lock(guard());
    current() = std::move(sink);
}
} // namespace unifiedlog

} // namespace platform
