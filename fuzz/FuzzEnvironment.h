// Once per fuzz process: the helper log and the unified log go nowhere, and
// dates are read in a pinned locale and time zone, so runs repeat.
#pragma once

#include "HelperRPC/HelperLog.h"
#include "Platform/DateEnvironment.h"
#include "Platform/UnifiedLog.h"

#include <fcntl.h>
#include <memory>

namespace fuzzing {

inline void quietLogsAndPinDates(const char* locale = "en_US", const char* timeZone = "America/New_York")
{
    static bool ready = [&] {
        rpc::HelperLog::setStandardErrorDescriptor(::open("/dev/null", O_WRONLY));
        platform::unifiedlog::setSink(std::make_shared<platform::RecordingLogSink>());
        platform::setCurrentLocale(platform::Locale(locale));
        platform::setCurrentTimeZone(*platform::TimeZone::named(timeZone));
        return true;
    }();
    (void)ready;
}

} // namespace fuzzing
