// The menu-bar helper program: started by the host with pipes on standard
// input and output, it serves JSON-RPC requests until its input ends.

#include "CalvoraHelperLib/Core/HelperAppDelegate.h"
#include "CalvoraHelperLib/Core/HelperMethods.h"
#include "HelperRPC/HelperLog.h"
#include "Platform/Application.h"
#include "Platform/FileDescriptor.h"

#include <cassert>

int main()
{
    using namespace calvora;
    platform::ignoreBrokenPipeSignal();
    auto& loop = platform::MainLoop::shared();

    platform::Application app(loop);
    app.installTerminationSignals(); // before any other thread starts
    auto transport = rpc::StdioTransport::create(loop);
    HelperAppDelegate appDelegate(transport);
    app.setDelegate(&appDelegate);

    rpc::HelperLog::setSubsystem("com.duzozozizu.calvora");
    rpc::HelperLog::info("Lifecycle", "CalvoraHelper started");
    assert(loop.isMainThread());

    HelperServices services;
    services.notifications = NotificationController::shared();
    MethodDispatcher dispatcher(transport);
    installHelperMethods(dispatcher, services);
    transport->onMessage([&dispatcher](const rpc::RPCRequest& request) { dispatcher.dispatch(request); });
    transport->startReading();

    app.setActivationPolicy(platform::ActivationPolicy::Accessory);
    return loop.run();
}
