/*
 * Turns the accounts file's accounts into picker entities and draws each one's wide colour dot.
 */
#include "app-intents-extension/Sources/CalvoraAppIntents/CalvoraAccountEntity.h"

#include "app-intents-extension/Sources/CalendarDot/CalendarDot.h"
#include "Platform/Localization.h"

namespace calvora {

platform::DisplayRepresentation CalvoraAccountEntity::displayRepresentation() const
{
    // Height 48 with the inline-row aspect gives the wide dot; false marks the image as not a
    // template.
    return {name, detail, CalendarDot::png(colorHex, 48, CalendarDot::inlineRowAspect), false};
}

std::vector<CalvoraAccountEntity> CalvoraAccountEntity::entitiesOf(const std::vector<AccountsFile::Account>& accounts)
{
    std::vector<CalvoraAccountEntity> entities;
    entities.reserve(accounts.size());
    for (const auto& account : accounts)
        entities.push_back({account.id, account.name,
                            account.email.empty() ? platform::localization::localized("Account") : account.email,
                            account.color});
    return entities;
}

} // namespace calvora
