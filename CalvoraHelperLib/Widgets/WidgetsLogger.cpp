/*
 * Finds the widget extension's app-group container from the program's Info key and builds the
 * extension logger on it. Each message is written to the log file through ExtensionLogFile and
 * then to the unified log; the level string tags the file line while a flag picks the unified-log
 * type. The shared logger is made once, with the user's home directories and the system clock.
 */
#include "CalvoraHelperLib/Widgets/WidgetsLogger.h"

#include "Platform/GroupContainer.h"
#include "Platform/ProgramIdentity.h"
#include "Platform/UnifiedLog.h"

namespace calvora {

std::optional<std::string> widgetAppGroupId(const platform::ProgramIdentity& identity)
{
    auto identifier = identity.infoString("AppGroupIdentifier");
    // An empty identifier counts as missing, so no container lookup is tried for it.
    if (!identifier || identifier->empty())
        return std::nullopt;
    return identifier;
}

std::optional<std::filesystem::path> widgetAppGroupContainer(const platform::ProgramIdentity& identity,
                                                             const platform::UserDirectories& directories)
{
    auto identifier = widgetAppGroupId(identity);
    if (!identifier)
        return std::nullopt;
    return platform::groupContainer(*identifier, directories);
}

WidgetsLogger& WidgetsLogger::shared()
{
    // Never destroyed: any thread may log while the process exits. Its
    // queue's worker is left running then; lines still queued are lost.
    static WidgetsLogger* logger = new WidgetsLogger([] {
        Options options;
        // The real home is read once here and captured by value in the constructor, whereas the
        // process home stays a function that is asked on every redaction.
        options.realHomeDir = ExtensionLogFile::userDatabaseHome();
        options.processHomeDir = [] { return ExtensionLogFile::processHome(); };
        options.clock = &platform::SystemClock::shared();
        return options;
    }());
    return *logger;
}

WidgetsLogger::WidgetsLogger(Options options)
    : file_(ExtensionLogFile::Naming{std::string(kLogFileName), std::string(kOldLogFileName),
                                     std::string(kCategory), std::string(kQueueLabel)},
            ExtensionLogFile::Options{
                std::move(options.container),
                options.maxSizeBytes,
                // Read once, when the logger is made.
                [home = std::move(options.realHomeDir)] { return home; },
                std::move(options.processHomeDir),
                options.clock,
            })
{
}

void WidgetsLogger::info(std::string_view message)
{
    log("info", message, false);
}

void WidgetsLogger::warn(std::string_view message)
{
    log("warn", message, true);
}

void WidgetsLogger::error(std::string_view message)
{
    log("error", message, true);
}

void WidgetsLogger::log(std::string_view level, std::string_view message, bool errorType)
{
    // The file write comes first; warn and error both map to the unified log's error type, and
    // only info maps to info.
    file_.write(level, message);
    platform::unifiedlog::sink()->write(kSubsystem, kCategory,
                                        errorType ? platform::LogType::Error : platform::LogType::Info, message);
}

} // namespace calvora
