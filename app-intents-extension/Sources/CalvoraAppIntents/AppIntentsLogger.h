// The Focus-filter extension's log: every message goes to the unified log
// and, as one line, to "logs/app-intents-extension.log" in the app-group
// container, rotated to "app-intents-extension.old.log" once it passes
// 5 MiB (the file design both extensions share, ExtensionLogFile). Callable
// from any thread; file work runs in order on the logger's serial queue.
#pragma once

#include "CalvoraHelperLib/Core/ExtensionLogFile.h"

#include <string_view>

namespace calvora {

class AppIntentsLogger {
public:
    static constexpr std::string_view kLogFileName = "app-intents-extension.log";
    static constexpr std::string_view kOldLogFileName = "app-intents-extension.old.log";
    static constexpr std::string_view kSubsystem = "com.duzozozizu.calvora";
    static constexpr std::string_view kCategory = "AppIntents";
    static constexpr std::string_view kQueueLabel = "com.duzozozizu.calvora.app-intents-logger";

    // The process's logger: the group container of ExtensionLocations, the
    // real home looked up for every line, the system clock. Never destroyed.
    static AppIntentsLogger& shared();

    explicit AppIntentsLogger(ExtensionLogFile::Options options);
    AppIntentsLogger(const AppIntentsLogger&) = delete;
    AppIntentsLogger& operator=(const AppIntentsLogger&) = delete;

    // Unified-log type info, then the file line at level "info".
    void info(std::string_view message);
    // Unified-log type error, then the file line at level "error".
    void error(std::string_view message);

    // Waits until every line logged so far has been written.
    void drain() { file_.drain(); }

private:
    ExtensionLogFile file_; // writes the lines still queued when destroyed
};

} // namespace calvora
