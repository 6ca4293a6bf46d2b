// The ids a view tree shows more than once: automation finds only the
// first node of each, so a surface's ids must each name one place.
#pragma once

#include "Platform/UI/ViewActions.h"

#include <map>
#include <string>
#include <vector>

namespace calvora::testing {

inline std::vector<std::string> duplicateIds(const platform::ui::ViewNode& tree)
{
    std::map<std::string, int> counts;
    for (const auto* node : platform::ui::findAll(tree, [](const platform::ui::ViewNode& n) { return !n.id.empty(); }))
        ++counts[node->id];
    std::vector<std::string> duplicates;
    for (const auto& [id, count] : counts)
        if (count > 1)
            duplicates.push_back(id);
    return duplicates;
}

} // namespace calvora::testing
