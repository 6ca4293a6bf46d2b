// A menu-bar controller on a test loop with its own tray model and menu
// bar: every event it sends is kept with whether the popover was shown at
// that moment, the Focus-filter prunes are counted, and the helper log is
// recorded. Wall clock starts on Tuesday 2026-03-10 09:00 UTC.
#pragma once

#include "CalvoraHelperLib/MenuBar/MenuBarController.h"
#include "tests/CalvoraHelperLib/TrayModel/TrayModelTestSupport.h"
#include "tests/support/DateTesting.h"
#include "tests/support/TransportHarness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace calvora::testing {

class MenuBarFixture : public ::testing::Test {
protected:
    struct Sent {
        rpc::AnyCodable message;
        bool popoverShown;
    };

    MenuBarFixture();

    platform::ScopedDateEnvironment dates{"en_US", "UTC"};
    TransportHarness harness;
    TrayModel tray{harness.loop.clock()};
    platform::StatusBar bar;
    std::vector<std::set<std::string>> prunes;
    MenuBarController controller{harness.loop, tray, bar,
                                 [this](const std::set<std::string>& ids) { prunes.push_back(ids); }};
    std::shared_ptr<rpc::StdioTransport> transport; // records into `sent`
    std::vector<Sent> sent;

    double now() const { return harness.loop.clock().now(); }
    // Moves virtual time and runs what falls due.
    void advance(double seconds) { harness.loop.advance(seconds); }
    void update(const std::string& json);
    // A snapshot of one account "a" (colour #ff0000) and these events.
    void updateEvents(const std::vector<std::string>& events, const std::string& extra = "");
    std::vector<std::string> trayLog() const { return harness.logMessages("Tray"); }
    // The methods of the events sent so far, then forgets them.
    std::vector<std::string> takeMethods();
    std::string titleText() const;
    platform::StatusBarButton& button() { return *controller.statusItem()->button(); }
};

} // namespace calvora::testing
