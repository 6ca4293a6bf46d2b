// The Focus-filter extension program: one call of the system into the
// extension per run (see AppIntentsCommand.h), its log lines mirrored on
// standard error.

#include "CalvoraHelperLib/Core/ExtensionProgramEnd.h"
#include "CalvoraHelperLib/Core/ProductNames.h"
#include "app-intents-extension/Sources/CalvoraAppIntents/AppIntentsCommand.h"
#include "app-intents-extension/Sources/CalvoraAppIntents/AppIntentsLogger.h"
#include "Platform/DistributedNotificationCenter.h"
#include "Platform/FileDescriptor.h"

#include <string_view>
#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace calvora;
    platform::ProgramNames::set(productNames()); // before any platform service
    platform::ignoreBrokenPipeSignal();
    ExtensionLogFile::setMirrorDescriptor(STDERR_FILENO);
    // Why the change notification cannot go out is logged, as in the helper.
    platform::DistributedNotificationCenter::defaultCenter().setWarningHandler(
        [](const std::string& message) { AppIntentsLogger::shared().error(message); });
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    AppIntentsCommandResult result = runAppIntentsCommand(arguments);
    AppIntentsLogger::shared().drain(); // the log lines come before the answer
    return endExtensionProgram(result.status, result.out, result.err, [](std::string_view message) {
        AppIntentsLogger::shared().error(message);
        AppIntentsLogger::shared().drain();
    });
}
