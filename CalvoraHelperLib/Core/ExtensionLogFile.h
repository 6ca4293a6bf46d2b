// The log file both extension programs keep in their app-group container:
// one line "[stamp] [level] (Tag) message" per record in "logs/<name>.log",
// rotated to "<name>.old.log" once past a bound, home directories shown as
// "~", line breaks flattened and other control characters escaped
// (`text::oneLineLogText`). Each extension's logger owns one and adds
// its own unified-log records. Any thread; file work runs in order on the
// file's own serial queue. The processes of both extensions share the
// folder: each writer holds an exclusive `flock` on "logs" from its size
// check through the rotation and the append, and a line is in the file
// whole or not at all. A writer waits for that lock a bounded time only: a
// process that holds it on (stopped, frozen) costs a line its place in the
// file, never a caller its answer.
#pragma once

#include "Platform/Clock.h"
#include "Platform/DateFormatter.h"
#include "Platform/SerialQueue.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace calvora {

class ExtensionLogFile {
public:
    static constexpr std::string_view kLogsFolder = "logs";
    static constexpr std::int64_t kMaxSizeBytes = 0x500000; // 5,242,880

    // Where a write can be held (see `Options::onStep`).
    enum class Step {
        waitingForLock, // another writer holds the folder's lock; about to wait (a bounded time) for it
        rotating,       // the size was checked, past the bound; about to rotate
    };

    // What tells one extension's log from the other's.
    struct Naming {
        std::string logFileName;    // "….log"
        std::string oldLogFileName; // "….old.log"
        std::string tag;            // the "(Tag)" of each line
        std::string queueLabel;
    };

    struct Options {
        // The app-group container, asked again for every line; none drops
        // the line. A container that does not exist yet is created.
        std::function<std::optional<std::filesystem::path>()> container;
        // A file larger than this is rotated before the next line.
        std::int64_t maxSizeBytes = kMaxSizeBytes;
        // The real user's home (user database), asked on every redaction.
        std::function<std::optional<std::string>()> realHomeDir;
        // The process's own home, asked on every redaction.
        std::function<std::string()> processHomeDir;
        // The time of each line (the moment it is written); the system clock
        // when none.
        const platform::Clock* clock = nullptr;
        // How long a line waits for the folder's lock while another writer
        // holds it. Past that the line is left out of the file (the mirror
        // and the unified log still have it), and so are the next lines that
        // find the lock taken, without waiting, until that writer lets go.
        std::chrono::milliseconds lockWait{1000};
        // For tests: called on the file's queue at each step reached, so a
        // test can hold one writer there while another goes on. The
        // programs leave it unset.
        std::function<void(Step)> onStep;
    };

    ExtensionLogFile(Naming naming, Options options);
    // Writes the lines still queued.
    ~ExtensionLogFile();
    ExtensionLogFile(const ExtensionLogFile&) = delete;
    ExtensionLogFile& operator=(const ExtensionLogFile&) = delete;

    // Queues one line at the level word ("info", "warn", "error"); returns at once.
    void write(std::string_view level, std::string_view message);

    // The text with the real home directory, then the process's home
    // directory, replaced by "~" (a home that is empty or "/" is left alone).
    std::string redactText(std::string_view text) const;

    // Waits until every line queued so far has been written.
    void drain() { serialQueue_.drain(); }

    // The programs also copy every line, as written to the file, to this
    // descriptor (standard error); -1, the default, copies nothing. Process-wide.
    static void setMirrorDescriptor(int fd);

    // The user-database home and the process's home (HOME, else the former),
    // as the programs redact them.
    static std::optional<std::string> userDatabaseHome();
    static std::string processHome();

private:
    void writeLine(const std::string& level, const std::string& message);
    void appendToFile(const std::string& line);
    bool waitForLock(int logsFolder);
    void step(Step reached);

    struct LockWait;

    const Naming naming_;
    Options options_;
    // "yyyy-MM-dd HH:mm:ss.SSS" in the time zone current at construction.
    platform::DateFormatter dateFormatter_;
    // The wait for the lock that ran out and still goes on; used on the queue only.
    std::shared_ptr<LockWait> lockWaitStillOut_;
    platform::SerialQueue serialQueue_; // last: drained before the rest goes
};

} // namespace calvora
