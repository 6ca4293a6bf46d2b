// The menu-bar helper program: started by the host with pipes on standard
// input and output, it serves JSON-RPC requests until its input ends.

#include "CalvoraHelperLib/Core/DefaultHandler.h"
#include "CalvoraHelperLib/Core/FocusFilterController.h"
#include "CalvoraHelperLib/Core/HelperAppDelegate.h"
#include "CalvoraHelperLib/Core/HelperMethods.h"
#include "CalvoraHelperLib/Core/ProductNames.h"
#include "CalvoraHelperLib/MenuBar/MenuBarController.h"
#include "CalvoraHelperLib/Notifications/NotificationController.h"
#include "CalvoraHelperLib/Settings/SettingsModel.h"
#include "CalvoraHelperLib/Settings/SettingsWindow.h"
#include "HelperRPC/HelperLog.h"
#include "Platform/Application.h"
#include "Platform/DBusNotificationCenter.h"
#include "Platform/Desktop/StatusNotifierItem.h"
#include "Platform/DistributedNotificationCenter.h"
#include "Platform/Environment.h"
#include "Platform/UI/Automation.h"
#include "Platform/FileDescriptor.h"
#include "Platform/ProgramIdentity.h"
#include "Platform/RecordingWorkspace.h"

#include <cstdlib>
#include <optional>

namespace {

// Test-only switch for the end-to-end tests, never set by the host:
// CALVORA_TEST_WORKSPACE=slow answers every default-application claim one
// second after it is made (so its reply comes after later replies), and
// "failing" refuses every claim. Otherwise the desktop's own workspace.
void selectTestWorkspace(platform::MainLoop& loop)
{
    auto mode = platform::Environment::process().value("CALVORA_TEST_WORKSPACE");
    if (!mode || (*mode != "slow" && *mode != "failing"))
        return;
    auto workspace = std::make_unique<platform::RecordingWorkspace>();
    workspace->addKnownContentType("text/calendar");
    if (*mode == "slow")
        workspace->answerAfter(loop, 1.0);
    else
        for (const char* target : {"text/calendar", "webcal", "ical"})
            workspace->failRequestsFor(target, "The operation could not be completed");
    platform::Workspace::setShared(std::move(workspace));
}

// With a session bus, the status item is also shown in the desktop's status
// area, while the session has one (a watcher that took the item and a host
// that shows it); otherwise it is kept in memory only. The log says which,
// once the bus answered.
void showStatusItemOnDesktop(platform::MainLoop& loop)
{
    auto address = platform::DBusNotificationCenter::sessionBusAddress(platform::Environment::process());
    if (!address) {
        rpc::HelperLog::info("Tray", "No session bus \u2014 the status item is kept in memory");
        return;
    }
    platform::StatusNotifierItem::Options options;
    options.busAddress = *address;
    options.id = platform::ProgramIdentity::shared().bundleIdentifier.value_or("com.duzozozizu.calvora");
    options.title = "Calvora";
    auto item = std::make_unique<platform::StatusNotifierItem>(std::move(options), loop);
    item->onPlacementChanged = [previous = std::optional<platform::StatusNotifierItem::Placement>()](
                                   platform::StatusNotifierItem::Placement placement) mutable {
        using Placement = platform::StatusNotifierItem::Placement;
        // The item tries again while the bus is gone; once it is back, say so once.
        if (previous == Placement::noSessionBus)
            rpc::HelperLog::info("Tray", "The session bus is back \u2014 the status item is on it again");
        previous = placement;
        rpc::HelperLog::info("Tray", placement == Placement::onDesktop
                                         ? "The status item is shown in the desktop's status area on the session bus"
                                     : placement == Placement::inMemory
                                         ? "No status area on the session bus \u2014 the status item is kept in memory"
                                         : "No session bus \u2014 the status item is kept in memory");
    };
    item->onWarning = [](const std::string& message) { rpc::HelperLog::warn("Tray", message); };
    platform::StatusBar::system().setPresenter(std::move(item));
}

} // namespace

int main()
{
    using namespace calvora;
    platform::ProgramNames::set(productNames()); // before any platform service
    platform::ignoreBrokenPipeSignal();
    auto& loop = platform::MainLoop::shared();
    selectTestWorkspace(loop); // before anything uses the workspace

    auto& app = platform::Application::shared();
    app.installTerminationSignals(); // before any other thread starts
    auto transport = rpc::StdioTransport::create(loop);
    HelperAppDelegate appDelegate(transport);
    app.setDelegate(&appDelegate);

    rpc::HelperLog::setSubsystem("com.duzozozizu.calvora");
    rpc::HelperLog::info("Lifecycle", "CalvoraHelper started");
    if (!loop.isMainThread())
        std::abort(); // start-up belongs to the main thread
    platform::DistributedNotificationCenter::defaultCenter().setWarningHandler(
        [](const std::string& message) { rpc::HelperLog::warn("Focus", message); });
    auto& focusFilter = FocusFilterController::shared();
    focusFilter.onFilterChanged = [] { MenuBarController::shared().updateTitle(); };
    focusFilter.setup(transport); // the first load already refreshes the title

    showStatusItemOnDesktop(loop);

    HelperServices services;
    services.defaultHandler = &DefaultHandler::shared();
    services.settings = &SettingsModel::shared();
    services.settingsWindow = &SettingsWindow::shared();
    // Every change the user makes in the settings window goes to the host,
    // also before the first "settings.show" hands the transport over again.
    SettingsModel::shared().transport = transport;
    services.notifications = NotificationController::shared().get();
    services.menuBar = &MenuBarController::shared();
    // What the stand-in shows can be read and acted on from outside only
    // when the program was started with CALVORA_UI_AUTOMATION=1.
    if (platform::Environment::process().value("CALVORA_UI_AUTOMATION") == "1") {
        services.automation = &platform::ui::AutomationRegistry::shared();
        MenuBarController::shared().registerAutomationSurfaces(*services.automation);
        SettingsWindow::shared().registerAutomationSurfaces(*services.automation);
    }
    MethodDispatcher dispatcher(transport);
    installHelperMethods(dispatcher, services);
    transport->onMessage([&dispatcher](rpc::RPCRequest&& request) { dispatcher.dispatch(std::move(request)); });
    transport->startReading();

    app.setActivationPolicy(platform::ActivationPolicy::Accessory);
    int status = loop.run();
    transport->flush(); // what the last jobs wrote, such as "app.quit"
    platform::StatusBar::system().setPresenter(nullptr); // off the desktop
    return status;
}
