// The Focus filter "Filter Calendars": which accounts and calendars stay
// active during a Focus and whether silenced accounts are also blocked.
// Applying it (`perform`) replaces "focus-filter.json" whole and posts the
// change notification the helper follows. A plain value; `perform` may run
// on any thread (only the logger is shared).
#pragma once

#include "app-intents-extension/Sources/CalvoraAppIntents/AppIntentsLogger.h"
#include "app-intents-extension/Sources/CalvoraAppIntents/CalvoraAccountEntity.h"
#include "app-intents-extension/Sources/CalvoraAppIntents/CalvoraCalendarEntity.h"
#include "app-intents-extension/Sources/CalvoraAppIntents/ExtensionLocations.h"
#include "Platform/Clock.h"
#include "Platform/DisplayRepresentation.h"
#include "Platform/DistributedNotificationCenter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvora {

struct CalvoraFocusFilterError {
    enum class Case { stateWriteFailed };
    Case kind = Case::stateWriteFailed;

    // "Calvora could not save the Focus filter. Check that Calvora is installed in /Applications."
    std::string localizedDescription() const;
    bool operator==(const CalvoraFocusFilterError&) const = default;
};

// What applying a filter works with; each member left empty is the
// program's own.
struct FocusFilterServices {
    AppIntentsLogger* logger = nullptr;
    ExtensionLocations locations;
    const platform::Clock* clock = nullptr;
    platform::DistributedNotificationCenter* center = nullptr;
};

class CalvoraFocusFilter {
public:
    static constexpr std::string_view kFileName = "focus-filter.json";
    static constexpr std::string_view kChangeNotification = "com.duzozozizu.calvora.focusFilterChanged";
    static constexpr std::string_view kTitle = "Filter Calendars";
    static constexpr std::string_view kDescription =
        "Choose which accounts and calendars stay active during this Focus. "
        "The rest are silenced and left out of the menu bar and the popover.";

    // The three parameters as the Focus settings show them, in order.
    struct Parameter {
        std::string_view name, type, title, description;
        std::optional<bool> defaultValue;
    };
    static constexpr Parameter kParameters[] = {
        {"accounts", "[CalvoraAccountEntity]", "Accounts", "Turning an account off silences every calendar it has.",
         std::nullopt},
        {"calendars", "[CalvoraCalendarEntity]", "Calendars",
         "Pick which individual calendars remain active for unsilenced accounts.", std::nullopt},
        {"preventAccess", "Bool", "Prevent Access to Silenced Accounts",
         "Gray out silenced accounts so they cannot be opened.", false},
    };

    std::vector<CalvoraAccountEntity> accounts;
    std::vector<CalvoraCalendarEntity> calendars;
    bool preventAccess = false;

    // A new filter: every account and every calendar of the accounts file
    // (read once for each list), preventAccess off.
    CalvoraFocusFilter();
    CalvoraFocusFilter(const CalvoraAccountQuery& accountQuery, const CalvoraCalendarQuery& calendarQuery);
    // A filter with the given choice.
    CalvoraFocusFilter(std::vector<CalvoraAccountEntity> accounts, std::vector<CalvoraCalendarEntity> calendars,
                       bool preventAccess);

    // Exactly one: a new filter.
    static std::vector<CalvoraFocusFilter> suggestedFocusFilters(
        const CalvoraAccountQuery& accountQuery = CalvoraAccountQuery(),
        const CalvoraCalendarQuery& calendarQuery = CalvoraCalendarQuery());

    // Title: the account names joined by ", ", or "No Accounts". Subtitle:
    // "Others silenced and blocked" or "Others silenced". No image.
    platform::DisplayRepresentation displayRepresentation() const;

    // The file's text: "activeAccounts", "activeCalendars", "isFilterActive",
    // "preventAccess" and "timestamp" (seconds since 1970), pretty-printed.
    std::string fileText(double timestamp) const;

    // Writes the file atomically into the group container (else the
    // Application Support folder, which must exist) and posts the change
    // notification. Nothing on success; on failure nothing is written or
    // posted and the previous file stays. A failed posting is logged and
    // still a success: the helper reads the file at its next start.
    std::optional<CalvoraFocusFilterError> perform(const FocusFilterServices& services = {}) const;
};

} // namespace calvora
