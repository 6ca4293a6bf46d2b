#include "CalvoraHelperLib/Core/HelperMethods.h"

#include "CalvoraHelperLib/Core/DefaultHandler.h"

namespace calvora {

namespace {

void installDefaultHandlerMethods(MethodDispatcher& dispatcher, DefaultHandler& handler)
{
    // Without an id nothing happens: the report is not even built.
    dispatcher.add("defaults.query", [&handler](const RPCParams&, const RPCReply& reply) {
        if (reply.expectsReply())
            reply.result(handler.report());
    });

    // The only method that answers after its handler returns: the event
    // "defaults.changed" first, then the reply, once the claim completes.
    auto transport = dispatcher.transport();
    dispatcher.add("defaults.claim", [&handler, transport](const RPCParams& params, const RPCReply& reply) {
        const std::string* raw = params.text("target");
        std::string rawTarget = raw ? *raw : "";
        auto target = DefaultHandler::target(rawTarget);
        if (!target) {
            reply.error("Unknown target " + rawTarget);
            return;
        }
        handler.claim(*target, [&handler, transport, reply](std::optional<std::string> error) {
            transport->sendEvent("defaults.changed", handler.report());
            reply.result(rpc::JSONDict{{"ok", !error.has_value()}, {"error", error.value_or("")}});
        });
    });
}

} // namespace

void installHelperMethods(MethodDispatcher& dispatcher, HelperServices& services)
{
    if (services.defaultHandler)
        installDefaultHandlerMethods(dispatcher, *services.defaultHandler);
}

} // namespace calvora
