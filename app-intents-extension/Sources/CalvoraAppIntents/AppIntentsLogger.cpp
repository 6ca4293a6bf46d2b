/*
 * Sends each message to the unified log under the extension's subsystem and category, then hands
 * it to an ExtensionLogFile that writes it as a file line at the matching level. One process-wide
 * instance is built on first use from the extension's locations.
 */
#include "app-intents-extension/Sources/CalvoraAppIntents/AppIntentsLogger.h"

#include "app-intents-extension/Sources/CalvoraAppIntents/ExtensionLocations.h"
#include "Platform/UnifiedLog.h"

#include <string>

namespace calvora {

AppIntentsLogger& AppIntentsLogger::shared()
{
    // Never destroyed: any thread may log while the process exits; the
    // program drains it before it returns.
    static AppIntentsLogger* logger = new AppIntentsLogger([] {
        // The options hold lambdas, so the group container and home directories are looked up
        // whenever the log file asks for them, not once here.
        ExtensionLogFile::Options options;
        options.container = [] { return ExtensionLocations().groupContainer(); };
        options.realHomeDir = [] { return ExtensionLogFile::userDatabaseHome(); };
        options.processHomeDir = [] { return ExtensionLogFile::processHome(); };
        return options;
    }());
    return *logger;
}

AppIntentsLogger::AppIntentsLogger(ExtensionLogFile::Options options)
    : file_(ExtensionLogFile::Naming{std::string(kLogFileName), std::string(kOldLogFileName),
                                     std::string(kCategory), std::string(kQueueLabel)},
            std::move(options))
{
}

void AppIntentsLogger::info(std::string_view message)
{
    // The unified log gets the message before the file line is queued, at the same level.
    platform::unifiedlog::sink()->write(kSubsystem, kCategory, platform::LogType::Info, message);
    file_.write("info", message);
}

void AppIntentsLogger::error(std::string_view message)
{
    platform::unifiedlog::sink()->write(kSubsystem, kCategory, platform::LogType::Error, message);
    file_.write("error", message);
}

} // namespace calvora
