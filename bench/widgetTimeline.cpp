// The widget extension's work for one timeline request on a large snapshot:
// decoding 5,000 events, narrowing them to a calendar selection, and the
// queries the up-next, agenda and month views run for each of the 24
// timeline entries.
#include "CalvoraHelperLib/Widgets/WidgetCache.h"
#include "HelperRPC/JSON.h"
#include "Platform/Calendar.h"
#include "Platform/DateEnvironment.h"
#include "widgets/CacheProvider.h"
#include "widgets/CalendarSelection.h"
#include "widgets/MiniMonthGrid.h"
#include "widgets/WidgetContent.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <set>

namespace {

constexpr int kEvents = 5000;
// kNow is 21,287 seconds after firstDay below, so part of that first day's schedule has already
// passed.
constexpr double kNow = 1797141287; // 2026-12-13T05:54:47Z

// 5,000 events over 60 days in 3 accounts of 4 calendars each: one in ten
// all-day, the rest timed, with dots for every day.
std::string snapshotText()
{
    using rpc::AnyCodable;
    rpc::JSONList events, calendars;
    rpc::JSONDict dots;
    // Three accounts of four calendars each give 12 entries. The calendar ids cal0 to cal3 repeat
    // in every account, so only the account and calendar id together pick out one calendar.
    for (int account = 0; account < 3; ++account)
        for (int calendar = 0; calendar < 4; ++calendar)
            calendars.push_back(rpc::JSONDict{{"accountId", "account" + std::to_string(account)},
                                              {"calendarId", "cal" + std::to_string(calendar)},
                                              {"accountName", "Account " + std::to_string(account)},
                                              {"name", "Calendar " + std::to_string(calendar)},
                                              {"colorHex", "#1A2B3" + std::to_string(calendar)}});
    const double firstDay = 1797120000; // 2026-12-13T00:00:00Z
    for (int i = 0; i < kEvents; ++i) {
        // day runs from -2 to 57: i = 0 gives -2 and i = 59 gives 57. Some events therefore lie
        // before firstDay.
        int day = i % 60 - 2;
        // Starts step by half an hour through the first 12 hours of the day. For i = 25: day 23,
        // offset 1800 s.
        double start = firstDay + day * 86400.0 + (i % 24) * 1800.0;
        // Every tenth event is all-day and runs exactly from its day's start to the next day's
        // start.
        bool allDay = i % 10 == 0;
        rpc::JSONDict event{{"id", "event" + std::to_string(i)},
                            {"accountId", "account" + std::to_string(i % 3)},
                            {"calendarIds", rpc::JSONList{"cal" + std::to_string(i % 4)}},
                            {"title", "Event number " + std::to_string(i)},
                            {"start", (allDay ? firstDay + day * 86400.0 : start) * 1000},
                            {"end", (allDay ? firstDay + (day + 1) * 86400.0 : start + 2700) * 1000},
                            {"colorHex", "#039BE5"},
                            {"joinUrl", "https://meet.example/abc-defg-hij"}};
        // isAllDay is only written when true; timed events omit the key.
        if (allDay)
            event.emplace("isAllDay", true);
        // Every seventh event carries eventType 9; i = 0 is both all-day and of that type.
        if (i % 7 == 0)
            event.emplace("eventType", std::int64_t{9});
        events.push_back(std::move(event));
    }
    // Sixty passes build day keys from 10 + day % 20, so only 20 distinct keys, 10 through 29, are
    // produced.
    for (int day = 0; day < 60; ++day) {
        rpc::JSONList list;
        // Six dot entries per day. Calendars 4 and 5 wrap to account1/cal0 and account2/cal1,
        // while the colour string still uses the raw index.
        for (int calendar = 0; calendar < 6; ++calendar)
            list.push_back(rpc::JSONDict{{"accountId", "account" + std::to_string(calendar % 3)},
                                         {"calendarId", "cal" + std::to_string(calendar % 4)},
                                         {"colorHex", "#1A2B3" + std::to_string(calendar)}});
        dots.emplace("2026-12-" + std::to_string(10 + day % 20), std::move(list)); // repeated days fold
    }
    // updatedAt is kNow in milliseconds, and the list of hidden calendars is empty.
    return rpc::toJSONText(rpc::JSONDict{{"updatedAt", kNow * 1000},
                                         {"events", std::move(events)},
                                         {"densityDots", std::move(dots)},
                                         {"calendars", std::move(calendars)},
                                         {"hiddenCalendars", rpc::JSONList{}},
                                         {"activeAccountId", "account0"}});
}

// The text is built once, on first use, and shared by every benchmark, so building it is never
// timed.
const std::string& text()
{
    static const std::string shared = snapshotText();
    return shared;
}

// The entry dates: now, then each coming start or end, 24 in all.
std::vector<double> entryDates(const calvora::WidgetCache& cache)
{
    // A std::set sorts the instants and drops duplicates, so events sharing a start or end add one
    // entry. Only instants strictly after kNow count.
    std::set<double> transitions;
    for (const auto& event : cache.events)
        for (double instant : {event.startInstant(), event.endInstant()})
            if (instant > kNow)
                transitions.insert(instant);
    // kNow comes first, followed by the earliest future instants until there are 24. If fewer
    // future instants exist, fewer entries are returned.
    std::vector<double> dates{kNow};
    for (double instant : transitions) {
        if (dates.size() == 24)
            break;
        dates.push_back(instant);
    }
    return dates;
}

// What the three widget views ask of one entry's snapshot.
void runEntryQueries(const calvora::WidgetCache& cache, double date, const platform::Calendar& calendar)
{
    // These are the up-next and agenda queries for the entry date.
    benchmark::DoNotOptimize(cache.nextEvent(date));
    benchmark::DoNotOptimize(cache.allDayToday(date));
    benchmark::DoNotOptimize(cache.byDay(date));
    benchmark::DoNotOptimize(cache.todayEvents(date));
    // The month grid starts at the first day of the month containing date and walks 42 cells, six
    // rows of seven.
    double cell = calendar.dateInterval(platform::CalendarUnit::month, date)->start;
    for (int i = 0; i < 42; ++i) {
        benchmark::DoNotOptimize(cache.dots(cell));
        benchmark::DoNotOptimize(cache.dayDestination(cell));
        // If adding a day fails, the cell stays where it is rather than ending the loop.
        cell = calendar.addingDays(cell, 1).value_or(cell);
    }
}

// Loads every calendar entity from a query whose loader returns a copy of cache, then drops the
// last entity so the narrowing actually removes one calendar.
std::vector<calvora::WidgetCalendarEntity> selection(const calvora::WidgetCache& cache)
{
    auto entities = calvora::WidgetCalendarQuery([&] { return cache; }).loadEntities();
    entities.pop_back(); // one calendar left out
    return entities;
}

// Decodes the full text on each iteration and reports its bytes as throughput.
void BM_DecodeSnapshot(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calvora::WidgetCache::decode(text()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_DecodeSnapshot)->Unit(benchmark::kMillisecond);

void BM_EntryQueries(benchmark::State& state)
{
    // Pins the locale and time zone for this scope, so calendar maths gives the same result on
    // every machine.
    platform::ScopedDateEnvironment pinned("en_US", "Europe/Berlin");
    // Decoded once, outside the loop, so only the queries at kNow are timed.
    auto cache = *calvora::WidgetCache::decode(text());
    auto calendar = platform::Calendar::current();
    for (auto _ : state)
        runEntryQueries(cache, kNow, calendar);
}
BENCHMARK(BM_EntryQueries)->Unit(benchmark::kMillisecond);

// One whole timeline request: decode, narrow, 24 entries of queries.
void BM_WidgetTimeline(benchmark::State& state)
{
    platform::ScopedDateEnvironment pinned("en_US", "Europe/Berlin");
    // The selection is taken from its own decode, once, before timing starts.
    auto chosen = selection(*calvora::WidgetCache::decode(text()));
    for (auto _ : state) {
        // Each iteration decodes and narrows afresh, then runs the queries for every entry date
        // derived from the narrowed cache.
        auto cache = calvora::showing(*calvora::WidgetCache::decode(text()), chosen);
        auto calendar = platform::Calendar::current();
        for (double date : entryDates(cache))
            runEntryQueries(cache, date, calendar);
    }
}
BENCHMARK(BM_WidgetTimeline)->Unit(benchmark::kMillisecond);

// The month grid of one entry, the largest tree a widget view builds.
void BM_MonthGrid(benchmark::State& state)
{
    // Builds the grid for the month of kNow from a cache decoded once.
    platform::ScopedDateEnvironment pinned("en_US", "Europe/Berlin");
    auto cache = *calvora::WidgetCache::decode(text());
    for (auto _ : state)
        benchmark::DoNotOptimize(calvora::MiniMonthGrid{cache, kNow, 8.5, 0, 2.4}.body());
}
BENCHMARK(BM_MonthGrid)->Unit(benchmark::kMicrosecond);

void BM_CalendarPieces(benchmark::State& state)
{
    platform::ScopedDateEnvironment pinned("en_US", "Europe/Berlin");
    auto calendar = platform::Calendar::current();
    // Cases 1, 2, 4 and 5 advance t by a day on each call, so each call gets a new input. Case 3
    // reuses t, and case 0 only builds the current calendar.
    double t = kNow;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(platform::Calendar::current()); break;
        case 1: benchmark::DoNotOptimize(calendar.parts(t += 86400)); break;
        case 2: benchmark::DoNotOptimize(calendar.isSameDay(t += 86400, kNow)); break;
        case 3: benchmark::DoNotOptimize(calendar.addingDays(t, 1)); break;
        case 4: benchmark::DoNotOptimize(platform::iso8601::formatUTC(t += 86400)); break;
        case 5: benchmark::DoNotOptimize(calendar.startOfDay(t += 86400)); break;
        }
    }
}
// DenseRange(0, 5) registers six runs, one per switch case.
BENCHMARK(BM_CalendarPieces)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// What the program does for one timeline request of one widget family: read
// and narrow the snapshot, find the 24 entries and build every entry's view
// tree. Compare with BM_DecodeSnapshot, the decoding alone.
void BM_TimelineWithViews(benchmark::State& state)
{
    platform::ScopedDateEnvironment pinned("en_US", "Europe/Berlin");
    // range(0) picks a widget from the bundle's list, and range(1) is cast to a widget family.
    // Each run's label names both.
    const auto* widget = calvora::CalvoraWidgetBundle::body()[static_cast<size_t>(state.range(0))];
    const auto family = static_cast<calvora::WidgetFamily>(state.range(1));
    state.SetLabel(std::string(widget->nameKey) + " " + std::string(calvora::familyName(family)));
    // The logger's options are given a container callback that returns no path.
    calvora::WidgetsLogger logger([] {
        calvora::WidgetsLogger::Options options;
        options.container = [] { return std::optional<std::filesystem::path>(); };
        return options;
    }());
    auto chosen = selection(*calvora::WidgetCache::decode(text()));
    // The provider reloads the snapshot by decoding the shared text, and falls back to an empty
    // cache if decoding fails.
    calvora::CacheProvider provider(calvora::CacheProvider::kMaxEntries,
                                    [] { return calvora::WidgetCache::decode(text()).value_or(calvora::WidgetCache()); },
                                    logger);
    size_t nodes = 0;
    // Child counts add up across all iterations and are passed to DoNotOptimize after the loop, so
    // the view building cannot be optimised away.
    for (auto _ : state) {
        auto timeline = provider.timeline(chosen, kNow);
        for (const auto& entry : timeline.entries)
            nodes += calvora::makeWidgetEntryView(*widget, family, entry).children.size();
    }
    benchmark::DoNotOptimize(nodes);
}
// Each Args pair is a widget index and a family value, giving six combinations.
BENCHMARK(BM_TimelineWithViews)
    ->Unit(benchmark::kMillisecond)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({2, 1})
    ->Args({2, 2});

} // namespace

// Supplies main for the registered benchmarks.
BENCHMARK_MAIN();
