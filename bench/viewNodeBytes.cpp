// What the view layer's nodes cost in memory: an agenda card of a typical
// event (a call, a place, a reply state) built, then copied (a surface
// keeps a copy of what it shows), counted by a counting allocator: the heap
// bytes the card holds (the allocator's usable sizes), the allocations made
// to build or copy it, its nodes and the size of one node.
// Run by hand in a Release build:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALVORA_BENCH=ON
//   ninja -C build-release bench_viewNodeBytes && build-release/bin/bench_viewNodeBytes
#include "CalvoraHelperLib/EventViews/EventCardView.h"
#include "HelperRPC/JSON.h"
#include "Platform/DateEnvironment.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// Bytes held (as the allocator counts them) and allocations made.
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> allocations{0};

void release(void* p) noexcept
{
    if (p)
        liveBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = std::malloc(size ? size : 1)) {
        liveBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
        allocations.fetch_add(1, std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }

namespace {

using platform::ui::ViewNode;

constexpr double kDay = 1767225600; // 2026-01-01T00:00:00Z

calvora::TrayEvent typicalEvent()
{
    const char* json = R"({"id":"evt42","accountId":"a0","calendarIds":["c0"],"calendarName":"Calendar 0",)"
                       R"("summary":"Meeting number 42 about the quarterly plan","startTime":1767258000000,)"
                       R"("endTime":1767261600000,"isAllDay":false,"eventType":0,"colorHex":"#1a73e8",)"
                       R"("myResponseStatus":1,"conferenceUrl":"https://meet.example.com/abc-defg-hij",)"
                       R"("location":"Room 12, Main Building","organizerEmail":"boss@example.com",)"
                       R"("webUrl":"https://calendar.example.com/event?eid=42"})";
    return calvora::TrayEvent::decode(*rpc::parseJSON(json)->dictValue(), kDay);
}

calvora::EventCardView card(const calvora::TrayEvent& event)
{
    calvora::EventCardView view{.event = event, .style = calvora::EventCardStyle::agenda, .date = kDay};
    view.onSelect = [] {};
    view.onJoinCall = [](const std::string&, const std::string&) {};
    view.onOpenUrl = [](const std::string&, const std::string&) {};
    view.onRsvp = [](const std::string&) {};
    view.onDelete = [](const calvora::TrayEvent&) {};
    view.onComplete = [](const calvora::TrayEvent&, bool) {};
    return view;
}

int countNodes(const ViewNode& node)
{
    int count = 1;
    for (const auto* layers : {&node.children, &node.backgrounds, &node.overlays})
        for (const auto& child : *layers)
            count += countNodes(child);
    return count;
}

void setUp()
{
    platform::setCurrentLocale(platform::Locale("en_US"));
    platform::setCurrentTimeZone(*platform::TimeZone::named("UTC"));
}

void BM_AgendaCardBuilt(benchmark::State& state)
{
    setUp();
    auto event = typicalEvent();
    auto view = card(event);
    calvora::EventViewContext context;
    std::size_t bytes = 0, count = 0;
    int nodes = 0;
    for (auto _ : state) {
        std::size_t bytesBefore = liveBytes, countBefore = allocations;
        ViewNode node = view.body(context);
        bytes = liveBytes - bytesBefore;
        count = allocations - countBefore;
        nodes = countNodes(node);
        benchmark::DoNotOptimize(node);
    }
    state.counters["heapBytes"] = static_cast<double>(bytes);
    state.counters["allocations"] = static_cast<double>(count);
    state.counters["nodes"] = nodes;
    state.counters["sizeofViewNode"] = sizeof(ViewNode);
}
BENCHMARK(BM_AgendaCardBuilt);

void BM_AgendaCardCopied(benchmark::State& state)
{
    setUp();
    auto event = typicalEvent();
    calvora::EventViewContext context;
    ViewNode node = card(event).body(context);
    std::size_t bytes = 0, count = 0;
    for (auto _ : state) {
        std::size_t bytesBefore = liveBytes, countBefore = allocations;
        ViewNode copy = node;
        bytes = liveBytes - bytesBefore;
        count = allocations - countBefore;
        benchmark::DoNotOptimize(copy);
    }
    state.counters["heapBytes"] = static_cast<double>(bytes);
    state.counters["allocations"] = static_cast<double>(count);
}
BENCHMARK(BM_AgendaCardCopied);

} // namespace

BENCHMARK_MAIN();
