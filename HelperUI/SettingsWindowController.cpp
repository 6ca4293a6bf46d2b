/*
 * Turns a SettingsWindowLayout into one tabbed window held in window_ and tabVC_, keeping the
 * layout in layout_ so panes can be selected by id and automation can name the tabs. show stores
 * the layout and either refocuses the visible window or calls build, which makes one hosting view
 * per tab, discards any earlier window and stores the new one. Closing through close(window)
 * clears the stored state before the window closes, so the Delegate's will-close finds a window
 * that is no longer stored and does nothing. A close by the user reaches the Delegate instead,
 * which posts a close of that same window to a later turn of the main loop.
 */
#include "HelperUI/SettingsWindowController.h"

#include "HelperRPC/HelperLog.h"
#include "Platform/Desktop/HostingController.h"
#include "Platform/Text.h"

namespace calvora {

// Logs the user's close and closes the controller's window on a later turn
// of the main loop, naming the window it is about: by then a "settings.show"
// may have replaced it, and the replacement must stay open.
class SettingsWindowController::Delegate final : public platform::WindowDelegate {
public:
    explicit Delegate(SettingsWindowController& controller) : controller_(controller) {}

    void windowWillClose(platform::Window& window) override
    {
        rpc::HelperLog::info("Settings", "Settings window will close");
        if (controller_.window_.get() != &window)
            return; // the controller is closing it itself
        // Weak pointers: if the window is freed before the posted turn runs, the lock fails and
        // nothing happens; close also checks identity, so a replaced window is ignored.
        std::weak_ptr<platform::Window> closing = controller_.window_;
        std::weak_ptr<bool> alive = alive_;
        controller_.loop_.post([this, alive, closing] {
            auto window = closing.lock();
            if (alive.lock() && window)
                controller_.close(window.get());
        });
    }

private:
    SettingsWindowController& controller_;
    // Owned only by the delegate, so it expires when the delegate is destroyed with the
    // controller, and queued closes then skip the stale `this`.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One delegate serves every window the controller builds.
SettingsWindowController::SettingsWindowController(platform::Application& application, platform::MainLoop& loop)
    : application_(application), loop_(loop), delegate_(std::make_unique<Delegate>(*this))
{
}

// Detaches the delegate, which is destroyed with the controller, so a later close of the window
// does not call into it.
SettingsWindowController::~SettingsWindowController()
{
    if (window_)
        window_->setDelegate(nullptr);
}

SettingsWindowController& SettingsWindowController::shared()
{
    // Allocated and never deleted, so the shared controller is never destroyed during program
    // exit.
    static auto* controller = new SettingsWindowController(platform::Application::shared(), platform::MainLoop::shared());
    return *controller;
}

void SettingsWindowController::show(SettingsWindowLayout layout, const std::optional<std::string>& pane)
{
    // Stored in both cases; selectPane and the automation tree read tab ids from layout_.
    layout_ = std::move(layout);
    // Only a visible window is reused; a stored but hidden one is replaced by build, which
    // discards it.
    if (window_ && window_->isVisible() && tabVC_) {
        if (pane)
            selectPane(*pane, *tabVC_);
        bringToFront();
        return;
    }
    build(pane);
    bringToFront();
}

void SettingsWindowController::build(const std::optional<std::string>& pane)
{
    auto tabVC = std::make_shared<platform::TabViewController>();
    tabVC->tabStyle = platform::TabViewController::TabStyle::Toolbar;
    tabVC->title = layout_->title;
    for (const auto& tab : layout_->tabs) {
        // A tab with no content function gets a default view whose body is empty and is drawn as
        // empty().
        auto view = tab.content ? tab.content() : SettingsTabView{};
        auto inner = view.body;
        // Captured by the body closure below, so whatever the tab needs stays alive as long as the
        // hosting view keeps that closure.
        auto owner = view.owner;
        double height = tab.height;
        auto hosting = std::make_shared<platform::ui::HostingView>(
            loop_, [inner, owner, height](platform::ui::HostingView& host) {
                using namespace platform::ui;
                auto content = inner ? inner(host) : empty();
                // Each tab's content is centred in a frame kContentWidth wide and as tall as the
                // tab, then padded by kContentPadding.
                return group({std::move(content)})
                    .frame(Frame{.width = kContentWidth, .height = height, .alignment = "center"})
                    .padding(kContentPadding);
            });
        // The hosting view redraws whenever one of these publishers announces a change.
        for (auto* publisher : view.observed)
            hosting->observe(*publisher);
        auto content = std::make_shared<platform::HostingController>(std::move(hosting));
        // For a tab of height 300 the controller asks for 500 by 340 points.
        content->preferredContentSize = {kWindowWidth, tab.height + kWindowExtraHeight};
        tabVC->addTabViewItem({tab.label, tab.icon, tab.label, std::move(content)});
    }
    // Selected before the window exists, so it opens on the requested pane.
    if (pane)
        selectPane(*pane, *tabVC);

    auto window = std::make_shared<platform::Window>(application_);
    window->setContentViewController(tabVC);
    window->setTitle(layout_->title);
    window->titleVisible = true;
    window->center();
    window->releasedWhenClosed = false;
    window->setDelegate(delegate_.get());

    discardStoredWindow();
    // Assigned only after the old window is discarded, so window_ never refers to both.
    window_ = std::move(window);
    tabVC_ = std::move(tabVC);
}

// A stored window that is being replaced (minimised, or closed with its
// close still queued) leaves quietly: detached from the delegate first, so
// closing it neither logs nor schedules a close of its successor.
void SettingsWindowController::discardStoredWindow()
{
    if (!window_)
        return;
    window_->setDelegate(nullptr);
    window_->close();
    window_.reset();
    tabVC_.reset();
}

void SettingsWindowController::bringToFront()
{
    // Requires a stored window; both callers reach this right after build or after checking that
    // the window is visible.
    window_->makeKeyAndOrderFront();
    application_.activate(true);
}

void SettingsWindowController::selectPane(const std::string& pane, platform::TabViewController& tabVC)
{
    // Logged even when no tab matches or no layout is stored.
    rpc::HelperLog::info("Settings", "Switched settings pane to " + pane);
    if (!layout_)
        return;
    // Tab ids are lower case, so "General" selects the tab with id "general"; an unknown pane
    // leaves the selection unchanged.
    auto wanted = platform::text::lowercased(pane);
    const auto& tabs = layout_->tabs;
    for (size_t index = 0; index < tabs.size(); ++index)
        if (tabs[index].id == wanted) {
            tabVC.setSelectedTabViewItemIndex(static_cast<int>(index));
            return;
        }
}

platform::ui::HostingView* SettingsWindowController::tabView(size_t index) const
{
    if (!tabVC_ || index >= tabVC_->tabViewItems().size())
        return nullptr;
    // A tab whose controller is not a HostingController yields null rather than a view.
    auto* hosting = dynamic_cast<platform::HostingController*>(tabVC_->tabViewItems()[index].viewController.get());
    return hosting ? &hosting->view() : nullptr;
}

platform::ui::HostingView* SettingsWindowController::selectedTabView() const
{
    // The tab controller reports a negative index when no tab is selected.
    if (!tabVC_ || tabVC_->selectedTabViewItemIndex() < 0)
        return nullptr;
    return tabView(static_cast<size_t>(tabVC_->selectedTabViewItemIndex()));
}

platform::ui::AutomationSurface SettingsWindowController::automationSurface()
{
    using namespace platform::ui;
    // The closures capture this and read window_ on every call, so they follow whichever window is
    // stored at that moment and must not outlive the controller.
    AutomationSurface surface;
    surface.tree = [this]() -> const ViewNode* {
        if (!window_ || !window_->isVisible() || !tabVC_ || !layout_)
            return nullptr;
        auto tabBar = hstack().withId("tabBar");
        const auto& items = tabVC_->tabViewItems();
        // Stops at the shorter of the tab items and the layout's tabs, because button ids come
        // from the layout.
        for (size_t index = 0; index < items.size() && index < layout_->tabs.size(); ++index) {
            // Each button holds its own shared pointer, so a click selects the tab in the
            // controller the tree was built from even after tabVC_ changes.
            auto tabs = tabVC_;
            int position = static_cast<int>(index);
            auto item = button(items[index].label, [tabs, position] { tabs->setSelectedTabViewItemIndex(position); })
                            .withId("tab." + layout_->tabs[index].id)
                            .accessibilityLabel(items[index].accessibilityDescription)
                            .set("selected", position == tabVC_->selectedTabViewItemIndex());
            item.symbol = items[index].symbolName;
            tabBar.add(std::move(item));
        }
        // Rebuilt on each call into the member, so the returned pointer stays valid until the next
        // call.
        automationTree_ = container("window", {std::move(tabBar)}).withId("settingsWindow");
        automationTree_.text = window_->title();
        if (auto* view = selectedTabView())
            automationTree_.add(view->tree());
        return &automationTree_;
    };
    surface.perform = [this](const AutomationRequest& request) -> std::optional<ActionResult> {
        // Any action other than "close" is not handled here.
        if (request.action != "close")
            return std::nullopt;
        if (!window_ || !window_->isVisible())
            return ActionResult{surfaceNotShown(request.surface), std::nullopt};
        // A refused performClose is reported as a sheet in front of the window.
        if (!window_->performClose())
            return ActionResult{"The window has a sheet in front", std::nullopt};
        return ActionResult{};
    };
    surface.window = [this]() -> const platform::Window* { return window_.get(); };
    // A context menu goes with the tab it was opened on.
    surface.presentation = [this]() -> std::weak_ptr<const void> {
        auto* view = selectedTabView();
        return view ? view->presentation() : std::weak_ptr<const void>();
    };
    return surface;
}

void SettingsWindowController::close()
{
    close(window_.get());
}

void SettingsWindowController::close(const platform::Window* window)
{
    // A delegate post for a window that has since been replaced stops here; with null passed and
    // nothing stored, the check passes and only the resets run.
    if (window != window_.get())
        return;
    rpc::HelperLog::info("Settings", "Settings window closed");
    // Cleared before closing, so the delegate's will-close finds nothing of
    // ours to schedule.
    auto closing = std::move(window_);
    window_.reset();
    tabVC_.reset();
    // Forgetting the layout means the next show builds from the layout it is given.
    layout_.reset();
    if (closing)
        closing->close();
}

} // namespace calvora
