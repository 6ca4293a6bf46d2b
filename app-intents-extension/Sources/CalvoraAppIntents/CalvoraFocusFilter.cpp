/*
 * Builds, describes and applies the Focus filter. New filters take every entity the two queries
 * load, and the title and subtitle come from the chosen entities and the flag. perform serializes
 * the choice with a timestamp, writes it atomically where ExtensionLocations points, then posts
 * the change notification. A failure to find or write the file returns the one error kind and is
 * logged.
 */
#include "app-intents-extension/Sources/CalvoraAppIntents/CalvoraFocusFilter.h"

#include "HelperRPC/JSON.h"
#include "Platform/FileAccess.h"
#include "Platform/Localization.h"

namespace calvora {

std::string CalvoraFocusFilterError::localizedDescription() const
{
    return platform::localization::localized(
        "Calvora could not save the Focus filter. Check that Calvora is installed in /Applications.");
}

CalvoraFocusFilter::CalvoraFocusFilter() : CalvoraFocusFilter(CalvoraAccountQuery(), CalvoraCalendarQuery()) {}

CalvoraFocusFilter::CalvoraFocusFilter(const CalvoraAccountQuery& accountQuery,
                                       const CalvoraCalendarQuery& calendarQuery)
    : accounts(accountQuery.loadEntities()), calendars(calendarQuery.loadEntities())
{
}

CalvoraFocusFilter::CalvoraFocusFilter(std::vector<CalvoraAccountEntity> accounts,
                                       std::vector<CalvoraCalendarEntity> calendars, bool preventAccess)
    : accounts(std::move(accounts)), calendars(std::move(calendars)), preventAccess(preventAccess)
{
}

std::vector<CalvoraFocusFilter> CalvoraFocusFilter::suggestedFocusFilters(const CalvoraAccountQuery& accountQuery,
                                                                          const CalvoraCalendarQuery& calendarQuery)
{
    return {CalvoraFocusFilter(accountQuery, calendarQuery)};
}

platform::DisplayRepresentation CalvoraFocusFilter::displayRepresentation() const
{
    using platform::localization::localized;
    // Every name, empty ones too, so the separators show how many were chosen.
    std::string title;
    // Accounts "Work", "" and "Home" give "Work, , Home"; only an empty list switches to "No
    // Accounts".
    for (size_t i = 0; i < accounts.size(); ++i)
        title += (i == 0 ? "" : ", ") + accounts[i].name;
    if (accounts.empty())
        title = localized("No Accounts");
    return {title, localized(preventAccess ? "Others silenced and blocked" : "Others silenced"), std::nullopt};
}

std::string CalvoraFocusFilter::fileText(double timestamp) const
{
    rpc::JSONList accountIds, calendarIds;
    for (const auto& account : accounts)
        accountIds.emplace_back(account.id);
    for (const auto& calendar : calendars)
        calendarIds.emplace_back(calendar.id);
    // The filter is written as active when anything is chosen; with both lists empty it is written
    // as inactive.
    const bool isFilterActive = !accountIds.empty() || !calendarIds.empty();
    return rpc::toPrettyJSONText(rpc::JSONDict{
        {"activeAccounts", std::move(accountIds)},
        {"activeCalendars", std::move(calendarIds)},
        {"preventAccess", preventAccess},
        {"isFilterActive", isFilterActive},
        {"timestamp", timestamp},
    });
}

std::optional<CalvoraFocusFilterError> CalvoraFocusFilter::perform(const FocusFilterServices& services) const
{
    // Null services fall back to the process-wide logger and system clock, and below to the
    // default notification center.
    AppIntentsLogger& logger = services.logger ? *services.logger : AppIntentsLogger::shared();
    const platform::Clock& clock = services.clock ? *services.clock : platform::SystemClock::shared();
    logger.info("perform: " + std::to_string(accounts.size()) + " account(s) and " +
                std::to_string(calendars.size()) + " calendar(s) on, preventAccess: " +
                (preventAccess ? "true" : "false"));
    // clock.now() becomes the file's timestamp, so a pinned clock makes the text repeatable.
    const std::string text = fileText(clock.now());

    auto target = services.locations.file(kFileName);
    // With no group container and no home directory there is no path; the log names getpwuid, the
    // home lookup.
    if (!target) {
        logger.error("getpwuid failed when resolving the home directory");
        return CalvoraFocusFilterError{};
    }
    // writeFileAtomically returns a failure text, none on success; returning here means nothing is
    // posted.
    if (auto failure = platform::writeFileAtomically(*target, text)) {
        logger.error("Failed to write focus-filter.json: " + *failure);
        return CalvoraFocusFilterError{};
    }
    logger.info("Wrote focus-filter.json");

    auto& center = services.center ? *services.center : platform::DistributedNotificationCenter::defaultCenter();
    const std::string name(kChangeNotification);
    // A failed post is logged but the call still succeeds, since the file is already written.
    if (center.post(name))
        logger.info("Posted " + name);
    else
        logger.error("Failed to post " + name);
    return std::nullopt;
}

} // namespace calvora
