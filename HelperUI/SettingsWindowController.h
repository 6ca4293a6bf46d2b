// The generic settings window: a title and a list of tabs become a window
// whose toolbar shows the tabs; a pane is selected by name; a window already
// on screen is brought to the front instead of rebuilt; the window is
// forgotten when it closes. Knows nothing of any application's settings.
// Main thread only.
#pragma once

#include "Platform/Application.h"
#include "Platform/Desktop/TabViewController.h"
#include "Platform/Desktop/Window.h"
#include "Platform/MainLoop.h"
#include "Platform/UI/Automation.h"
#include "Platform/UI/HostingView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvora {

// A tab's view: its body, the models it redraws after, and whatever the
// body's closures need kept alive while the window lives.
struct SettingsTabView {
    platform::ui::HostingView::Body body;
    std::vector<platform::ObjectWillChangePublisher*> observed;
    std::shared_ptr<void> owner;
};

// One tab of the window. `content` builds the tab's view; it is called only
// when a window is built.
struct SettingsTab {
    using Content = std::function<SettingsTabView()>;

    std::string id; // the pane name that selects it; lower case
    std::string label;
    std::string icon; // a system symbol name
    double height = 0;
    Content content;
};

struct SettingsWindowLayout {
    std::string title;
    std::vector<SettingsTab> tabs;
};

class SettingsWindowController {
public:
    // The width every tab's content is laid out in, and the window's.
    static constexpr double kContentWidth = 400;
    static constexpr double kContentPadding = 30;
    static constexpr double kWindowWidth = 500;
    static constexpr double kWindowExtraHeight = 40;

    SettingsWindowController(platform::Application& application, platform::MainLoop& loop);
    ~SettingsWindowController();
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;
    static SettingsWindowController& shared();

    // Builds the window from `layout` (or refocuses the one on screen) and
    // selects `pane` when given.
    void show(SettingsWindowLayout layout, const std::optional<std::string>& pane);
    // Closes the stored window, if any, and forgets window, tabs and layout.
    void close();
    // The same, but only when `window` is the stored window; for any other
    // window nothing happens.
    void close(const platform::Window* window);

    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const std::shared_ptr<platform::TabViewController>& tabVC() const { return tabVC_; }
    const std::optional<SettingsWindowLayout>& layout() const { return layout_; }
    // The hosted view of tab `index` of the stored window; none without one.
    platform::ui::HostingView* tabView(size_t index) const;
    platform::ui::HostingView* selectedTabView() const;

    // The automation surface "settings": while the window is on screen, a
    // "window" node (its title) holding the tab bar (one button a tab, id
    // "tab.<id>", clicking selects it as the user would) and the selected
    // tab's view; the action "close" is the user's close button (refused
    // while a sheet is up on the window).
    platform::ui::AutomationSurface automationSurface();

private:
    class Delegate;

    void selectPane(const std::string& pane, platform::TabViewController& tabVC);
    void build(const std::optional<std::string>& pane);
    void bringToFront();
    void discardStoredWindow();

    platform::Application& application_;
    platform::MainLoop& loop_;
    std::unique_ptr<Delegate> delegate_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::TabViewController> tabVC_;
    std::optional<SettingsWindowLayout> layout_;
    platform::ui::ViewNode automationTree_;
};

} // namespace calvora
