// tray.update with 10,000 events: parsing the JSON text alone, next to
// update(from:) followed by the first read of every derived list, and the
// cached second read. Run by hand in a Release build:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALVORA_BENCH=ON -DCALVORA_TESTS=OFF
//   ninja -C build-release bench_trayUpdate && build-release/bin/bench_trayUpdate
#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "HelperRPC/HelperLog.h"
#include "HelperRPC/JSON.h"
#include "Platform/DateEnvironment.h"
#include "Platform/UnifiedLog.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <string>

namespace {

constexpr int kEvents = 10'000;
constexpr double kFirstDay = 1767225600; // 2026-01-01T00:00:00Z

// A year of events over three accounts and six calendars: mostly meetings,
// some all-day and multi-day events, tasks, conference links and places.
std::string snapshotText()
{
    const char* colors[] = {"#1a73e8", "#33b679", "#e67c73", "#f6bf26", "#8e24aa", "#039be5", "#616161", "#ef6c00"};
    std::string text = R"({"accounts":[{"id":"a0","name":"Work","color":"#1a73e8","email":"w@example.com"},)"
                       R"({"id":"a1","name":"Home","color":"#33b679"},{"id":"a2","name":"Club","color":"#e67c73"}],)"
                       R"("calendars":[)";
    for (int c = 0; c < 6; ++c)
        text += (c ? "," : "") + std::string(R"({"id":"c)") + std::to_string(c) + R"(","accountId":"a)" +
                std::to_string(c % 3) + R"(","name":"Calendar )" + std::to_string(c) + R"(","colorHex":")" +
                colors[c] + R"("})";
    text += R"(],"hiddenCalendars":[{"accountId":"a2","calendarId":"c5"}],"hiddenCalendarsRevision":1,"events":[)";
    for (int i = 0; i < kEvents; ++i) {
        int calendar = i % 6;
        double start = kFirstDay + (i * 7919 % 365) * 86400.0 + (7 + i % 12) * 3600.0 + (i % 4) * 900;
        bool allDay = i % 10 == 0;
        if (allDay)
            start = kFirstDay + (i * 7919 % 365) * 86400.0;
        double end = allDay ? start + 86400.0 * (1 + i % 3) : start + (i % 20 == 0 ? 86400.0 * 2 : 1800.0 + (i % 3) * 1800);
        text += (i ? "," : "");
        text += R"({"id":"evt)" + std::to_string(i) + R"(","accountId":"a)" + std::to_string(calendar % 3) +
                R"(","calendarIds":["c)" + std::to_string(calendar) + R"("],"calendarName":"Calendar )" +
                std::to_string(calendar) + R"(","summary":"Meeting number )" + std::to_string(i) +
                R"( about the quarterly plan","startTime":)" + std::to_string(static_cast<long long>(start * 1000)) +
                R"(,"endTime":)" + std::to_string(static_cast<long long>(end * 1000)) +
                R"(,"isAllDay":)" + (allDay ? "true" : "false") + R"(,"eventType":)" +
                (i % 25 == 0 ? "9" : "0") + R"(,"isCompleted":)" + (i % 50 == 0 ? "true" : "false") +
                R"(,"colorHex":")" + colors[i % 8] + R"(","myResponseStatus":)" + std::to_string(i % 5 - 1) +
                (i % 3 == 0 ? R"(,"conferenceUrl":"https://meet.google.com/abc-defg-hij")" : "") +
                (i % 4 == 0 ? R"(,"location":"Room )" + std::to_string(i % 40) + R"(, Main Building")" : std::string()) +
                R"(,"organizerEmail":"boss@example.com","webUrl":"https://calendar.example.com/event?eid=)" +
                std::to_string(i) + R"("})";
    }
    text += R"(],"activeAccountId":"a0","isOffline":false,"lastSyncedAt":1767225600000,"showCompletedTasks":false})";
    return text;
}

struct Setup {
    Setup()
    {
        static int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        rpc::HelperLog::setStandardErrorDescriptor(devNull);
        platform::unifiedlog::setSink(std::make_shared<platform::RecordingLogSink>());
        platform::setCurrentLocale(platform::Locale("en_US"));
        platform::setCurrentTimeZone(*platform::TimeZone::named("America/New_York"));
    }
    std::string text = snapshotText();
    rpc::JSONDict snapshot = *rpc::parseJSON(text)->dictValue();
    platform::ManualClock clock{kFirstDay};
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

void readDerivedLists(const calvora::TrayModel& model)
{
    benchmark::DoNotOptimize(model.filteredEvents().size());
    benchmark::DoNotOptimize(model.groupedScheduleDays().size());
    benchmark::DoNotOptimize(model.scheduleFeedItems().size());
    benchmark::DoNotOptimize(model.densityDotsByDay().size());
}

void BM_ParseSnapshotText(benchmark::State& state)
{
    const auto& text = setup().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(rpc::parseJSON(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSnapshotText)->Unit(benchmark::kMillisecond);

// update(from:) on a fresh model each time, with or without the first reads.
void timeFreshUpdates(benchmark::State& state, bool readLists)
{
    auto& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<calvora::TrayModel>(s.clock);
        state.ResumeTiming();
        model->update(s.snapshot);
        if (readLists)
            readDerivedLists(*model);
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

void BM_UpdateAndFirstReads(benchmark::State& state) { timeFreshUpdates(state, true); }
BENCHMARK(BM_UpdateAndFirstReads)->Unit(benchmark::kMillisecond);

void BM_UpdateOnly(benchmark::State& state) { timeFreshUpdates(state, false); }
BENCHMARK(BM_UpdateOnly)->Unit(benchmark::kMillisecond);

void BM_RepeatedSnapshot(benchmark::State& state)
{
    auto& s = setup();
    calvora::TrayModel model(s.clock);
    model.update(s.snapshot);
    readDerivedLists(model);
    for (auto _ : state) {
        model.update(s.snapshot); // equal: nothing stored, caches kept
        readDerivedLists(model);
    }
}
BENCHMARK(BM_RepeatedSnapshot)->Unit(benchmark::kMillisecond);

void BM_SecondReads(benchmark::State& state)
{
    auto& s = setup();
    calvora::TrayModel model(s.clock);
    model.update(s.snapshot);
    readDerivedLists(model);
    for (auto _ : state)
        readDerivedLists(model);
}
BENCHMARK(BM_SecondReads)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
