#include "CalvoraHelperLib/TrayModel/TrayAccount.h"

#include "CalvoraHelperLib/TrayModel/LenientJSON.h"
#include "Platform/Localization.h"

namespace calvora {

TrayAccount TrayAccount::decode(const rpc::JSONDict& object)
{
    TrayAccount account;
    if (auto* id = lenient::string(object, "id"))
        account.id = *id;
    auto* name = lenient::string(object, "name");
    account.name = name ? *name : platform::localization::localized("Unknown");
    if (auto* color = lenient::string(object, "color"))
        account.color = *color;
    if (auto unread = lenient::integer(object, "unreadCount"))
        account.unreadCount = *unread;
    else if (auto pending = lenient::integer(object, "pendingRsvpCount"))
        account.unreadCount = *pending;
    if (auto* email = lenient::string(object, "email"))
        account.email = *email;
    if (auto needsAuth = lenient::boolean(object, "needsAuth"))
        account.needsAuth = *needsAuth;
    return account;
}

} // namespace calvora
