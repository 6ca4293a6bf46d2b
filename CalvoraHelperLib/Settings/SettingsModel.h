// The helper's in-memory mirror of the host's settings for the settings
// window: eighteen settings, each assignment of which is a user change
// reported to the host as "settings.changed"; `update` applies the host's
// own values without reporting them. Also the lists the window shows
// (accounts, browsers, calendars, the Focus status, default-handler rows)
// and the per-calendar alert mutes. Observable; main thread only.
#pragma once

#include "CalvoraHelperLib/Core/DefaultHandler.h"
#include "CalvoraHelperLib/TrayModel/TrayAccount.h"
#include "CalvoraHelperLib/TrayModel/TrayCalendarItem.h"
#include "HelperRPC/StdioTransport.h"
#include "HelperUI/AccountListModel.h"
#include "Platform/ObservableObject.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

namespace calvora {

class SettingsModel final : public AccountListModel {
public:
    // One row of the default-application list, identified by `target`.
    struct HandlerRow {
        std::string target;
        std::string label;
        std::string handler;
        bool isCalvora = false;
        bool operator==(const HandlerRow&) const = default;
    };
    using BrowserProfiles = calvora::BrowserProfiles;

    explicit SettingsModel(const DefaultHandler& defaultHandler);
    SettingsModel(const SettingsModel&) = delete;
    SettingsModel& operator=(const SettingsModel&) = delete;
    static SettingsModel& shared();

    platform::ObjectWillChangePublisher objectWillChange;

    // Where user changes are reported; set by the settings window when it is
    // shown and never cleared. Not published.
    std::shared_ptr<rpc::StdioTransport> transport;

    // ---- The eighteen settings. Every setter is a user change: it announces,
    // stores and reports the value, also when it equals the old one.

    // One setting: its key (in the host's settings object and in
    // "settings.changed") and the member that holds its value.
    using SettingMember = std::variant<std::string SettingsModel::*, bool SettingsModel::*,
                                       std::int64_t SettingsModel::*, std::vector<std::string> SettingsModel::*>;
    struct Setting {
        const char* key;
        SettingMember member;
    };
    // The eighteen settings in their order, "theme" first: the one place
    // their keys are written.
    static const std::array<Setting, 18>& settingTable();

    const std::string& theme() const { return theme_; }
    void setTheme(std::string value) { assign(&SettingsModel::theme_, std::move(value)); }
    bool launchAtLogin() const { return launchAtLogin_; }
    void setLaunchAtLogin(bool value) { assign(&SettingsModel::launchAtLogin_, value); }
    const std::string& addEventAccountPicker() const { return addEventAccountPicker_; }
    void setAddEventAccountPicker(std::string value) { assign(&SettingsModel::addEventAccountPicker_, std::move(value)); }
    std::int64_t inactiveAccountSuspendMinutes() const { return inactiveAccountSuspendMinutes_; }
    void setInactiveAccountSuspendMinutes(std::int64_t value) { assign(&SettingsModel::inactiveAccountSuspendMinutes_, value); }
    bool meetingAlertsEnabled() const { return meetingAlertsEnabled_; }
    void setMeetingAlertsEnabled(bool value) { assign(&SettingsModel::meetingAlertsEnabled_, value); }
    std::int64_t meetingAlertLeadMinutes() const { return meetingAlertLeadMinutes_; }
    void setMeetingAlertLeadMinutes(std::int64_t value) { assign(&SettingsModel::meetingAlertLeadMinutes_, value); }
    const std::vector<std::string>& disabledAlertCalendarIds() const { return disabledAlertCalendarIds_; }
    void setDisabledAlertCalendarIds(std::vector<std::string> value) { assign(&SettingsModel::disabledAlertCalendarIds_, std::move(value)); }
    const std::string& openLinksIn() const override { return openLinksIn_; }
    void setOpenLinksIn(std::string value) { assign(&SettingsModel::openLinksIn_, std::move(value)); }
    bool alwaysJoinInBrowser() const { return alwaysJoinInBrowser_; }
    void setAlwaysJoinInBrowser(bool value) { assign(&SettingsModel::alwaysJoinInBrowser_, value); }
    bool openTodoistLinksInApp() const { return openTodoistLinksInApp_; }
    void setOpenTodoistLinksInApp(bool value) { assign(&SettingsModel::openTodoistLinksInApp_, value); }
    bool showMenuBarIcon() const { return showMenuBarIcon_; }
    void setShowMenuBarIcon(bool value) { assign(&SettingsModel::showMenuBarIcon_, value); }
    const std::string& menuBarDisplayMode() const { return menuBarDisplayMode_; }
    void setMenuBarDisplayMode(std::string value) { assign(&SettingsModel::menuBarDisplayMode_, std::move(value)); }
    bool showMenuBarAccountColor() const { return showMenuBarAccountColor_; }
    void setShowMenuBarAccountColor(bool value) { assign(&SettingsModel::showMenuBarAccountColor_, value); }
    const std::string& dockBadgeMode() const { return dockBadgeMode_; }
    void setDockBadgeMode(std::string value) { assign(&SettingsModel::dockBadgeMode_, std::move(value)); }
    bool transparentBackground() const { return transparentBackground_; }
    void setTransparentBackground(bool value) { assign(&SettingsModel::transparentBackground_, value); }
    bool hideSidebar() const { return hideSidebar_; }
    void setHideSidebar(bool value) { assign(&SettingsModel::hideSidebar_, value); }
    bool hideTasksTab() const { return hideTasksTab_; }
    void setHideTasksTab(bool value) { assign(&SettingsModel::hideTasksTab_, value); }
    bool showCompletedTasks() const { return showCompletedTasks_; }
    void setShowCompletedTasks(bool value) { assign(&SettingsModel::showCompletedTasks_, value); }

    // Applies every known setting present with its own JSON kind, in the
    // settings' order, without reporting any; other keys and kinds are
    // skipped and leave the field as it was.
    void update(const rpc::JSONDict& settings);
    bool suppressEvents() const { return suppressEvents_; }

    // ---- Host-fed lists and texts: assigning publishes and reports nothing.
    const std::vector<rpc::JSONDict>& accounts() const override { return accounts_; }
    void setAccounts(std::vector<rpc::JSONDict> value) override
    {
        publish(accounts_, std::move(value));
        accountsDidChange_.send();
    }
    platform::ObjectDidChangePublisher& accountsDidChange() override { return accountsDidChange_; }
    const BrowserProfiles& browserProfiles() const override { return browserProfiles_; }
    void setBrowserProfiles(BrowserProfiles value) override { publish(browserProfiles_, std::move(value)); }
    const std::vector<rpc::JSONDict>& browsers() const override { return browsers_; }
    void setBrowsers(std::vector<rpc::JSONDict> value) { publish(browsers_, std::move(value)); }
    const rpc::JSONDict& defaultBrowser() const override { return defaultBrowser_; }
    void setDefaultBrowser(rpc::JSONDict value) { publish(defaultBrowser_, std::move(value)); }
    const std::vector<TrayCalendarItem>& calendars() const { return calendars_; }
    void setCalendars(std::vector<TrayCalendarItem> value) { publish(calendars_, std::move(value)); }
    const std::string& appVersion() const { return appVersion_; }
    void setAppVersion(std::string value) { publish(appVersion_, std::move(value)); }
    const std::string& focusFilterStatus() const { return focusFilterStatus_; }
    void setFocusFilterStatus(std::string value) { publish(focusFilterStatus_, std::move(value)); }
    const std::vector<HandlerRow>& handlerRows() const { return handlerRows_; }
    bool canClaimDefaults() const { return canClaimDefaults_; }

    // The host's "browserProfiles" value when it is a dictionary of lists of
    // dictionaries of texts (every level of that kind); nothing otherwise.
    static std::optional<BrowserProfiles> decodeBrowserProfiles(const rpc::AnyCodable& value);
    // Each object read as a calendar row, order kept, none dropped.
    static std::vector<TrayCalendarItem> decodeCalendars(const std::vector<rpc::JSONDict>& objects);

    // ---- The account list the Accounts tab edits
    platform::ObjectWillChangePublisher& willChange() override { return objectWillChange; }
    std::shared_ptr<rpc::StdioTransport> eventTransport() const override { return transport; }

    // ---- Accounts, calendars and alert mutes

    std::vector<TrayAccount> accountsList() const;
    // `calendars`, else one calendar per account (first of each id).
    std::vector<TrayCalendarItem> availableCalendars() const;
    // The mute entry of a calendar: account id, "|", calendar id.
    static std::string muteEntry(const TrayCalendarItem& calendar);
    bool isAlertsEnabled(const TrayCalendarItem& calendar) const;
    void setAlertsEnabled(bool enabled, const TrayCalendarItem& calendar);
    bool isAlertsEnabled(const std::string& accountId) const;
    void setAlertsEnabled(bool enabled, const std::string& accountId);

    // ---- Default-application rows

    // Rows and claim permission from the default-handler report; reports nothing.
    void refreshHandlers();
    // "ics" or "webcal" (anything else does nothing); the rows are refreshed
    // when the claim completes.
    void claimHandler(const std::string& target);

private:
    template <typename T>
    void publish(T& field, T value)
    {
        objectWillChange.send();
        field = std::move(value);
        mutedLookupCurrent_ = false;
    }
    template <typename T>
    void assign(T SettingsModel::*member, T value)
    {
        publish(this->*member, std::move(value));
        emit(keyOf(member), jsonValue(this->*member));
    }
    static const char* keyOf(const SettingMember& member);
    static rpc::AnyCodable jsonValue(const std::string& value) { return value; }
    static rpc::AnyCodable jsonValue(bool value) { return value; }
    static rpc::AnyCodable jsonValue(std::int64_t value) { return value; }
    static rpc::AnyCodable jsonValue(const std::vector<std::string>& value);
    void emit(const std::string& key, rpc::AnyCodable value);
    std::vector<TrayCalendarItem> calendarsOf(const std::string& accountId) const;

    const DefaultHandler& defaultHandler_;
    // Lets a claim's completion find out whether the model still exists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    std::string theme_ = "system";
    bool launchAtLogin_ = false;
    std::string addEventAccountPicker_ = "active";
    std::int64_t inactiveAccountSuspendMinutes_ = 5;
    bool meetingAlertsEnabled_ = true;
    std::int64_t meetingAlertLeadMinutes_ = 5;
    std::vector<std::string> disabledAlertCalendarIds_;
    // The mutes as a set, made when first asked after a change: a list of
    // thousands of calendars asks once per row.
    mutable std::unordered_set<std::string> mutedLookup_;
    mutable bool mutedLookupCurrent_ = false;
    std::string openLinksIn_ = "system";
    bool alwaysJoinInBrowser_ = false;
    bool openTodoistLinksInApp_ = true;
    bool showMenuBarIcon_ = true;
    std::string menuBarDisplayMode_ = "iconOnly";
    bool showMenuBarAccountColor_ = true;
    std::string dockBadgeMode_ = "allPending";
    bool transparentBackground_ = true;
    bool hideSidebar_ = false;
    bool hideTasksTab_ = false;
    bool showCompletedTasks_ = true;

    std::string focusFilterStatus_;
    std::vector<rpc::JSONDict> accounts_;
    platform::ObjectDidChangePublisher accountsDidChange_;
    BrowserProfiles browserProfiles_;
    std::vector<rpc::JSONDict> browsers_;
    rpc::JSONDict defaultBrowser_;
    std::vector<TrayCalendarItem> calendars_;
    std::string appVersion_;
    std::vector<HandlerRow> handlerRows_;
    bool canClaimDefaults_ = false;
    bool suppressEvents_ = false;
};

} // namespace calvora
