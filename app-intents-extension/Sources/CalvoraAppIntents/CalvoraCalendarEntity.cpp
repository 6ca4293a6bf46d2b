/*
 * Flattens every account's calendars into picker entities and draws each one's round colour dot.
 */
#include "app-intents-extension/Sources/CalvoraAppIntents/CalvoraCalendarEntity.h"

#include "app-intents-extension/Sources/CalendarDot/CalendarDot.h"

namespace calvora {

platform::DisplayRepresentation CalvoraCalendarEntity::displayRepresentation() const
{
    return {name, detail, CalendarDot::png(colorHex), false};
}

std::vector<CalvoraCalendarEntity> CalvoraCalendarEntity::entitiesOf(const std::vector<AccountsFile::Account>& accounts)
{
    // With one account or none the account name is left off: two accounts "Work" and "Home" give
    // "Work · Team", a single account gives "Team".
    const bool prefixed = accounts.size() >= 2;
    std::vector<CalvoraCalendarEntity> entities;
    for (const auto& account : accounts)
        for (const auto& calendar : account.calendars)
            entities.push_back({account.id + "|" + calendar.id,
                                prefixed ? account.name + " \u00B7 " + calendar.name : calendar.name,
                                account.email.empty() ? account.name : account.email, calendar.color});
    return entities;
}

} // namespace calvora
