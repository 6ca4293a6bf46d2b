// The Focus filter's calendar entities, as the system's pickers list them
// (the calendar's name, with its account's in front when there are several
// accounts; the account's e-mail address or name; a round colour dot), and
// the query that offers them from the accounts file. Plain values; any thread.
#pragma once

#include "app-intents-extension/Sources/CalvoraAppIntents/AccountsFile.h"
#include "app-intents-extension/Sources/CalvoraAppIntents/EntityQuery.h"
#include "Platform/DisplayRepresentation.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvora {

struct CalvoraCalendarEntity {
    static constexpr std::string_view kTypeDisplayName = "Calvora Calendar";

    std::string id;       // account id, "|", calendar id
    std::string name;     // the calendar's name, "<account> · <calendar>" with two or more accounts
    std::string detail;   // the account's e-mail address, else its name
    std::string colorHex; // the calendar's colour

    bool operator==(const CalvoraCalendarEntity&) const = default;

    // Title `name`, subtitle `detail`, a 48 × 48 colour dot, or no image
    // when the dot cannot be drawn.
    platform::DisplayRepresentation displayRepresentation() const;

    // One entity per calendar, account by account, in order.
    static std::vector<CalvoraCalendarEntity> entitiesOf(const std::vector<AccountsFile::Account>& accounts);
};

using CalvoraCalendarQuery = EntityQuery<CalvoraCalendarEntity>;

} // namespace calvora
