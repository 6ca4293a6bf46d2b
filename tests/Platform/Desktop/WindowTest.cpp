// The window, tab view controller and application stand-ins as the system
// code and the user drive them.
#include "Platform/Application.h"
#include "Platform/Desktop/TabViewController.h"
#include "Platform/Desktop/Window.h"
#include "Platform/RecordingWorkspace.h"

#include <gtest/gtest.h>

namespace {

using platform::Window;

// Counts windowWillClose calls, so each case can check how many closes were announced.
struct CountingDelegate : platform::WindowDelegate {
    int willClose = 0;
    void windowWillClose(Window&) override { ++willClose; }
};

// Writes appearances into a shared log under its name, so the order across tabs can be checked.
struct RecordingContent : platform::ViewController {
    std::vector<std::string>* log;
    std::string name;
    RecordingContent(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    void viewDidAppear() override { log->push_back("appear " + name); }
    void viewDidDisappear() override { log->push_back("disappear " + name); }
};

class WindowTest : public ::testing::Test {
protected:
    platform::TestLoop loop;
    platform::Application application{loop};
    CountingDelegate delegate;
};

TEST_F(WindowTest, LifeOfAWindow)
{
    enum Step { Show, Close, Miniaturize, Restore };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool visible, miniaturized, closed, key;
        int willClose;
    };
    // Closing a window that was never shown still announces it. A minimised window that is closed
    // stays minimised. Restoring a closed window does nothing. Showing it again reopens it without
    // a second announcement.
    const std::vector<Case> cases = {
        {"shown", {Show}, true, false, false, true, 0},
        {"never shown", {}, false, false, false, false, 0},
        {"closed by the user", {Show, Close}, false, false, true, false, 1},
        {"closing a closed window tells nothing", {Show, Close, Close}, false, false, true, false, 1},
        {"closing a window never shown", {Close}, false, false, true, false, 1},
        {"minimised", {Show, Miniaturize}, false, true, false, false, 0},
        {"minimised then restored", {Show, Miniaturize, Restore}, true, false, false, true, 0},
        {"minimised then shown", {Show, Miniaturize, Show}, true, false, false, true, 0},
        {"minimised then closed", {Show, Miniaturize, Close}, false, true, true, false, 1},
        {"closed then shown again", {Show, Close, Show}, true, false, false, true, 1},
        {"restoring a closed window", {Show, Close, Restore}, false, false, true, false, 1},
    };
    // Each case gets a fresh window and counting delegate, so states and counts never carry over
    // between cases.
    for (const auto& c : cases) {
        CountingDelegate counting;
        Window window(application);
        window.setDelegate(&counting);
        for (Step step : c.steps)
            switch (step) {
            case Show: window.makeKeyAndOrderFront(); break;
            case Close: window.close(); break;
            case Miniaturize: window.miniaturize(); break;
            case Restore: window.deminiaturize(); break;
            }
        EXPECT_EQ(window.isVisible(), c.visible) << c.name;
        EXPECT_EQ(window.isMiniaturized(), c.miniaturized) << c.name;
        EXPECT_EQ(window.isClosed(), c.closed) << c.name;
        EXPECT_EQ(window.isKeyWindow(), c.key) << c.name;
        EXPECT_EQ(counting.willClose, c.willClose) << c.name;
    }
}

TEST_F(WindowTest, KeyAndMainWindowFollowTheScreen)
{
    auto first = std::make_unique<Window>(application);
    Window second(application);
    first->makeKeyAndOrderFront();
    second.makeKeyAndOrderFront();
    // The window most recently made key takes over from the first.
    EXPECT_EQ(application.keyWindow(), &second);
    // Deactivating clears the key window but keeps the main window.
    application.deactivate();
    EXPECT_EQ(application.keyWindow(), nullptr);
    EXPECT_EQ(application.mainWindow(), &second) << "the main window stays while another application is active";
    second.close();
    EXPECT_EQ(application.mainWindow(), nullptr);
    first->makeKeyAndOrderFront();
    // Destroying the key window must clear the application's pointer, or keyWindow() would point
    // at freed memory.
    first.reset();
    EXPECT_EQ(application.keyWindow(), nullptr) << "a destroyed window is no longer key";
}

TEST_F(WindowTest, ActivationIsCounted)
{
    EXPECT_FALSE(application.isActive());
    // Each activate call counts, even when the application is already active, so two calls give 2.
    application.activate(true);
    application.activate(true);
    EXPECT_TRUE(application.isActive());
    EXPECT_EQ(application.activationCount(), 2);
}

TEST_F(WindowTest, TabsAppearWhenShownAndSelected)
{
    std::vector<std::string> log;
    auto tabs = std::make_shared<platform::TabViewController>();
    auto a = std::make_shared<RecordingContent>(&log, "a");
    auto b = std::make_shared<RecordingContent>(&log, "b");
    a->preferredContentSize = {500, 240};
    b->preferredContentSize = {500, 650};
    tabs->addTabViewItem({"A", "gearshape", "A", a});
    tabs->addTabViewItem({"B", "bell", "B", b});
    EXPECT_EQ(tabs->selectedTabViewItemIndex(), 0);
    // Selecting a tab before it is on screen logs nothing; the appearance comes when the window is
    // shown.
    tabs->setSelectedTabViewItemIndex(1); // not on screen yet: nothing appears
    EXPECT_TRUE(log.empty());

    Window window(application);
    window.setContentViewController(tabs);
    window.makeKeyAndOrderFront();
    window.makeKeyAndOrderFront(); // already on screen: no second appearance
    // The content size comes from the selected tab: b, at 500 × 650.
    EXPECT_EQ(window.contentSize(), (platform::ViewController::Size{500, 650}));
    tabs->setSelectedTabViewItemIndex(0);
    tabs->setSelectedTabViewItemIndex(0);
    // Indexes 7 and −1 are out of range and are ignored, so the selection stays at 0. Selecting 0
    // twice logs only once.
    tabs->setSelectedTabViewItemIndex(7);
    tabs->setSelectedTabViewItemIndex(-1);
    window.miniaturize();
    window.deminiaturize();
    window.close();
    // Show: b appears. Select 0: b disappears and a appears. Miniaturize, deminiaturize and close
    // give the last three entries.
    EXPECT_EQ(log, (std::vector<std::string>{"appear b", "disappear b", "appear a", "disappear a", "appear a",
                                             "disappear a"}));
    EXPECT_EQ(tabs->selectedTabViewItemIndex(), 0);
}

TEST(WorkspaceTest, OnlyPlainBundleIdentifiersReachTheRegister)
{
    platform::RecordingWorkspace workspace;
    workspace.installApplication("org.example.Browser", "/apps/browser.desktop");
    EXPECT_EQ(workspace.urlForApplication("org.example.Browser"), "/apps/browser.desktop");
    EXPECT_EQ(workspace.urlForApplication("org.example.Other"), std::nullopt);
    // Empty ids, ids with a slash, "..", "x..y" or a NUL are refused before any lookup, so only
    // the two plain ids are recorded below.
    for (std::string id : {std::string(), std::string("a/b"), std::string(".."), std::string("x..y"),
                           std::string("a\0b", 3)})
        EXPECT_EQ(workspace.urlForApplication(id), std::nullopt);
    EXPECT_EQ(workspace.applicationLookups(), (std::vector<std::string>{"org.example.Browser", "org.example.Other"}));
}

} // namespace
