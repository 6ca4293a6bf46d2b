// The machinery of a host window's native toolbar that does not depend on
// this application: installing the toolbar (autosaved under its
// identifier) and the mouse-navigation monitor in one window, answering the
// toolbar's delegate requests for the account switcher, applying the
// accounts and labels documents and the host's enabled flags. The
// application's manager derives from it and adds its items. Main thread only.
#pragma once

#include "Platform/Desktop/HostWindow.h"
#include "Platform/Desktop/Toolbar.h"
#include "TreskNative/MouseNavigationMonitor.h"
#include "TreskNative/ToolbarLabels.h"
#include "TreskNative/ToolbarModel.h"

#include <memory>
#include <string>
#include <vector>

namespace calvora {

class ToolbarManagerBase : public platform::ToolbarDelegate {
public:
    explicit ToolbarManagerBase(platform::MainLoop& loop,
                                platform::EventMonitors& monitors = platform::EventMonitors::shared());
    ~ToolbarManagerBase() override;
    ToolbarManagerBase(const ToolbarManagerBase&) = delete;
    ToolbarManagerBase& operator=(const ToolbarManagerBase&) = delete;

    std::shared_ptr<platform::Toolbar> toolbar;
    std::weak_ptr<platform::HostWindow> window;
    ToolbarModel model;
    std::unique_ptr<MouseNavigationMonitor> mouseNavigation;
    ToolbarLabels labels;

    virtual std::string toolbarIdentifier() const { return "TreskToolbar"; }
    virtual std::string accountsItemIdentifier() const { return "accounts"; }
    virtual bool showUnreadCountsInSwitcher() const { return true; }
    virtual MouseNavigationMonitor::Sources mouseNavigationSources() const { return {}; }
    virtual bool shouldIgnoreMouseNavigation(const platform::Event&) { return false; }
    // "goBack" or "goForward" for every source.
    virtual void handleMouseNavigation(MouseNavigationMonitor::Direction direction,
                                       MouseNavigationMonitor::Sources source);

    // The toolbar lives with its window: a window that closes detaches it.
    virtual void attach(const std::shared_ptr<platform::HostWindow>& window);
    virtual void detach();
    virtual void runCustomization();
    virtual void setItemEnabled(const std::string& identifier, bool enabled);
    virtual void updateAccounts(std::string_view json);
    virtual void updateLabels(std::string_view json);
    virtual void configureAccountsItem(platform::ToolbarItem& item);

    // The toolbar delegate: the base builds the accounts item only.
    std::shared_ptr<platform::ToolbarItem> itemForIdentifier(platform::Toolbar& toolbar, const std::string& identifier,
                                                             bool willBeInserted) override;
    std::vector<std::string> defaultItemIdentifiers(platform::Toolbar& toolbar) override;
    std::vector<std::string> allowedItemIdentifiers(platform::Toolbar& toolbar) override;
    std::vector<std::string> immovableItemIdentifiers(platform::Toolbar& toolbar) override;

    // The toolbar's items in order, each group followed by its subitems.
    static std::vector<std::shared_ptr<platform::ToolbarItem>> items(const platform::Toolbar* toolbar);

protected:
    // The first top-level item with the identifier, if a toolbar is installed.
    std::shared_ptr<platform::ToolbarItem> topLevelItem(const std::string& identifier) const;

private:
    platform::HostWindow::ObserverToken closeObserver_ = 0; // 0: none
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace calvora
