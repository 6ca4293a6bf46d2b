// What the account and calendar queries share: the picker asks for all
// entities, for suggestions (all of them) and for the entities of stored
// identifiers. Every answer reads the accounts file afresh. Any thread.
#pragma once

#include "app-intents-extension/Sources/CalvoraAppIntents/AccountsFile.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace calvora {

// `Entity` offers `static std::vector<Entity> entitiesOf(const std::vector<AccountsFile::Account>&)`.
template <typename Entity>
class EntityQuery {
public:
    // Reads the accounts file of the program (AccountsFile::load()).
    EntityQuery() : load_([] { return AccountsFile::load(); }) {}
    explicit EntityQuery(AccountsFile::Loader load) : load_(std::move(load)) {}

    std::vector<Entity> loadEntities() const { return Entity::entitiesOf(load_()); }
    std::vector<Entity> allEntities() const { return loadEntities(); }
    std::vector<Entity> suggestedEntities() const { return loadEntities(); }
    // The entities whose id is among `identifiers`, in file order; an
    // identifier that matches nothing is dropped, one that matches twice
    // gives both.
    std::vector<Entity> entities(const std::vector<std::string>& identifiers) const
    {
        std::vector<Entity> found;
        for (auto& entity : loadEntities())
            if (std::find(identifiers.begin(), identifiers.end(), entity.id) != identifiers.end())
                found.push_back(std::move(entity));
        return found;
    }

private:
    AccountsFile::Loader load_;
};

} // namespace calvora
