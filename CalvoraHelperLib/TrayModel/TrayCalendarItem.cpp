/*
 * Builds one calendar row from a host JSON object by copying the id, account id, name and colour
 * text when each is a string. The name is always filled, with the localized word "Calendar" when
 * it is absent.
 */
#include "CalvoraHelperLib/TrayModel/TrayCalendarItem.h"

#include "HelperRPC/LenientJSON.h"
#include "Platform/Localization.h"

namespace calvora {

TrayCalendarItem TrayCalendarItem::decode(const rpc::JSONDict& object)
{
    TrayCalendarItem item;
    if (auto* id = rpc::lenient::string(object, "id"))
        item.id = *id;
    if (auto* accountId = rpc::lenient::string(object, "accountId"))
        item.accountId = *accountId;
    auto* name = rpc::lenient::string(object, "name");
    item.name = name ? *name : platform::localization::localized("Calendar");
    if (auto* color = rpc::lenient::string(object, "colorHex"))
        item.colorHex = *color;
    return item;
}

} // namespace calvora
