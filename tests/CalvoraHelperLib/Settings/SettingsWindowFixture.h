// A settings window of its own for a test: the model, the generic window
// controller, an alert presenter and a recording workspace on a transport
// harness, as the helper wires them.
#pragma once

#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "CalvoraHelperLib/Settings/SettingsWindow.h"
#include "HelperUI/InstalledBrowsers.h"
#include "Platform/RecordingWorkspace.h"
#include "tests/support/TransportHarness.h"

namespace calvora::testing {

struct SettingsWindowFixture {
    TransportHarness harness;
    platform::RecordingWorkspace workspace;
    platform::ProgramIdentity identity;
    DefaultHandler defaultHandler{workspace, harness.loop, identity};
    SettingsModel settings{defaultHandler};
    platform::Application application{harness.loop};
    SettingsWindowController controller{application, harness.loop};
    platform::AlertPresenter alerts;
    InstalledBrowsers browsers{workspace};
    SettingsWindow window{settings, controller, {application, alerts, workspace, browsers}};
};

} // namespace calvora::testing
