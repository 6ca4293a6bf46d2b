// How long ago or ahead an instant is, in words: "5 minutes ago", "in 2
// hours", "1 day ago". The distance is counted in calendar units (years,
// months, weeks, days, hours, minutes, seconds) and the largest one that is
// not zero is written, units spelled out in the locale's language. Any thread.
#pragma once

#include "Platform/Clock.h"
#include "Platform/DateEnvironment.h"

#include <memory>
#include <mutex>
#include <string>

namespace platform {

class RelativeTimeFormatter {
public:
    RelativeTimeFormatter(const Locale& locale, const TimeZone& timeZone);
    RelativeTimeFormatter(RelativeTimeFormatter&&) noexcept;
    ~RelativeTimeFormatter();

    // `date` as seen from `relativeTo`; "" when either cannot be represented.
    std::string format(Instant date, Instant relativeTo) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
