// A sidebar card on a test loop: the root view over a sidebar model on the
// tray fixture's manual clock, Berlin time, recording the host actions.
#pragma once

#include "CalvoraHelperLib/Sidebar/SidebarRootView.h"
#include "Platform/DateEnvironment.h"
#include "Platform/MainLoop.h"
#include "tests/CalvoraHelperLib/TrayModel/TrayModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace calvora::testing {

class SidebarCardFixture : public ::testing::Test {
protected:
    using Actions = std::vector<std::pair<std::string, std::string>>;

    platform::ScopedDateEnvironment dates{"en_US", "Europe/Berlin"};
    TrayModelFixture tray;
    platform::TestLoop loop;
    SidebarModel model{tray.model, tray.clock};
    Actions actions;
    platform::ui::HostingView host{loop, [this](platform::ui::HostingView& h) { return sidebarRootView(model, h); }};

    SidebarCardFixture()
    {
        model.onAction = [this](const std::string& a, const std::string& p) { actions.emplace_back(a, p); };
        host.observe(model.objectWillChange);
        host.observe(tray.model.objectWillChange);
    }

    // Moves the clock to `now`, selects its day and forgets that action.
    void startAt(platform::Instant now)
    {
        tray.clock.set(now);
        model.selectDate(now);
        actions.clear();
    }

    const platform::ui::ViewNode& tree()
    {
        loop.runUntilIdle();
        return host.tree();
    }
};

} // namespace calvora::testing
