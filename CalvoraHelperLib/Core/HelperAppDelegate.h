// The helper application's delegate: tells the host "app.quit" whenever the
// application is about to terminate, and never delays the quit. Main thread.
#pragma once

#include "HelperRPC/StdioTransport.h"
#include "Platform/Application.h"

#include <memory>

namespace calvora {

class HelperAppDelegate final : public platform::ApplicationDelegate {
public:
    HelperAppDelegate() = delete;
    explicit HelperAppDelegate(std::shared_ptr<rpc::StdioTransport> transport)
        : transport(std::move(transport))
    {
    }

    TerminateReply applicationShouldTerminate() override
    {
        transport->sendEvent("app.quit");
        return TerminateReply::Now;
    }

    std::shared_ptr<rpc::StdioTransport> transport;
};

} // namespace calvora
