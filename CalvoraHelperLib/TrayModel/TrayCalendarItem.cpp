#include "CalvoraHelperLib/TrayModel/TrayCalendarItem.h"

#include "CalvoraHelperLib/TrayModel/LenientJSON.h"
#include "Platform/Localization.h"

namespace calvora {

TrayCalendarItem TrayCalendarItem::decode(const rpc::JSONDict& object)
{
    TrayCalendarItem item;
    if (auto* id = lenient::string(object, "id"))
        item.id = *id;
    if (auto* accountId = lenient::string(object, "accountId"))
        item.accountId = *accountId;
    auto* name = lenient::string(object, "name");
    item.name = name ? *name : platform::localization::localized("Calendar");
    if (auto* color = lenient::string(object, "colorHex"))
        item.colorHex = *color;
    return item;
}

} // namespace calvora
