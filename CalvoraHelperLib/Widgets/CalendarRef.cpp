/*
 * Converts a CalendarRef to and from its JSON object form. toJSON writes just the two members, so
 * its result reads back through fromJSON.
 */
#include "CalvoraHelperLib/Widgets/CalendarRef.h"

namespace calvora {

std::optional<CalendarRef> CalendarRef::fromJSON(const rpc::AnyCodable& value)
{
    const auto* object = value.dictValue();
    if (!object)
        return std::nullopt;
    auto account = object->find("accountId");
    auto calendar = object->find("calendarId");
    // A missing member and a member of another kind are both refused, so {"accountId": 5,
    // "calendarId": "x"} gives none.
    if (account == object->end() || calendar == object->end())
        return std::nullopt;
    const auto* accountId = account->second.stringValue();
    const auto* calendarId = calendar->second.stringValue();
    if (!accountId || !calendarId)
        return std::nullopt;
    return CalendarRef{*accountId, *calendarId};
}

rpc::AnyCodable CalendarRef::toJSON() const
{
    return rpc::JSONDict{{"accountId", accountId}, {"calendarId", calendarId}};
}

} // namespace calvora
