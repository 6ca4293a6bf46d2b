/*
 * Tests that a CacheProvider's timeline holds now plus each distinct event start or end later than
 * now, in ascending order and cut to a cap, with a reload date 15 minutes after now. The tests
 * also cover filtering by the selected calendars, an empty snapshot, and how often each request
 * loads the snapshot and what it logs. The fixture makes providers whose loader counts calls and
 * returns the fixture's cache, and instants are written as ISO texts through at(). Events store
 * milliseconds, while timeline dates are seconds.
 */
#include "widgets/CacheProvider.h"

#include "tests/support/DateTesting.h"
#include "tests/support/ScopedLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using calvora::CachedCalendar;
using calvora::CachedEvent;
using calvora::CacheProvider;
using calvora::WidgetCache;
using calvora::WidgetCalendarEntity;
using calvora::WidgetsLogger;
using calvora::testing::at;

// Every event belongs to account "a" and is titled by its id; times are stored as at() times 1000,
// so the timeline, which compares in seconds, divides them back.
CachedEvent event(std::string id, std::string_view start, std::string_view end, std::string calendar = "work")
{
    CachedEvent e;
    e.id = std::move(id);
    e.accountId = "a";
    e.calendarIds = {std::move(calendar)};
    e.title = e.id;
    e.start = at(start) * 1000;
    e.end = at(end) * 1000;
    return e;
}

// A logger that writes no file; its records reach the recording sink.
class CacheProviderTest : public ::testing::Test {
protected:
    // The loader returns a copy of cache as it is at each call, so a test may fill cache after
    // making the provider; loads counts the calls.
    CacheProvider provider(int maxEntries = CacheProvider::kMaxEntries)
    {
        return CacheProvider(maxEntries, [this] {
            ++loads;
            return cache;
        }, logger);
    }
    static std::vector<double> dates(const calvora::Timeline& timeline)
    {
        std::vector<double> out;
        for (const auto& entry : timeline.entries)
            out.push_back(entry.date);
        return out;
    }

    WidgetCache cache;
    int loads = 0;
    WidgetsLogger logger{[] {
        WidgetsLogger::Options options;
        options.container = [] { return std::optional<std::filesystem::path>(); };
        return options;
    }()};
    calvora::testing::ScopedLogSink log;
};

// Entry dates and reload date, written as the wall-clock times of the zone
// they are about: east and west of UTC, and on days whose clocks change.
struct TimelineCase {
    const char* name;
    const char* zone;
    const char* now;
    std::vector<std::array<const char*, 2>> events; // start, end
    std::vector<const char*> entries;
    // In every case this is now plus 15 minutes of elapsed time, not of wall-clock reading.
    const char* reloadAfter;
};

class TimelineDates : public CacheProviderTest, public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(TimelineDates, AreNowThenEveryLaterDistinctBoundaryAscending)
{
    // Events get ids e0, e1 and so on in table order; the order of entries is left to the
    // provider.
    const auto& c = GetParam();
    platform::ScopedDateEnvironment pinned("en_US", c.zone);
    int n = 0;
    for (const auto& [start, end] : c.events)
        cache.events.push_back(event("e" + std::to_string(n++), start, end));
    auto timeline = provider().timeline(std::nullopt, at(c.now));
    std::vector<double> expected;
    for (const char* entry : c.entries)
        expected.push_back(at(entry));
    EXPECT_EQ(dates(timeline), expected);
    EXPECT_EQ(timeline.reloadAfter, at(c.reloadAfter));
}

// Spring forward: 01:50+01:00 plus 15 minutes is 02:05+01:00, the same instant as 03:05+02:00.
// Fall back: 01:30-04:00 and 01:30-05:00 are an hour apart, so both stay. In the New York
// start-at-now case the 09:00 start equals now and merges with it, and the event begun at 08:00
// adds only its end.
INSTANTIATE_TEST_SUITE_P(
    Zones, TimelineDates,
    ::testing::Values(
        TimelineCase{"BerlinPastEventsGiveOnlyNow", "Europe/Berlin", "2026-06-10T12:00:00+02:00",
                     {{"2026-06-10T09:00:00+02:00", "2026-06-10T10:00:00+02:00"}},
                     {"2026-06-10T12:00:00+02:00"}, "2026-06-10T12:15:00+02:00"},
        TimelineCase{"BerlinOutOfOrderEventsSortAndShareInstants", "Europe/Berlin", "2026-06-10T08:00:00+02:00",
                     {{"2026-06-10T14:00:00+02:00", "2026-06-10T15:00:00+02:00"},
                      {"2026-06-10T09:00:00+02:00", "2026-06-10T10:00:00+02:00"},
                      {"2026-06-10T10:00:00+02:00", "2026-06-10T11:00:00+02:00"},
                      {"2026-06-10T09:00:00+02:00", "2026-06-10T09:30:00+02:00"}},
                     {"2026-06-10T08:00:00+02:00", "2026-06-10T09:00:00+02:00", "2026-06-10T09:30:00+02:00",
                      "2026-06-10T10:00:00+02:00", "2026-06-10T11:00:00+02:00", "2026-06-10T14:00:00+02:00",
                      "2026-06-10T15:00:00+02:00"},
                     "2026-06-10T08:15:00+02:00"},
        TimelineCase{"NewYorkStartAtNowAddsOnlyItsEnd", "America/New_York", "2026-06-10T09:00:00-04:00",
                     {{"2026-06-10T09:00:00-04:00", "2026-06-10T09:45:00-04:00"},
                      {"2026-06-10T08:00:00-04:00", "2026-06-11T08:00:00-04:00"}},
                     {"2026-06-10T09:00:00-04:00", "2026-06-10T09:45:00-04:00", "2026-06-11T08:00:00-04:00"},
                     "2026-06-10T09:15:00-04:00"},
        // An all-day event's stored midnight (UTC, as the host writes it) is
        // an entry like any other; local midnight is none.
        TimelineCase{"NewYorkAllDayAddsItsStoredBoundariesNotLocalMidnight", "America/New_York",
                     "2026-06-10T18:00:00-04:00", {{"2026-06-11T00:00:00Z", "2026-06-12T00:00:00Z"}},
                     {"2026-06-10T18:00:00-04:00", "2026-06-11T00:00:00Z", "2026-06-12T00:00:00Z"},
                     "2026-06-10T18:15:00-04:00"},
        // Clocks jump from 02:00 to 03:00: the reload date reads 03:05.
        TimelineCase{"BerlinSpringForwardDay", "Europe/Berlin", "2026-03-29T01:50:00+01:00",
                     {{"2026-03-29T01:55:00+01:00", "2026-03-29T03:30:00+02:00"}},
                     {"2026-03-29T01:50:00+01:00", "2026-03-29T01:55:00+01:00", "2026-03-29T03:30:00+02:00"},
                     "2026-03-29T03:05:00+02:00"},
        // Clocks fall back from 02:00 to 01:00: 01:30 comes twice, and the
        // second 01:30 is an entry of its own.
        TimelineCase{"NewYorkFallBackDay", "America/New_York", "2026-11-01T01:20:00-04:00",
                     {{"2026-11-01T01:30:00-04:00", "2026-11-01T01:30:00-05:00"}},
                     {"2026-11-01T01:20:00-04:00", "2026-11-01T01:30:00-04:00", "2026-11-01T01:30:00-05:00"},
                     "2026-11-01T01:35:00-04:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CacheProviderTest, TimelineKeepsNowAndTheEarliestBoundariesUpToTheCap)
{
    const double now = at("2026-06-10T08:00:00+02:00");
    for (int i = 29; i >= 0; --i) // 30 distinct starts, given latest first, no ends after them
        cache.events.push_back(event("e" + std::to_string(i), "2026-06-10T08:00:00+02:00", "2026-06-10T08:00:00+02:00"));
    // Event i starts at now + 60 × (30 − i) seconds, so the first event pushed starts at now +
    // 1800 and the last at now + 60; every end equals now and merges with it, leaving 31 distinct
    // instants.
    for (int i = 0; i < 30; ++i)
        cache.events[static_cast<size_t>(i)].start = (now + 60.0 * (30 - i)) * 1000;

    struct Cap {
        int maxEntries;
        size_t entries;
    };
    // A cap of 24 keeps now and the 23 earliest starts, 40 keeps all 31, 1 keeps only now, and 0
    // or a negative cap keeps none.
    for (auto [maxEntries, expected] : {Cap{24, 24}, Cap{40, 31}, Cap{1, 1}, Cap{0, 0}, Cap{-3, 0}}) {
        auto timeline = provider(maxEntries).timeline(std::nullopt, now);
        ASSERT_EQ(timeline.entries.size(), expected) << "cap " << maxEntries;
        for (size_t i = 0; i < expected; ++i)
            EXPECT_EQ(timeline.entries[i].date, now + 60.0 * static_cast<double>(i)) << "cap " << maxEntries;
    }
    // A negative cap reads back as 0.
    EXPECT_EQ(CacheProvider(-1, [] { return WidgetCache(); }, logger).maxEntries(), 0);
}

TEST_F(CacheProviderTest, OnlyTheSelectedCalendarsAddEntriesAndEveryEntryCarriesTheFilteredSnapshot)
{
    platform::ScopedDateEnvironment pinned("en_US", "Europe/Berlin");
    cache.calendars = {CachedCalendar{"a", "work", "A", "Work", "#112233"},
                       CachedCalendar{"a", "home", "A", "Home", "#445566"}};
    cache.events = {event("w", "2026-06-10T09:00:00+02:00", "2026-06-10T10:00:00+02:00", "work"),
                    event("h", "2026-06-10T11:00:00+02:00", "2026-06-10T12:00:00+02:00", "home")};
    const double now = at("2026-06-10T08:00:00+02:00");

    // Selecting "a|home" leaves only the home event, so its 11:00 and 12:00 follow now and the
    // work event's 9:00 and 10:00 are gone.
    auto onlyHome = provider().timeline(std::vector<WidgetCalendarEntity>{{"a|home", "", "", ""}}, now);
    EXPECT_EQ(dates(onlyHome), (std::vector<double>{now, at("2026-06-10T11:00:00+02:00"),
                                                    at("2026-06-10T12:00:00+02:00")}));
    ASSERT_EQ(onlyHome.entries.size(), 3u);
    EXPECT_EQ(onlyHome.entries[0].cache->events.size(), 1u);
    for (const auto& entry : onlyHome.entries)
        EXPECT_EQ(entry.cache.get(), onlyHome.entries[0].cache.get()); // one value, shared

    auto noChoice = provider().timeline(std::nullopt, now);
    // With no selection both calendars count: now, 9:00, 10:00, 11:00 and 12:00.
    EXPECT_EQ(noChoice.entries.size(), 5u);
    EXPECT_EQ(noChoice.entries[0].cache->events.size(), 2u);
}

TEST_F(CacheProviderTest, EmptySnapshotGivesOneEntryForNowAndTheUsualReloadDate)
{
    const double now = at("2026-06-10T08:00:00+02:00");
    cache = WidgetCache::empty();
    auto timeline = provider().timeline(std::nullopt, now);
    ASSERT_EQ(timeline.entries.size(), 1u);
    EXPECT_EQ(timeline.entries[0].date, now);
    EXPECT_EQ(*timeline.entries[0].cache, WidgetCache::empty());
    // With no boundaries the reload date is still now + 900 seconds.
    EXPECT_EQ(timeline.reloadAfter, now + 15 * 60);
}

TEST_F(CacheProviderTest, EachRequestReadsTheSnapshotAnewAndLogsWhatWasAsked)
{
    const double now = at("2026-06-10T08:00:00+02:00");
    cache.events = {event("w", "2026-06-10T09:00:00+02:00", "2026-06-10T10:00:00+02:00")};
    auto p = provider();

    // A placeholder neither loads the snapshot nor logs.
    auto placeholder = p.placeholder(now);
    EXPECT_EQ(placeholder.date, now);
    EXPECT_EQ(*placeholder.cache, WidgetCache::empty());
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(log.messages().empty());

    auto snapshot = p.snapshot(std::nullopt, now);
    EXPECT_EQ(snapshot.date, now);
    EXPECT_EQ(snapshot.cache->events, cache.events);
    p.timeline(std::nullopt, now);
    p.timeline(std::nullopt, now);
    // One snapshot and two timelines: each request loaded the cache once.
    EXPECT_EQ(loads, 3);
    EXPECT_THAT(log.messages(), ::testing::ElementsAre("snapshot requested", "timeline requested", "timeline requested"));
}

TEST_F(CacheProviderTest, BoundariesFarInTheFutureAreKeptAndNaNIsNot)
{
    const double now = at("2026-06-10T08:00:00+02:00");
    cache.events = {event("w", "2026-06-10T09:00:00+02:00", "2026-06-10T10:00:00+02:00")};
    cache.events[0].start = std::nan("");
    cache.events[0].end = 1e300;
    // The NaN start is dropped, and the end of 1e300 ms is kept as 1e297 seconds, after now.
    EXPECT_EQ(CacheProvider::momentsThatChangeTheView(cache, now), (std::vector<double>{now, 1e297}));
}

} // namespace
