// The helper's side of the Focus filter: reads the Focus-filter file at
// set-up and on every "com.duzozozizu.calvora.focusFilterChanged"
// notification, holds the choice as observable state, drops entries of
// accounts the host no longer reports, answers which calendars are
// silenced, writes the settings window's Focus status, raises the tray
// model's revision and reports each change as "focusFilter.changed".
// Main thread only.
#pragma once

#include "CalvoraHelperLib/Core/FocusFilterFile.h"
#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "CalvoraHelperLib/TrayModel/FocusSilencing.h"
#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "HelperRPC/StdioTransport.h"
#include "Platform/DistributedNotificationCenter.h"
#include "Platform/ObservableObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace calvora {

class FocusFilterController final : public FocusSilencing {
public:
    static constexpr const char* kChangedNotification = "com.duzozozizu.calvora.focusFilterChanged";

    // Where the program looks for the file; decided again on every load.
    struct Locations {
        const platform::Environment& environment;
        const platform::ProgramIdentity& identity;
        std::function<platform::UserDirectories()> directories;
    };

    FocusFilterController(TrayModel& tray, SettingsModel& settings,
                          platform::DistributedNotificationCenter& notifications, Locations locations);
    ~FocusFilterController() override;
    FocusFilterController(const FocusFilterController&) = delete;
    FocusFilterController& operator=(const FocusFilterController&) = delete;
    static FocusFilterController& shared();

    platform::ObjectWillChangePublisher objectWillChange;

    const std::set<std::string>& activeAccounts() const { return activeAccounts_; }
    // Entries "<account id>|<calendar id>".
    const std::set<std::string>& activeCalendars() const { return activeCalendars_; }
    bool preventAccess() const { return preventAccess_; }
    bool isFilterActive() const override { return isFilterActive_; }

    // Runs at the end of every apply; the entry point has it refresh the
    // menu-bar title.
    std::function<void()> onFilterChanged;

    // Keeps the transport, makes this controller the tray model's Focus
    // filter, observes the change notification and loads the file once.
    void setup(std::shared_ptr<rpc::StdioTransport> transport);
    // Re-reads the file and applies it (an empty filter when it cannot be read).
    void load();
    void apply(const std::vector<std::string>& accounts, const std::vector<std::string>& calendars, bool preventAccess);
    // Drops entries of accounts not in `accountIds` (nothing when it is empty).
    void prune(const std::set<std::string>& accountIds);

    bool isSilenced(std::string_view calendarId, std::string_view accountId) const override;
    bool isAccountSilenced(std::string_view accountId) const;

private:
    bool isWhollyActive(std::string_view accountId) const;
    std::set<std::string> aliases(std::string_view calendarId, std::string_view accountId) const;
    std::set<std::string> trayAccountIds() const;
    void updateSettingsStatus();
    template <typename T>
    void publish(T& field, T value)
    {
        objectWillChange.send();
        field = std::move(value);
    }

    TrayModel& tray_;
    SettingsModel& settings_;
    platform::DistributedNotificationCenter& notifications_;
    Locations locations_;
    std::shared_ptr<rpc::StdioTransport> transport_;
    std::optional<platform::DistributedNotificationCenter::ObserverId> observer_;
    bool isTrayFilter_ = false;

    std::set<std::string> activeAccounts_;
    std::set<std::string> activeCalendars_;
    bool preventAccess_ = false;
    bool isFilterActive_ = false;
};

} // namespace calvora
