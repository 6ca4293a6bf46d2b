#include "HelperUI/SettingsWindowController.h"

#include "HelperRPC/HelperLog.h"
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
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

SettingsWindowController::SettingsWindowController(platform::Application& application, platform::MainLoop& loop)
    : application_(application), loop_(loop), delegate_(std::make_unique<Delegate>(*this))
{
}

SettingsWindowController::~SettingsWindowController()
{
    if (window_)
        window_->setDelegate(nullptr);
}

SettingsWindowController& SettingsWindowController::shared()
{
    static auto* controller = new SettingsWindowController(platform::Application::shared(), platform::MainLoop::shared());
    return *controller;
}

void SettingsWindowController::show(SettingsWindowSpec spec, const std::optional<std::string>& pane)
{
    spec_ = std::move(spec);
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
    tabVC->title = spec_->title;
    for (const auto& tab : spec_->tabs) {
        auto content = tab.content ? tab.content() : nullptr;
        if (!content)
            content = std::make_shared<platform::ViewController>();
        content->preferredContentSize = {kWindowWidth, tab.height + kWindowExtraHeight};
        tabVC->addTabViewItem({tab.label, tab.icon, tab.label, std::move(content)});
    }
    if (pane)
        selectPane(*pane, *tabVC);

    auto window = std::make_shared<platform::Window>(application_);
    window->setContentViewController(tabVC);
    window->setTitle(spec_->title);
    window->titleVisible = true;
    window->center();
    window->releasedWhenClosed = false;
    window->setDelegate(delegate_.get());

    discardStoredWindow();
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
    window_->makeKeyAndOrderFront();
    application_.activate(true);
}

void SettingsWindowController::selectPane(const std::string& pane, platform::TabViewController& tabVC)
{
    rpc::HelperLog::info("Settings", "Switched settings pane to " + pane);
    if (!spec_)
        return;
    auto wanted = platform::text::lowercased(pane);
    const auto& tabs = spec_->tabs;
    for (size_t index = 0; index < tabs.size(); ++index)
        if (tabs[index].id == wanted) {
            tabVC.setSelectedTabViewItemIndex(static_cast<int>(index));
            return;
        }
}

void SettingsWindowController::close()
{
    close(window_.get());
}

void SettingsWindowController::close(const platform::Window* window)
{
    if (window != window_.get())
        return;
    rpc::HelperLog::info("Settings", "Settings window closed");
    // Cleared before closing, so the delegate's will-close finds nothing of
    // ours to schedule.
    auto closing = std::move(window_);
    window_.reset();
    tabVC_.reset();
    spec_.reset();
    if (closing)
        closing->close();
}

} // namespace calvora
