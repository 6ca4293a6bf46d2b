/*
 * Turns one host account object into a TrayAccount. Each field is copied only when it is present
 * with the expected JSON kind; otherwise the struct default stays, and a missing name becomes the
 * localized "Unknown".
 */
#include "CalvoraHelperLib/TrayModel/TrayAccount.h"

#include "HelperRPC/LenientJSON.h"
#include "Platform/Localization.h"

namespace calvora {

TrayAccount TrayAccount::decode(const rpc::JSONDict& object)
{
    TrayAccount account;
    if (auto* id = rpc::lenient::string(object, "id"))
        account.id = *id;
    auto* name = rpc::lenient::string(object, "name");
    // Unlike the other strings, the name is always filled, so views never show an empty account
    // name.
    account.name = name ? *name : platform::localization::localized("Unknown");
    if (auto* color = rpc::lenient::string(object, "color"))
        account.color = *color;
    if (auto unread = rpc::lenient::integer(object, "unreadCount"))
        account.unreadCount = *unread;
    else if (auto pending = rpc::lenient::integer(object, "pendingRsvpCount"))
        account.unreadCount = *pending;
    if (auto* email = rpc::lenient::string(object, "email"))
        account.email = *email;
    if (auto needsAuth = rpc::lenient::boolean(object, "needsAuth"))
        account.needsAuth = *needsAuth;
    return account;
}

} // namespace calvora
