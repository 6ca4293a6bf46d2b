// The accounts file reader and the entities made from it on arbitrary
// bytes: it must never crash, accept only an array, and every entity must
// carry an id of the file (calendars: account id, "|", calendar id).
#include "app-intents-extension/Sources/CalvoraAppIntents/CalvoraAccountEntity.h"
#include "app-intents-extension/Sources/CalvoraAppIntents/CalvoraCalendarEntity.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto accounts = calvora::AccountsFile::parse(text);
    if (!accounts)
        return 0;
    if (text.find('[') == std::string_view::npos)
        std::abort(); // only an array can give accounts
    auto accountEntities = calvora::CalvoraAccountEntity::entitiesOf(*accounts);
    auto calendarEntities = calvora::CalvoraCalendarEntity::entitiesOf(*accounts);
    if (accountEntities.size() != accounts->size())
        std::abort();
    size_t calendars = 0;
    for (const auto& account : *accounts)
        calendars += account.calendars.size();
    if (calendarEntities.size() != calendars)
        std::abort();
    for (const auto& entity : calendarEntities)
        if (entity.id.find('|') == std::string::npos)
            std::abort();
    return 0;
}
