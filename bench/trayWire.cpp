// The helper program as the host drives it, over its pipes:
// - 20 "tray.update" requests of 10,000 events, next to the same 20 lines
//   under a method the helper does not know (parsing only);
// - resident size after 500 "tray.update"s of 2,000 events, next to after
//   the first five;
// - wake-ups while idle for two minutes with a tray and a meeting later
//   today (voluntary context switches of all its threads; run it alone with
//   --benchmark_filter=Idle, it takes two minutes).
// Run by hand in a Release build (see bench/trayUpdate.cpp); the helper is
// the CalvoraHelper beside this program.
#include "bench/TraySnapshot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::string helperPath()
{
    char self[4096];
    ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? static_cast<std::size_t>(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + "CalvoraHelper";
}

// One helper process with its standard input and output on pipes and its
// log lines thrown away.
class Helper {
public:
    Helper()
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string path = helperPath();
        char* argv[] = {path.data(), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ) != 0)
            throw std::runtime_error("cannot start " + path);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~Helper()
    {
        ::close(input_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(output_);
    }

    pid_t pid() const { return pid_; }

    void send(const std::string& line)
    {
        std::string framed = line + "\n";
        for (std::size_t written = 0; written < framed.size();) {
            ssize_t n = ::write(input_, framed.data() + written, framed.size() - written);
            if (n <= 0)
                throw std::runtime_error("write");
            written += static_cast<std::size_t>(n);
        }
    }
    // Reads until `count` more replies (lines with "result" or "error") came.
    void awaitReplies(int count)
    {
        while (count > 0) {
            auto newline = buffer_.find('\n');
            if (newline == std::string::npos) {
                char chunk[65536];
                ssize_t n = ::read(output_, chunk, sizeof chunk);
                if (n <= 0)
                    throw std::runtime_error("helper ended");
                buffer_.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            if (line.find("\"result\"") != std::string::npos || line.find("\"error\"") != std::string::npos)
                --count;
        }
    }
    std::string request(int id, const std::string& method, const std::string& params = "{}")
    {
        return R"({"id":)" + std::to_string(id) + R"(,"method":")" + method + R"(","params":)" + params + "}";
    }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
};

// Kibibytes from a "Key:   123 kB" line of /proc/<pid>/status.
long statusValue(const std::string& file, const std::string& key)
{
    std::ifstream status(file);
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}

long voluntarySwitches(pid_t pid)
{
    long total = 0;
    std::string folder = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* tasks = ::opendir(folder.c_str())) {
        while (auto* entry = ::readdir(tasks))
            if (entry->d_name[0] != '.')
                total += statusValue(folder + "/" + entry->d_name + "/status", "voluntary_ctxt_switches");
        ::closedir(tasks);
    }
    return total;
}

void wire(benchmark::State& state, const char* method)
{
    const std::string params = calvora::bench::traySnapshotText(10'000, 1767225600);
    Helper helper;
    helper.send(helper.request(0, "tray.create"));
    helper.awaitReplies(1);
    int id = 1;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i)
            helper.send(helper.request(id++, method, params));
        helper.awaitReplies(20);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 20 * params.size()));
}

void BM_TwentyTrayUpdatesOverTheWire(benchmark::State& state) { wire(state, "tray.update"); }
BENCHMARK(BM_TwentyTrayUpdatesOverTheWire)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwentyUnknownMethodLinesOverTheWire(benchmark::State& state) { wire(state, "tray.nothing"); }
BENCHMARK(BM_TwentyUnknownMethodLinesOverTheWire)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResidentSizeAfter500Updates(benchmark::State& state)
{
    for (auto _ : state) {
        Helper helper;
        std::string status = "/proc/" + std::to_string(helper.pid()) + "/status";
        helper.send(helper.request(0, "tray.create"));
        long afterFive = 0;
        for (int i = 1; i <= 500; ++i) {
            // A different year each time, so every snapshot is new to the model.
            helper.send(helper.request(i, "tray.update",
                                       calvora::bench::traySnapshotText(2'000, 1767225600 + (i % 7) * 86400.0)));
            helper.awaitReplies(i == 1 ? 2 : 1);
            if (i == 5)
                afterFive = statusValue(status, "VmRSS");
        }
        long afterAll = statusValue(status, "VmRSS");
        state.counters["rss_after_5_KiB"] = static_cast<double>(afterFive);
        state.counters["rss_after_500_KiB"] = static_cast<double>(afterAll);
        state.counters["growth_KiB"] = static_cast<double>(afterAll - afterFive);
    }
}
BENCHMARK(BM_ResidentSizeAfter500Updates)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_IdleWakeUpsOverTwoMinutes(benchmark::State& state)
{
    for (auto _ : state) {
        Helper helper;
        auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
        // A meeting an hour from now (later today unless the run starts late
        // in the UTC day; the timer is armed for it either way).
        std::string params = R"({"menuBarDisplayMode":"nextEvent","accounts":[{"id":"a"}],"events":[{"id":"m",)"
                             R"("accountId":"a","summary":"Review","startTime":)" + std::to_string(nowMs + 3'600'000)
                             + R"(,"endTime":)" + std::to_string(nowMs + 5'400'000) + "}]}";
        helper.send(helper.request(1, "tray.create"));
        helper.send(helper.request(2, "tray.update", params));
        helper.awaitReplies(2);
        std::this_thread::sleep_for(std::chrono::seconds(1)); // start-up settles
        long before = voluntarySwitches(helper.pid());
        std::this_thread::sleep_for(std::chrono::seconds(120));
        long after = voluntarySwitches(helper.pid());
        state.counters["wake_ups"] = static_cast<double>(after - before);
    }
}
BENCHMARK(BM_IdleWakeUpsOverTwoMinutes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
