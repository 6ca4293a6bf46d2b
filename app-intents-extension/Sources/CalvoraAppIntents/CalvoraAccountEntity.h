// The Focus filter's account entities, as the system's pickers list them
// (a name, the e-mail address or "Account", a wide colour dot), and the
// query that offers them from the accounts file. Plain values; any thread.
#pragma once

#include "app-intents-extension/Sources/CalvoraAppIntents/AccountsFile.h"
#include "app-intents-extension/Sources/CalvoraAppIntents/EntityQuery.h"
#include "Platform/DisplayRepresentation.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvora {

struct CalvoraAccountEntity {
    static constexpr std::string_view kTypeDisplayName = "Calvora Account";

    std::string id;       // the account's id
    std::string name;     // the account's name
    std::string detail;   // its e-mail address, else the localized "Account"
    std::string colorHex; // the account's colour

    bool operator==(const CalvoraAccountEntity&) const = default;

    // Title `name`, subtitle `detail`, a 72 × 48 colour dot (no template),
    // or no image when the dot cannot be drawn.
    platform::DisplayRepresentation displayRepresentation() const;

    // One entity per account, in order.
    static std::vector<CalvoraAccountEntity> entitiesOf(const std::vector<AccountsFile::Account>& accounts);
};

using CalvoraAccountQuery = EntityQuery<CalvoraAccountEntity>;

} // namespace calvora
