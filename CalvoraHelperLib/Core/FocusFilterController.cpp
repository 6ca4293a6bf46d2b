/*
 * Keeps the Focus filter that the helper applies. setup registers the controller with the tray
 * model and the change notification, then load reads the file through FocusFilterFile and passes
 * the lists to apply. apply publishes each field through objectWillChange, logs, rewrites the
 * settings status, raises the tray model's revision, sends "focusFilter.changed" when a transport
 * is set and runs onFilterChanged. prune removes entries for accounts the tray model no longer
 * lists and applies again. isSilenced and isAccountSilenced answer from the held sets together
 * with the tray model's current accounts and calendars.
 */
#include "CalvoraHelperLib/Core/FocusFilterController.h"

#include "HelperRPC/HelperLog.h"
#include "Platform/Localization.h"

#include <algorithm>

namespace calvora {

namespace {

// Builds the key stored in activeCalendars_: "a1" and "work" give "a1|work".
std::string entry(std::string_view accountId, std::string_view calendarId)
{
    std::string text(accountId);
    text += '|';
    text += calendarId;
    return text;
}

// Copies the texts into a JSON list for the event's payload.
rpc::JSONList jsonList(const std::vector<std::string>& texts)
{
    return rpc::JSONList(texts.begin(), texts.end());
}

} // namespace

FocusFilterController::FocusFilterController(TrayModel& tray, SettingsModel& settings,
                                             platform::DistributedNotificationCenter& notifications,
                                             Locations locations)
    : tray_(tray), settings_(settings), notifications_(notifications), locations_(std::move(locations))
{
}

// Undoes only what setup did, so a controller that was never set up touches neither the
// notification center nor the tray model.
FocusFilterController::~FocusFilterController()
{
    if (observer_)
        notifications_.removeObserver(*observer_);
    if (isTrayFilter_)
        tray_.setFocusFilter(nullptr);
}

FocusFilterController& FocusFilterController::shared()
{
    // Never destroyed: the observer and the tray model's reference live for
    // the whole process.
    static auto* controller = new FocusFilterController(
        TrayModel::shared(), SettingsModel::shared(), platform::DistributedNotificationCenter::defaultCenter(),
        Locations{platform::Environment::process(), platform::ProgramIdentity::shared(),
                  [] { return platform::UserDirectories::current(); }});
    return *controller;
}

// Calling setup again replaces the transport, but the registration and the observer are made once,
// guarded by isTrayFilter_ and observer_; every call still reloads.
void FocusFilterController::setup(std::shared_ptr<rpc::StdioTransport> transport)
{
    transport_ = std::move(transport);
    if (!isTrayFilter_) {
        tray_.setFocusFilter(this);
        isTrayFilter_ = true;
    }
    if (!observer_)
        observer_ = notifications_.addObserver(kChangedNotification, [this] { load(); });
    load();
}

void FocusFilterController::load()
{
    // The directories are fetched anew on each load, so a changed home or container is picked up.
    auto directories = locations_.directories();
    auto choice = FocusFilterFile::read({locations_.environment, directories, locations_.identity});
    // A missing or unreadable file clears the filter. Both lists are empty, so isFilterActive_
    // becomes false, and prune is skipped.
    if (!choice) {
        apply({}, {}, false);
        return;
    }
    apply(choice->activeAccounts, choice->activeCalendars, choice->preventAccess);
    // Runs on the sets apply has just stored. When it drops entries it calls apply a second time,
    // so one load can report two changes.
    prune(trayAccountIds());
}

void FocusFilterController::apply(const std::vector<std::string>& accounts, const std::vector<std::string>& calendars,
                                  bool preventAccess)
{
    // Each publish sends objectWillChange before its field changes, so observers hear four sends
    // per apply even when no value differs.
    publish(activeAccounts_, std::set<std::string>(accounts.begin(), accounts.end()));
    publish(activeCalendars_, std::set<std::string>(calendars.begin(), calendars.end()));
    publish(preventAccess_, preventAccess);
    // preventAccess alone never activates the filter; only a non-empty list does.
    publish(isFilterActive_, !accounts.empty() || !calendars.empty());

    if (isFilterActive_)
        rpc::HelperLog::info("Focus", "Filter active: " + std::to_string(accounts.size()) + " account(s) and "
                                          + std::to_string(calendars.size()) + " calendar(s) stay on");
    else
        rpc::HelperLog::info("Focus", "No filter; everything stays on");

    updateSettingsStatus();
    // The revision rises by one on every apply, whether or not the values changed.
    tray_.setFocusFilterRevision(tray_.focusFilterRevision() + 1);
    // Before setup there is no transport, so no event goes out.
    if (transport_)
        transport_->sendEvent("focusFilter.changed", rpc::JSONDict{{"activeAccounts", jsonList(accounts)},
                                                                   {"activeCalendars", jsonList(calendars)},
                                                                   {"preventAccess", preventAccess},
                                                                   {"isFilterActive", isFilterActive_}});
    if (onFilterChanged)
        onFilterChanged();
}

void FocusFilterController::prune(const std::set<std::string>& accountIds)
{
    if (accountIds.empty())
        return; // before the host's first snapshot the filter stays as read
    std::vector<std::string> keptAccounts, keptCalendars;
    for (const auto& account : activeAccounts_)
        if (accountIds.count(account))
            keptAccounts.push_back(account);
    // Entries without a bar name no account and are kept. With accounts {a1}, "a1|work" stays,
    // "a2|home" goes and "work" stays.
    for (const auto& calendar : activeCalendars_) {
        auto bar = calendar.find('|');
        if (bar == std::string::npos || accountIds.count(calendar.substr(0, bar)))
            keptCalendars.push_back(calendar);
    }
    // When every entry survives, nothing is logged or applied again, which also ends the
    // prune-apply chain.
    if (keptAccounts.size() == activeAccounts_.size() && keptCalendars.size() == activeCalendars_.size())
        return;
    // Counts only dropped account entries; calendar entries dropped for accounts that had no
    // account entry do not add to it.
    rpc::HelperLog::info("Focus", "Dropped filter entries for "
                                      + std::to_string(activeAccounts_.size() - keptAccounts.size())
                                      + " removed account(s)");
    // Both lists come from ordered sets, so they are already sorted by
    // character code.
    apply(keptAccounts, keptCalendars, preventAccess_);
}

std::set<std::string> FocusFilterController::trayAccountIds() const
{
    std::set<std::string> ids;
    for (const auto& account : tray_.accounts())
        ids.insert(account.id);
    return ids;
}

// Example: active accounts {a1}, calendars {"a1|work"}, and the tray lists work and home for a1.
// Then home is silenced and work is not. A chosen account with no calendar entries while the tray
// lists calendars for it has all of them silenced.
bool FocusFilterController::isSilenced(std::string_view calendarId, std::string_view accountId) const
{
    if (!isFilterActive_)
        return false;
    if (!activeAccounts_.count(std::string(accountId)))
        return true;
    if (isWhollyActive(accountId))
        return false;
    // A calendar stays on if any of its alias names was chosen for this account.
    for (const auto& name : aliases(calendarId, accountId))
        if (activeCalendars_.count(entry(accountId, name)))
            return false;
    return true;
}

bool FocusFilterController::isWhollyActive(std::string_view accountId) const
{
    // An account of which the tray model knows no calendar is wholly active.
    for (const auto& calendar : tray_.availableCalendars())
        if (calendar.accountId == accountId && !activeCalendars_.count(entry(accountId, calendar.id)))
            return false;
    return true;
}

// The email comes from the tray model's matching account. If calendarId is "primary", the account
// id or that email, all of these names are aliases; otherwise only the id itself. For account a1
// with no email, "primary" gives {"primary", "a1"}.
std::set<std::string> FocusFilterController::aliases(std::string_view calendarId, std::string_view accountId) const
{
    std::string email;
    for (const auto& account : tray_.accounts())
        if (account.id == accountId) {
            email = account.email;
            break;
        }
    // An empty email is never compared, so an empty calendarId cannot match an account that has no
    // email.
    if (calendarId == "primary" || calendarId == accountId || (!email.empty() && calendarId == email)) {
        std::set<std::string> names{std::string(calendarId), "primary", std::string(accountId)};
        if (!email.empty())
            names.insert(email);
        return names;
    }
    return {std::string(calendarId)};
}

// An account is silenced when it is not chosen, or when every calendar the tray lists for it is
// silenced.
bool FocusFilterController::isAccountSilenced(std::string_view accountId) const
{
    if (!isFilterActive_)
        return false;
    if (!activeAccounts_.count(std::string(accountId)))
        return true;
    bool any = false;
    for (const auto& calendar : tray_.availableCalendars()) {
        if (calendar.accountId != accountId)
            continue;
        any = true;
        if (!isSilenced(calendar.id, accountId))
            return false;
    }
    // A chosen account with no listed calendars is not silenced.
    return any;
}

void FocusFilterController::updateSettingsStatus()
{
    using platform::localization::localized;
    using platform::localization::localizedFormat;
    // Counts the chosen accounts, not the accounts the tray lists.
    auto count = static_cast<std::int64_t>(activeAccounts_.size());
    if (!isFilterActive_)
        settings_.setFocusFilterStatus(localized("Inactive (All calendars active)"));
    else if (preventAccess_)
        settings_.setFocusFilterStatus(localizedFormat("Active: %lld accounts visible (others hidden)", {count}));
    else
        settings_.setFocusFilterStatus(localizedFormat("Active: %lld accounts active (others silenced)", {count}));
}

} // namespace calvora
