#include "CalvoraHelperLib/Settings/SettingsModel.h"

#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "HelperRPC/LenientJSON.h"
#include "Platform/Localization.h"

#include <algorithm>
#include <functional>
#include <set>

namespace calvora {

using rpc::AnyCodable;

namespace {

// One setting as `update` applies it: a function that assigns the value
// under its key only when it has the setting's JSON kind.
using HostSetting = std::function<void(SettingsModel&, const rpc::JSONDict&)>;

HostSetting text(const char* key, void (SettingsModel::*setter)(std::string))
{
    return [key, setter](SettingsModel& model, const rpc::JSONDict& settings) {
        if (auto* value = rpc::lenient::string(settings, key))
            (model.*setter)(*value);
    };
}

HostSetting boolean(const char* key, void (SettingsModel::*setter)(bool))
{
    return [key, setter](SettingsModel& model, const rpc::JSONDict& settings) {
        if (auto value = rpc::lenient::boolean(settings, key))
            (model.*setter)(*value);
    };
}

HostSetting integer(const char* key, void (SettingsModel::*setter)(std::int64_t))
{
    return [key, setter](SettingsModel& model, const rpc::JSONDict& settings) {
        if (auto value = rpc::lenient::integer(settings, key))
            (model.*setter)(*value);
    };
}

HostSetting textList(const char* key, void (SettingsModel::*setter)(std::vector<std::string>))
{
    return [key, setter](SettingsModel& model, const rpc::JSONDict& settings) {
        if (auto value = rpc::lenient::stringList(settings, key))
            (model.*setter)(std::move(*value));
    };
}

// The eighteen settings in their order.
const std::vector<HostSetting>& hostSettings()
{
    using M = SettingsModel;
    static const std::vector<HostSetting> settings = {
        text("theme", &M::setTheme),
        boolean("launchAtLogin", &M::setLaunchAtLogin),
        text("addEventAccountPicker", &M::setAddEventAccountPicker),
        integer("inactiveAccountSuspendMinutes", &M::setInactiveAccountSuspendMinutes),
        boolean("meetingAlertsEnabled", &M::setMeetingAlertsEnabled),
        integer("meetingAlertLeadMinutes", &M::setMeetingAlertLeadMinutes),
        textList("disabledAlertCalendarIds", &M::setDisabledAlertCalendarIds),
        text("openLinksIn", &M::setOpenLinksIn),
        boolean("alwaysJoinInBrowser", &M::setAlwaysJoinInBrowser),
        boolean("openTodoistLinksInApp", &M::setOpenTodoistLinksInApp),
        boolean("showMenuBarIcon", &M::setShowMenuBarIcon),
        text("menuBarDisplayMode", &M::setMenuBarDisplayMode),
        boolean("showMenuBarAccountColor", &M::setShowMenuBarAccountColor),
        text("dockBadgeMode", &M::setDockBadgeMode),
        boolean("transparentBackground", &M::setTransparentBackground),
        boolean("hideSidebar", &M::setHideSidebar),
        boolean("hideTasksTab", &M::setHideTasksTab),
        boolean("showCompletedTasks", &M::setShowCompletedTasks),
    };
    return settings;
}

} // namespace

SettingsModel::SettingsModel(const DefaultHandler& defaultHandler)
    : defaultHandler_(defaultHandler),
      focusFilterStatus_(platform::localization::localized("Inactive (All calendars active)"))
{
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
    if (suppressEvents_ || !transport)
        return;
    transport->sendEvent("settings.changed", rpc::JSONDict{{"key", key}, {"value", std::move(value)}});
}

void SettingsModel::update(const rpc::JSONDict& settings)
{
    suppressEvents_ = true;
    for (const auto& apply : hostSettings())
        apply(*this, settings);
    suppressEvents_ = false;
}

std::optional<SettingsModel::BrowserProfiles> SettingsModel::decodeBrowserProfiles(const AnyCodable& value)
{
    auto* browsers = value.dictValue();
    if (!browsers)
        return std::nullopt;
    BrowserProfiles profiles;
    for (const auto& [browser, list] : *browsers) {
        auto* elements = list.listValue();
        if (!elements)
            return std::nullopt;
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
    return calendar.accountId + "|" + calendar.id;
}

std::vector<TrayCalendarItem> SettingsModel::calendarsOf(const std::string& accountId) const
{
    std::vector<TrayCalendarItem> result;
    for (auto& calendar : availableCalendars())
        if (calendar.accountId == accountId)
            result.push_back(std::move(calendar));
    return result;
}

bool SettingsModel::isAlertsEnabled(const TrayCalendarItem& calendar) const
{
    const auto& muted = disabledAlertCalendarIds_;
    return std::find(muted.begin(), muted.end(), muteEntry(calendar)) == muted.end()
        && std::find(muted.begin(), muted.end(), calendar.id) == muted.end();
}

void SettingsModel::setAlertsEnabled(bool enabled, const TrayCalendarItem& calendar)
{
    auto entry = muteEntry(calendar);
    auto list = disabledAlertCalendarIds_;
    if (enabled) {
        std::erase_if(list, [&](const std::string& muted) { return muted == entry || muted == calendar.id; });
    } else {
        if (std::find(list.begin(), list.end(), entry) != list.end())
            return;
        list.push_back(entry);
    }
    setDisabledAlertCalendarIds(std::move(list));
}

bool SettingsModel::isAlertsEnabled(const std::string& accountId) const
{
    auto calendars = calendarsOf(accountId);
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
            rows.push_back({textOf("target"), textOf("label"), textOf("handler"),
                            lenient::boolean(row, "isCalvora").value_or(false)});
        }
    }
    publish(canClaimDefaults_, lenient::boolean(report, "canClaim").value_or(false));
    publish(handlerRows_, std::move(rows));
}

void SettingsModel::claimHandler(const std::string& target)
{
    auto claimTarget = DefaultHandler::target(target);
    if (!claimTarget)
        return;
    std::weak_ptr<int> alive = alive_;
    defaultHandler_.claim(*claimTarget, [this, alive](std::optional<std::string>) {
        if (alive.lock())
            refreshHandlers();
    });
}

} // namespace calvora
