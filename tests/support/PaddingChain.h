// How far a piece of a view sits inside the stack that holds it. Paddings
// nest (a second padding wraps the node in a group that takes it), so the
// inset is the chain of paddings from the stack's child inward, through the
// groups that only carry a padding, to the first node of another kind.
#pragma once

#include "Platform/UI/ViewActions.h"

#include <functional>
#include <string>
#include <vector>

namespace calvora::testing {

// "top,leading,bottom,trailing" of each padding, outermost first; empty
// when no child of `stack` holds a node that `holds` picks.
inline std::vector<std::string> paddingChain(const platform::ui::ViewNode& stack,
                                             const std::function<bool(const platform::ui::ViewNode&)>& holds)
{
    for (const auto& child : stack.children) {
        if (platform::ui::findAll(child, holds).empty())
            continue;
        std::vector<std::string> chain;
        for (const auto* node = &child;; node = &node->children.front()) {
            const auto inset = node->paddingValue.value_or(platform::ui::EdgeInsets{});
            auto number = [](double value) { return std::to_string(static_cast<int>(value)); };
            chain.push_back(number(inset.top) + "," + number(inset.leading) + "," + number(inset.bottom) + ","
                            + number(inset.trailing));
            if (node->kind != "group" || node->children.size() != 1)
                break;
        }
        return chain;
    }
    return {};
}

inline bool isMiniMonthCell(const platform::ui::ViewNode& node)
{
    return node.id.starts_with("miniMonth:");
}

} // namespace calvora::testing
