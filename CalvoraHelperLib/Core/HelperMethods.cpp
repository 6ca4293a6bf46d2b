#include "CalvoraHelperLib/Core/HelperMethods.h"

namespace calvora {

void installHelperMethods(MethodDispatcher& dispatcher, HelperServices& services)
{
    auto transport = dispatcher.transport();

    if (auto notifications = services.notifications) {
        dispatcher.add("notify.setup", [notifications, transport](const RPCParams&, const RPCReply& reply) {
            notifications->prepare(transport);
            reply.ok();
        });
        dispatcher.add("notify.clearAll", [notifications](const RPCParams&, const RPCReply& reply) {
            notifications->clearAll();
            reply.ok();
        });
        dispatcher.add("alert.dispatch", [notifications, transport](const RPCParams& params, const RPCReply& reply) {
            if (auto* all = params.all())
                notifications->dispatch(transport, *all);
            reply.ok();
        });
        dispatcher.add("alert.withdraw", [notifications](const RPCParams& params, const RPCReply& reply) {
            if (auto keys = params.textList("keys"))
                notifications->withdraw(*keys);
            reply.ok();
        });
    }
}

} // namespace calvora
