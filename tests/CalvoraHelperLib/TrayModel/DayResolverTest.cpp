#include "CalvoraHelperLib/TrayModel/DayResolver.h"
#include "Platform/DateEnvironment.h"
#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

namespace {

using calvora::testing::at;

// The remembered answers must be exactly the calendar's, also on days that
// are 23 or 25 hours long and where midnight itself is skipped.
TEST(DayResolver, AnswersWhatTheCalendarAnswers)
{
    for (const char* zone : {"America/New_York", "Europe/Berlin", "Asia/Tokyo", "America/Santiago", "Asia/Beirut",
                             "Pacific/Chatham", "Australia/Lord_Howe"}) {
        platform::ScopedDateEnvironment pin("en_US", zone);
        auto calendar = platform::Calendar::current();
        auto formatters = calvora::TrayFormatters::current();
        calvora::DayResolver days(calendar, *formatters);
        // Every 37 minutes through a year, forwards, then a few jumps back.
        std::vector<double> instants;
        for (double t = at("2026-01-01T00:00:00Z"); t < at("2027-01-01T00:00:00Z"); t += 37 * 60)
            instants.push_back(t);
        for (double t : {at("2026-06-01T00:00:00Z"), at("2026-03-01T12:00:00Z"), at("2026-11-01T05:30:00Z")})
            instants.push_back(t);
        for (double t : instants) {
            ASSERT_EQ(days.startOfDay(t), calendar.startOfDay(t)) << zone << " " << platform::iso8601::formatUTC(t);
            calvora::TrayEvent event;
            event.startTime = t;
            event.endTime = t + 3 * 3600;
            event.isAllDay = static_cast<long long>(t) % 2 == 0;
            ASSERT_EQ(days.firstDay(event), event.firstDay(calendar)) << zone;
            ASSERT_EQ(days.lastCoveredDay(event), event.lastCoveredDay(calendar)) << zone;
            auto day = days.firstDay(event);
            ASSERT_EQ(days.key(day), formatters->dateFormatter.format(day));
            // The start of the next day, also after a day that began at 01:00.
            ASSERT_EQ(days.nextDay(day), calendar.startOfDay(*calendar.addingDays(day, 1))) << zone;
        }
    }
}

} // namespace
