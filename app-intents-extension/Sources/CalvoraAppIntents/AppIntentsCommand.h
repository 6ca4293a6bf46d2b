// The Focus-filter extension as a one-shot command, standing in for the
// system's calls into it: a verb and its flags in, JSON out.
//   describe                                  the intent: title, description, parameters
//   entities accounts|calendars [--ids JSON]  the entities (images as base64 PNG)
//   suggested                                 the suggested filters
//   display --params JSON                     a filter's title and subtitle
//   perform --params JSON                     apply a filter: "{}" on success
//   --help                                    the usage, on the output
// --params is {"accounts":[ids],"calendars":[ids],"preventAccess":bool};
// the ids are resolved through the queries, as the system resolves stored
// entities; `perform` with ids to check and an accounts file that is there
// but cannot be read saves nothing (the previous filter stays). --now
// ISO8601 pins the clock. Exit status 0 on success, 1 when the filter is not
// saved (why on the error output and in the log), 2 for arguments that
// cannot be used (nothing is done then). Any thread.
#pragma once

#include "app-intents-extension/Sources/CalvoraAppIntents/AccountsFile.h"
#include "app-intents-extension/Sources/CalvoraAppIntents/CalvoraFocusFilter.h"

#include <string>
#include <vector>

namespace calvora {

struct AppIntentsCommandServices {
    // The accounts; AccountsFile::read() when empty.
    AccountsFile::Loader load;
    // What `perform` works with; its clock is replaced by --now.
    FocusFilterServices perform;
};

struct AppIntentsCommandResult {
    int status = 0;
    std::string out; // one JSON text and a line feed, or nothing
    std::string err; // an error text and a line feed, or nothing
};

AppIntentsCommandResult runAppIntentsCommand(const std::vector<std::string>& arguments,
                                             const AppIntentsCommandServices& services = {});

} // namespace calvora
