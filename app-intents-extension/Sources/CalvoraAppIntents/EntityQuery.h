// What the account and calendar queries share: the picker asks for all
// entities, for suggestions (all of them) and for the entities of stored
// identifiers. Every answer reads the accounts file afresh. Any thread.
#pragma once

#include "app-intents-extension/Sources/CalvoraAppIntents/AccountsFile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvora {

// `Entity` offers `static std::vector<Entity> entitiesOf(const std::vector<AccountsFile::Account>&)`.
template <typename Entity>
class EntityQuery {
public:
    // Reads the accounts file of the program (AccountsFile::read()).
    EntityQuery() : load_([] { return AccountsFile::read(); }) {}
    explicit EntityQuery(AccountsFile::Loader load) : load_(std::move(load)) {}

    // What `entities` found, and why the accounts file could not be used
    // when it is there but unusable (then nothing is found).
    struct Resolution {
        std::vector<Entity> entities;
        std::optional<std::string> unreadable;
    };

    std::vector<Entity> loadEntities() const { return Entity::entitiesOf(load_().accounts); }
    std::vector<Entity> allEntities() const { return loadEntities(); }
    std::vector<Entity> suggestedEntities() const { return loadEntities(); }
    // The entities whose id is among `identifiers`, in file order; an
    // identifier that matches nothing is dropped, one that matches twice
    // gives both.
    std::vector<Entity> entities(const std::vector<std::string>& identifiers) const
    {
        return resolve(identifiers).entities;
    }
    // The same, telling a file that is there but cannot be used from one
    // that lists none of the identifiers.
    Resolution resolve(const std::vector<std::string>& identifiers) const
    {
        AccountsFile::Reading reading = load_();
        Resolution resolution{{}, std::move(reading.unreadable)};
        for (auto& entity : Entity::entitiesOf(reading.accounts))
            if (std::find(identifiers.begin(), identifiers.end(), entity.id) != identifiers.end())
                resolution.entities.push_back(std::move(entity));
        return resolution;
    }

private:
    AccountsFile::Loader load_;
};

} // namespace calvora
