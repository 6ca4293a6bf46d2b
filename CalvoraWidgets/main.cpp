// The widget extension program: one request from the command line (see
// widgets/WidgetsProgram.h), answered on standard output, logged to the
// extension log and mirrored on standard error.

#include "CalvoraHelperLib/Core/ExtensionProgramEnd.h"
#include "CalvoraHelperLib/Core/ProductNames.h"
#include "CalvoraHelperLib/Widgets/WidgetsLogger.h"
#include "Platform/FileDescriptor.h"
#include "widgets/WidgetsProgram.h"

#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    using namespace calvora;
    platform::ProgramNames::set(productNames()); // before any platform service
    platform::ignoreBrokenPipeSignal();
    ExtensionLogFile::setMirrorDescriptor(2); // every log line on standard error too

    WidgetsProgramServices services;
    services.load = [] { return WidgetCache::load(); };
    services.logger = &WidgetsLogger::shared();
    services.clock = &platform::SystemClock::shared();

    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string out, err;
    int status = runWidgetsProgram(arguments, services, out, err);
    services.logger->drain(); // the log lines come before the answer
    return endExtensionProgram(status, out, err, [&](std::string_view message) {
        services.logger->error(message);
        services.logger->drain();
    });
}
