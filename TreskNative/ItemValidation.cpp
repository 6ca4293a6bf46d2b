/*
 * Keeps the shared table of enabled flags; looking up an identifier the table does not hold
 * answers true.
 */
#include "TreskNative/ItemValidation.h"

namespace calvora {

ItemValidation& ItemValidation::shared()
{
    // Allocated once and never freed, so the table stays usable during exit.
    static auto* validation = new ItemValidation;
    return *validation;
}

bool ItemValidation::isEnabled(const std::string& identifier) const
{
    auto found = enabled_.find(identifier);
    return found == enabled_.end() || found->second;
}

} // namespace calvora
