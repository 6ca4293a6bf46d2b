/*
 * Keeps the settings window's copy of the host's settings and lists, and turns each user change
 * into one "settings.changed" event. Every setting is named once in settingTable. update walks
 * that table and uses std::visit to pick the hostValue overload for each member's type, so the
 * host's values are stored without being reported. Each setter goes through assign, which
 * publishes the value, looks up its key and sends it. Alert mutes are "account|calendar" entries,
 * with bare calendar ids still honoured, and the per-calendar and per-account methods rewrite that
 * list as a whole.
 */
#include "CalvoraHelperLib/Settings/SettingsModel.h"

#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "HelperRPC/LenientJSON.h"
#include "Platform/Localization.h"

#include <algorithm>
#include <set>

namespace calvora {

using rpc::AnyCodable;

namespace {

// A setting's value in the host's settings object, only when it has the
// setting's own JSON kind; the member pointer picks the kind.
std::optional<std::string> hostValue(const rpc::JSONDict& settings, const char* key, std::string SettingsModel::*)
{
    // The unnamed member pointer only chooses this overload inside update's std::visit. A missing
    // key, or a value of another kind, gives nullopt, and the field keeps its value.
    auto* value = rpc::lenient::string(settings, key);
    return value ? std::optional(*value) : std::nullopt;
}

std::optional<bool> hostValue(const rpc::JSONDict& settings, const char* key, bool SettingsModel::*)
{
    return rpc::lenient::boolean(settings, key);
}

std::optional<std::int64_t> hostValue(const rpc::JSONDict& settings, const char* key, std::int64_t SettingsModel::*)
{
    return rpc::lenient::integer(settings, key);
}

std::optional<std::vector<std::string>> hostValue(const rpc::JSONDict& settings, const char* key,
                                                  std::vector<std::string> SettingsModel::*)
{
    return rpc::lenient::stringList(settings, key);
}

} // namespace

// The Focus status starts as the localized inactive text until the host sends its own.
SettingsModel::SettingsModel(const DefaultHandler& defaultHandler)
    : defaultHandler_(defaultHandler),
      focusFilterStatus_(platform::localization::localized("Inactive (All calendars active)"))
{
}

// Built once, on first call. Its order is the order in which update applies host values.
const std::array<SettingsModel::Setting, 18>& SettingsModel::settingTable()
{
    using M = SettingsModel;
    static const std::array<Setting, 18> table{{
        {"theme", &M::theme_},
        {"launchAtLogin", &M::launchAtLogin_},
        {"addEventAccountPicker", &M::addEventAccountPicker_},
        {"inactiveAccountSuspendMinutes", &M::inactiveAccountSuspendMinutes_},
        {"meetingAlertsEnabled", &M::meetingAlertsEnabled_},
        {"meetingAlertLeadMinutes", &M::meetingAlertLeadMinutes_},
        {"disabledAlertCalendarIds", &M::disabledAlertCalendarIds_},
        {"openLinksIn", &M::openLinksIn_},
        {"alwaysJoinInBrowser", &M::alwaysJoinInBrowser_},
        {"openTodoistLinksInApp", &M::openTodoistLinksInApp_},
        {"showMenuBarIcon", &M::showMenuBarIcon_},
        {"menuBarDisplayMode", &M::menuBarDisplayMode_},
        {"showMenuBarAccountColor", &M::showMenuBarAccountColor_},
        {"dockBadgeMode", &M::dockBadgeMode_},
        {"transparentBackground", &M::transparentBackground_},
        {"hideSidebar", &M::hideSidebar_},
        {"hideTasksTab", &M::hideTasksTab_},
        {"showCompletedTasks", &M::showCompletedTasks_},
    }};
    return table;
}

// Compares the whole variant, so a match needs both the same member type and the same member.
const char* SettingsModel::keyOf(const SettingMember& member)
{
    for (const auto& setting : settingTable())
        if (setting.member == member)
            return setting.key;
    return ""; // not reached: every setter's member is in the table
}

SettingsModel& SettingsModel::shared()
{
    // Never destroyed: claim completions and observers may still run at exit.
    static auto* model = new SettingsModel(DefaultHandler::shared());
    return *model;
}

AnyCodable SettingsModel::jsonValue(const std::vector<std::string>& value)
{
    rpc::JSONList list(value.begin(), value.end());
    return list;
}

void SettingsModel::emit(const std::string& key, AnyCodable value)
{
    // Sends nothing while update runs or before show has handed over a transport. An unchanged
    // value is still sent.
    if (suppressEvents_ || !transport)
        return;
    transport->sendEvent("settings.changed", rpc::JSONDict{{"key", key}, {"value", std::move(value)}});
}

void SettingsModel::update(const rpc::JSONDict& settings)
{
    // Each assign in the loop still publishes to the view, but none of the values goes back to the
    // host.
    suppressEvents_ = true;
    for (const auto& setting : settingTable()) {
        std::visit(
            [&](auto member) {
                if (auto value = hostValue(settings, setting.key, member))
                    assign(member, std::move(*value));
            },
            setting.member);
    }
    suppressEvents_ = false;
}

std::optional<SettingsModel::BrowserProfiles> SettingsModel::decodeBrowserProfiles(const AnyCodable& value)
{
    auto* browsers = value.dictValue();
    if (!browsers)
        return std::nullopt;
    BrowserProfiles profiles;
    // All or nothing: a browser value that is not a list, an element that is not a dictionary, or
    // a member that is not text makes the whole result nullopt. An empty dictionary gives an empty
    // result that is present.
    for (const auto& [browser, list] : *browsers) {
        auto* elements = list.listValue();
        if (!elements)
            return std::nullopt;
        // Created before the inner loop, so a browser with an empty list still appears, with no
        // profiles.
        auto& entries = profiles[browser];
        for (const auto& element : *elements) {
            auto* object = element.dictValue();
            if (!object)
                return std::nullopt;
            std::map<std::string, std::string> entry;
            for (const auto& [key, member] : *object) {
                auto* text = member.stringValue();
                if (!text)
                    return std::nullopt;
                entry.emplace(key, *text);
            }
            entries.push_back(std::move(entry));
        }
    }
    return profiles;
}

std::vector<TrayCalendarItem> SettingsModel::decodeCalendars(const std::vector<rpc::JSONDict>& objects)
{
    std::vector<TrayCalendarItem> calendars;
    calendars.reserve(objects.size());
    for (const auto& object : objects)
        calendars.push_back(TrayCalendarItem::decode(object));
    return calendars;
}

std::vector<TrayAccount> SettingsModel::accountsList() const
{
    std::vector<TrayAccount> list;
    list.reserve(accounts_.size());
    for (const auto& account : accounts_)
        list.push_back(TrayAccount::decode(account));
    return list;
}

std::vector<TrayCalendarItem> SettingsModel::availableCalendars() const
{
    return calendarRows(calendars_, accountsList());
}

std::string SettingsModel::muteEntry(const TrayCalendarItem& calendar)
{
    // Account "a" and calendar "c1" give "a|c1", so two accounts' calendars that share an id are
    // muted separately.
    return calendar.accountId + "|" + calendar.id;
}

std::vector<TrayCalendarItem> SettingsModel::calendarsOf(const std::string& accountId) const
{
    // Each call rebuilds the available calendars, decoding every account, and keeps those of this
    // account in their order.
    std::vector<TrayCalendarItem> result;
    for (auto& calendar : availableCalendars())
        if (calendar.accountId == accountId)
            result.push_back(std::move(calendar));
    return result;
}

bool SettingsModel::isAlertsEnabled(const TrayCalendarItem& calendar) const
{
    // Any publish clears mutedLookupCurrent_, so the set is rebuilt on the first query after any
    // change.
    if (!mutedLookupCurrent_) {
        mutedLookup_ = {disabledAlertCalendarIds_.begin(), disabledAlertCalendarIds_.end()};
        mutedLookupCurrent_ = true;
    }
    // With the list ["a|c1", "c2"]: c1 of account a is muted, c2 of any account is muted, and c1
    // of account b is not.
    return !mutedLookup_.count(muteEntry(calendar)) && !mutedLookup_.count(calendar.id);
}

void SettingsModel::setAlertsEnabled(bool enabled, const TrayCalendarItem& calendar)
{
    auto entry = muteEntry(calendar);
    auto list = disabledAlertCalendarIds_;
    if (enabled) {
        // Both forms are dropped, so a calendar muted by its bare id is unmuted too.
        std::erase_if(list, [&](const std::string& muted) { return muted == entry || muted == calendar.id; });
    } else {
        // Already muted by its own entry: nothing is stored or reported. A calendar muted only by
        // its bare id gets its entry appended.
        if (std::find(list.begin(), list.end(), entry) != list.end())
            return;
        list.push_back(entry);
    }
    setDisabledAlertCalendarIds(std::move(list));
}

bool SettingsModel::isAlertsEnabled(const std::string& accountId) const
{
    auto calendars = calendarsOf(accountId);
    // Also true for an account with no calendars.
    return std::all_of(calendars.begin(), calendars.end(),
                       [this](const TrayCalendarItem& calendar) { return isAlertsEnabled(calendar); });
}

void SettingsModel::setAlertsEnabled(bool enabled, const std::string& accountId)
{
    auto calendars = calendarsOf(accountId);
    if (calendars.empty())
        return;
    std::set<std::string> entries, bareIds;
    for (const auto& calendar : calendars) {
        entries.insert(muteEntry(calendar));
        bareIds.insert(calendar.id);
    }
    auto list = disabledAlertCalendarIds_;
    // Example: account a has c1 and c2, and the list is ["c1", "x"]. Erasing leaves ["x"];
    // disabling then gives ["x", "a|c1", "a|c2"].
    std::erase_if(list, [&](const std::string& muted) { return entries.count(muted) || bareIds.count(muted); });
    if (!enabled)
        list.insert(list.end(), entries.begin(), entries.end()); // a set is in ascending order
    setDisabledAlertCalendarIds(std::move(list));
}

void SettingsModel::refreshHandlers()
{
    namespace lenient = rpc::lenient;
    auto report = defaultHandler_.report();
    std::vector<HandlerRow> rows;
    if (auto* handlers = lenient::objectList(report, "handlers")) {
        for (const auto& element : *handlers) {
            const auto& row = *element.dictValue();
            auto textOf = [&row](const char* key) {
                auto* text = lenient::string(row, key);
                return text ? *text : std::string();
            };
            // A missing text becomes an empty string, and a missing isCalvora becomes false.
            rows.push_back({textOf("target"), textOf("label"), textOf("handler"),
                            lenient::boolean(row, "isCalvora").value_or(false)});
        }
    }
    // A report without "canClaim" counts as no permission.
    publish(canClaimDefaults_, lenient::boolean(report, "canClaim").value_or(false));
    publish(handlerRows_, std::move(rows));
}

void SettingsModel::claimHandler(const std::string& target)
{
    auto claimTarget = DefaultHandler::target(target);
    if (!claimTarget)
        return;
    // The completion holds only a weak reference, so it does nothing once this model is gone. It
    // ignores the claim's result text and rereads the rows either way.
    std::weak_ptr<int> alive = alive_;
    defaultHandler_.claim(*claimTarget, [this, alive](std::optional<std::string>) {
        if (alive.lock())
            refreshHandlers();
    });
}

} // namespace calvora
