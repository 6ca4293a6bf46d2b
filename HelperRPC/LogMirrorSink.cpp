/*
 * Shows each log record on standard error, tagged by its type, then forwards it to the next sink
 * if there is one.
 */
#include "HelperRPC/LogMirrorSink.h"

#include "HelperRPC/HelperLog.h"

namespace rpc {

void LogMirrorSink::write(const std::string& subsystem, const std::string& category, platform::LogType type,
                          const std::string& message)
{
    // Every type other than Error is tagged 'I'.
    HelperLog::writeStandardErrorLine(type == platform::LogType::Error ? 'E' : 'I', category, message);
    if (next_)
        next_->write(subsystem, category, type, message);
}

} // namespace rpc
