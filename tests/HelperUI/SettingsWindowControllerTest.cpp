// The generic settings window's life: building, refocusing, pane selection
// and closing, including a close whose window was replaced meanwhile.
#include "HelperUI/SettingsWindowController.h"
#include "Platform/DateEnvironment.h"
#include "Platform/UnifiedLog.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using platform::Window;

// Each test builds its own log recorder, loop, application and controller. Members are built in
// declaration order, so the loop exists before the application and controller that take it.
class SettingsWindowControllerTest : public ::testing::Test {
protected:
    // The log member is already initialised when this body runs, so the sink installed is the
    // recorder that logged() reads.
    SettingsWindowControllerTest() { platform::unifiedlog::setSink(log); }
    ~SettingsWindowControllerTest() override
    {
        // Installing a throwaway recorder keeps later tests from writing into this fixture's
        // recorder through the process-wide sink.
        platform::unifiedlog::setSink(std::make_shared<platform::RecordingLogSink>());
    }

    // Five tabs whose heights pair by position with the ids: general 200, accounts 240, appearance
    // 610, notifications 550, advanced 290. The expectations below show a pane's content size as
    // width 500 and its height plus 40. For example, appearance's 610 becomes 650 and general's
    // 200 becomes 240.
    static SettingsWindowLayout layout()
    {
        SettingsWindowLayout layout{"Settings", {}};
        int heights[] = {200, 240, 610, 550, 290};
        int index = 0;
        for (const char* id : {"general", "accounts", "appearance", "notifications", "advanced"})
            layout.tabs.push_back({id, std::string(id) + " label", "gearshape", double(heights[index++]), nullptr});
        return layout;
    }

    // Only records of the Settings category count, so messages from other categories do not
    // disturb the expected logs.
    std::vector<std::string> logged() const
    {
        std::vector<std::string> messages;
        for (const auto& record : log->records())
            if (record.category == "Settings")
                messages.push_back(record.message);
        return messages;
    }

    // -1 stands for no tab controller: no window shown yet, or the last one closed.
    int selected() const { return controller.tabVC() ? controller.tabVC()->selectedTabViewItemIndex() : -1; }

    std::shared_ptr<platform::RecordingLogSink> log = std::make_shared<platform::RecordingLogSink>();
    platform::TestLoop loop;
    platform::Application application{loop};
    SettingsWindowController controller{application, loop};
};

TEST_F(SettingsWindowControllerTest, WindowLife)
{
    enum Kind { Show, ShowPane, UserClose, Miniaturize, SelectTab, Run };
    struct Step {
        Kind kind;
        std::string pane = "";
        int tab = 0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int windowsBuilt; // distinct windows shown
        bool open;
        int selected;
        std::vector<std::string> log;
    };
    // Panes match tab ids whatever their case. An unknown or empty pane still logs its switch, and
    // it falls back to the first tab only on a new window. A user close logs "will close" at once
    // and "closed" only once the loop runs. A queued close for a window that a later show replaced
    // logs nothing further.
    const std::vector<Case> cases = {
        {"show without a pane", {{Show}}, 1, true, 0, {}},
        {"a pane in any case selects its tab", {{ShowPane, "NoTiFiCaTiOnS"}}, 1, true, 3,
         {"Switched settings pane to NoTiFiCaTiOnS"}},
        {"an unknown pane opens on the first tab", {{ShowPane, "privacy"}}, 1, true, 0,
         {"Switched settings pane to privacy"}},
        {"an empty pane", {{ShowPane, ""}}, 1, true, 0, {"Switched settings pane to "}},
        {"a second show refocuses without resetting the tab", {{Show}, {SelectTab, "", 2}, {Show}}, 1, true, 2, {}},
        {"a second show with a pane switches", {{Show}, {ShowPane, "advanced"}}, 1, true, 4,
         {"Switched settings pane to advanced"}},
        {"an unknown pane leaves a visible window's tab", {{ShowPane, "accounts"}, {ShowPane, "nope"}}, 1, true, 1,
         {"Switched settings pane to accounts", "Switched settings pane to nope"}},
        {"the user closes the window", {{Show}, {UserClose}, {Run}}, 1, false, -1,
         {"Settings window will close", "Settings window closed"}},
        {"after a close the next show builds anew", {{ShowPane, "advanced"}, {UserClose}, {Run}, {Show}}, 2, true, 0,
         {"Switched settings pane to advanced", "Settings window will close", "Settings window closed"}},
        {"a minimised window is replaced", {{Show}, {Miniaturize}, {ShowPane, "accounts"}, {Run}}, 2, true, 1,
         {"Switched settings pane to accounts"}},
        {"a show while the close is queued keeps the new window", {{Show}, {UserClose}, {Show}, {Run}}, 2, true, 0,
         {"Settings window will close"}},
    };
    for (const auto& c : cases) {
        // A fresh controller per case keeps one case's window from leaking into the next, while
        // the fixture's loop and application are shared.
        SettingsWindowController fresh(application, loop);
        // Reassigning log before installing it makes logged() read only this case's records.
        log = std::make_shared<platform::RecordingLogSink>();
        platform::unifiedlog::setSink(log);
        // Windows in the order they appeared. Only a change from the last one seen is recorded, so
        // steps on the same window count it once.
        std::vector<std::shared_ptr<Window>> seen;
        for (const auto& step : c.steps) {
            switch (step.kind) {
            case Show: fresh.show(layout(), std::nullopt); break;
            case ShowPane: fresh.show(layout(), step.pane); break;
            // UserClose, Miniaturize and SelectTab dereference the current window or tab
            // controller, so every case using them shows first.
            case UserClose: fresh.window()->close(); break;
            case Miniaturize: fresh.window()->miniaturize(); break;
            case SelectTab: fresh.tabVC()->setSelectedTabViewItemIndex(step.tab); break;
            case Run: loop.runUntilIdle(); break;
            }
            if (fresh.window() && (seen.empty() || seen.back() != fresh.window()))
                seen.push_back(fresh.window());
        }
        // Draining the loop runs any queued close handling before the checks, even for cases
        // without a Run step.
        loop.runUntilIdle();
        EXPECT_EQ(int(seen.size()), c.windowsBuilt) << c.name;
        EXPECT_EQ(fresh.window() && fresh.window()->isVisible(), c.open) << c.name;
        EXPECT_EQ(fresh.tabVC() ? fresh.tabVC()->selectedTabViewItemIndex() : -1, c.selected) << c.name;
        EXPECT_EQ(logged(), c.log) << c.name;
        // Every window but the last one seen must be closed, whether the user closed it or a new
        // window replaced it.
        for (size_t i = 0; i + 1 < seen.size(); ++i)
            EXPECT_TRUE(seen[i]->isClosed()) << c.name << ": an earlier window is closed";
        // The controller keeps a layout only while a window is open.
        EXPECT_EQ(fresh.layout().has_value(), c.open) << c.name;
    }
}

TEST_F(SettingsWindowControllerTest, ANewWindowIsCentredTitledAndSizedPerTab)
{
    controller.show(layout(), std::string("appearance"));
    const auto& window = controller.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isCentered());
    EXPECT_EQ(window->title(), "Settings");
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->releasedWhenClosed);
    EXPECT_TRUE(application.isActive());
    EXPECT_EQ(window->contentSize(), (platform::ViewController::Size{500, 650}));
    const auto& tabs = controller.tabVC();
    EXPECT_EQ(tabs->tabStyle, platform::TabViewController::TabStyle::Toolbar);
    EXPECT_EQ(tabs->title, "Settings");
    ASSERT_EQ(tabs->tabViewItems().size(), 5u);
    EXPECT_EQ(tabs->tabViewItems()[0].label, "general label");
    // The accessibility description repeats the tab's label.
    EXPECT_EQ(tabs->tabViewItems()[0].accessibilityDescription, "general label");
    EXPECT_EQ(tabs->tabViewItems()[0].viewController->preferredContentSize,
              (platform::ViewController::Size{500, 240}));
}

TEST_F(SettingsWindowControllerTest, PanesMatchUnderATurkishLocale)
{
    platform::ScopedDateEnvironment turkish("tr_TR", "Europe/Istanbul");
    controller.show(layout(), std::string("NOTIFICATIONS"));
    EXPECT_EQ(selected(), 3);
    // A second show on the open window switches its tab rather than building a new window.
    controller.show(layout(), std::string("ADVANCED"));
    EXPECT_EQ(selected(), 4);
}

TEST_F(SettingsWindowControllerTest, AnOrphanedWindowsCloseLeavesTheLiveWindowOpen)
{
    controller.show(layout(), std::nullopt);
    auto orphan = controller.window();
    // A miniaturised window is not refocused: the next show builds a new one and leaves this one
    // orphaned.
    orphan->miniaturize();
    controller.show(layout(), std::nullopt);
    auto live = controller.window();
    ASSERT_NE(orphan, live);
    orphan->close(); // the user closes the stale one from the Dock
    orphan->deminiaturize();
    // Running the loop lets any queued close handling for the orphan happen. It must neither
    // replace the live window nor log anything.
    loop.runUntilIdle();
    EXPECT_TRUE(live->isVisible());
    EXPECT_EQ(controller.window(), live);
    EXPECT_TRUE(logged().empty());
}

TEST_F(SettingsWindowControllerTest, CloseWithoutAWindowOnlyLogs)
{
    // With no window, close logs its closed message and does nothing more.
    controller.close();
    EXPECT_EQ(logged(), std::vector<std::string>{"Settings window closed"});
    controller.show(layout(), std::nullopt);
    auto window = controller.window();
    controller.close(); // a programmatic close: the will-close schedules nothing more
    loop.runUntilIdle();
    EXPECT_TRUE(window->isClosed());
    // The programmatic close logs "closed" at once, and "will close" comes from the window
    // afterwards. Running the loop adds no second "closed".
    EXPECT_EQ(logged(), (std::vector<std::string>{"Settings window closed", "Settings window closed",
                                                  "Settings window will close"}));
}

} // namespace
} // namespace calvora
