#include "Platform/JournalSink.h"

#include "Platform/Text.h"

#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

namespace platform {

int JournalSink::sendToJournal(const Fields& fields)
{
    // libsystemd answers success when the journal's socket does not exist,
    // which would keep the sink trying (a system call per record) where
    // there is no journal: say so, and the sink falls silent for a while.
    if (::access(kSocketPath, F_OK) != 0)
        return -ENOENT;
    std::vector<iovec> parts;
    parts.reserve(fields.size());
    for (const auto& field : fields)
        parts.push_back({const_cast<char*>(field.data()), field.size()});
    return sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
}

JournalSink::Fields JournalSink::fields(std::string_view subsystem, std::string_view category, LogType type,
                                        std::string_view message)
{
    int priority = type == LogType::Info ? LOG_INFO : LOG_ERR;
    std::string text("MESSAGE=");
    text::appendOneLineLogText(text, message);
    return {std::move(text), "PRIORITY=" + std::to_string(priority),
            std::string("SUBSYSTEM=").append(subsystem), std::string("CATEGORY=").append(category)};
}

JournalSink::JournalSink(Writer writer, const Clock& clock, double retryAfter)
    : writer_(std::move(writer)), clock_(clock), retryAfter_(retryAfter)
{
}

void JournalSink::write(std::string_view subsystem, std::string_view category, LogType type,
                        std::string_view message)
{
    {
        std::lock_guard lock(mutex_);
        if (silentUntil_ && clock_.monotonic() < *silentUntil_)
            return;
    }
    int result = writer_(fields(subsystem, category, type, message));
    std::lock_guard lock(mutex_);
    if (result < 0)
        silentUntil_ = clock_.monotonic() + retryAfter_;
    else
        silentUntil_.reset();
}

} // namespace platform
