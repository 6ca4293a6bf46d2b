// The widget extension as a one-shot command, standing in for the system's
// calls into it:
//   describe                          the widgets in gallery order
//   entities [--ids JSON]             the calendars a widget may show
//   placeholder|snapshot|timeline --kind K --family F [--selection JSON]
//       [--now ISO8601] [--text]      the entries with their views
// Output goes to `out` (JSON, or the views' text dumps with --text), errors
// to `err`. Runs on the program's main thread.
#pragma once

#include "CalvoraHelperLib/Widgets/WidgetsLogger.h"
#include "Platform/Clock.h"
#include "widgets/CalendarSelection.h"

#include <string>
#include <vector>

namespace calvora {

struct WidgetsProgramServices {
    // Reads the snapshot file; every request reads it anew.
    SnapshotLoader load;
    WidgetsLogger* logger = nullptr;
    // The instant when --now is not given.
    const platform::Clock* clock = nullptr;
};

namespace WidgetsProgramStatus {
inline constexpr int ok = 0;
// A command, flag or value the program does not accept.
inline constexpr int usage = 2;
} // namespace WidgetsProgramStatus

// `arguments` without the program's name. Answers the exit status.
int runWidgetsProgram(const std::vector<std::string>& arguments, const WidgetsProgramServices& services,
                      std::string& out, std::string& err);

} // namespace calvora
