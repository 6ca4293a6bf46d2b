// tray.update with 10,000 events: parsing the JSON text alone (with either
// reader), next to update(from:) followed by the first read of every derived
// list, and the cached second read. Run by hand in a Release build:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALVORA_BENCH=ON -DCALVORA_TESTS=OFF
//   ninja -C build-release bench_trayUpdate && build-release/bin/bench_trayUpdate
#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "HelperRPC/HelperLog.h"
#include "HelperRPC/JSON.h"
#include "Platform/DateEnvironment.h"
#include "Platform/UnifiedLog.h"
#include "bench/TraySnapshot.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <string>

namespace {

constexpr int kEvents = 10'000;
constexpr double kFirstDay = 1767225600; // 2026-01-01T00:00:00Z

struct Setup {
    Setup()
    {
        static int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        rpc::HelperLog::setStandardErrorDescriptor(devNull);
        platform::unifiedlog::setSink(std::make_shared<platform::RecordingLogSink>());
        platform::setCurrentLocale(platform::Locale("en_US"));
        platform::setCurrentTimeZone(*platform::TimeZone::named("America/New_York"));
    }
    std::string text = calvora::bench::traySnapshotText(kEvents, kFirstDay);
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

// parseJSON, and the reference reader it falls back to, on their own.
template <auto parse>
void BM_ParseSnapshotText(benchmark::State& state)
{
    const auto& text = setup().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(text, nullptr));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSnapshotText<rpc::parseJSON>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSnapshotText<rpc::referenceParseJSON>)->Unit(benchmark::kMillisecond);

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
