// The widget extension's log: every message goes to the unified log and, as
// one line, to "logs/widgets-extension.log" in the app-group container,
// rotated to "widgets-extension.old.log" once it passes 5 MiB. Callable from
// any thread; file work runs in order on the logger's own serial queue.
// The file's design is the one both extensions share (ExtensionLogFile).
#pragma once

#include "CalvoraHelperLib/Core/ExtensionLogFile.h"
#include "Platform/Clock.h"
#include "Platform/ProgramIdentity.h"
#include "Platform/UserDirectories.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace calvora {

// The extension's app-group identifier: the Info key "AppGroupIdentifier",
// none when it is missing, not a text or empty. Read afresh on every call.
std::optional<std::string> widgetAppGroupId(
    const platform::ProgramIdentity& identity = platform::ProgramIdentity::shared());

// The container directory of `widgetAppGroupId()` (made when it is
// missing, platform::groupContainer), or none.
std::optional<std::filesystem::path> widgetAppGroupContainer(
    const platform::ProgramIdentity& identity = platform::ProgramIdentity::shared(),
    const platform::UserDirectories& directories = platform::UserDirectories::current());

class WidgetsLogger {
public:
    static constexpr std::string_view kLogFileName = "widgets-extension.log";
    static constexpr std::string_view kOldLogFileName = "widgets-extension.old.log";
    static constexpr std::string_view kLogsFolder = ExtensionLogFile::kLogsFolder;
    static constexpr std::int64_t kMaxSizeBytes = ExtensionLogFile::kMaxSizeBytes;
    static constexpr std::string_view kSubsystem = "com.duzozozizu.calvora";
    static constexpr std::string_view kCategory = "Widgets";
    static constexpr std::string_view kQueueLabel = "com.duzozozizu.calvora.widgets-logger";

    struct Options {
        // The app-group container, asked again for every line; none drops the line.
        std::function<std::optional<std::filesystem::path>()> container = [] { return widgetAppGroupContainer(); };
        // A file larger than this is rotated before the next line.
        std::int64_t maxSizeBytes = kMaxSizeBytes;
        // The real user's home (user database); shown as "~" in file lines.
        std::optional<std::string> realHomeDir;
        // The process's own home (HOME), asked on every redaction; also "~".
        std::function<std::string()> processHomeDir;
        // The time of each line (the moment it is written).
        const platform::Clock* clock = nullptr;
    };

    // The process's logger, made on first use with the real home directories
    // and the system clock; never destroyed.
    static WidgetsLogger& shared();

    explicit WidgetsLogger(Options options);
    WidgetsLogger(const WidgetsLogger&) = delete;
    WidgetsLogger& operator=(const WidgetsLogger&) = delete;

    // File level "info", unified-log type info.
    void info(std::string_view message);
    // File level "warn", unified-log type error.
    void warn(std::string_view message);
    // File level "error", unified-log type error.
    void error(std::string_view message);

    // The text with the real home directory, then the process's home
    // directory, replaced by "~" (a home that is empty or "/" is left alone).
    std::string redactText(std::string_view text) const { return file_.redactText(text); }

    // Waits until every line logged so far has been written (for tests).
    void drain() { file_.drain(); }

private:
    void log(std::string_view level, std::string_view message, bool errorType);

    ExtensionLogFile file_; // writes the lines still queued when destroyed
};

} // namespace calvora
