/*
 * Decodes the host's accounts document into the switcher model, leniently. ToolbarAccount::from
 * reads one account object and uses a default for each key that is missing or of another kind.
 * ToolbarModel::apply parses the document and feeds each element of its accounts array through
 * from.
 */
#include "TreskNative/ToolbarModel.h"

#include "HelperRPC/JSON.h"
#include "HelperRPC/LenientJSON.h"

namespace calvora {

ToolbarAccount ToolbarAccount::from(const rpc::JSONDict& object)
{
    namespace lenient = rpc::lenient;
    ToolbarAccount account;
    if (const auto* id = lenient::string(object, "id"))
        account.id = *id;
    if (const auto* name = lenient::string(object, "name"))
        account.name = *name;
    if (const auto* color = lenient::string(object, "color"))
        account.color = *color;
    account.unreadCount = lenient::integer(object, "unreadCount").value_or(0);
    account.excludedByFocus = lenient::boolean(object, "excludedByFocus").value_or(false);
    account.disabledByFocus = lenient::boolean(object, "disabledByFocus").value_or(false);
    account.needsAuth = lenient::boolean(object, "needsAuth").value_or(false);
    return account;
}

bool ToolbarModel::apply(std::string_view json)
{
    auto document = rpc::parseJSON(json);
    const auto* object = document ? document->dictValue() : nullptr;
    if (!object)
        return false;
    if (const auto* list = rpc::lenient::objectList(*object, "accounts")) {
        std::vector<ToolbarAccount> decoded;
        // The list is built separately and then moved in, so a document without a usable
        // "accounts" keeps the old accounts.
        for (const auto& element : *list)
            decoded.push_back(ToolbarAccount::from(*element.dictValue()));
        accounts = std::move(decoded);
    }
    if (const auto* active = rpc::lenient::string(*object, "activeAccountId"))
        activeAccountId = *active;
    // Any JSON object counts as applied, even an empty one that changes nothing.
    return true;
}

} // namespace calvora
