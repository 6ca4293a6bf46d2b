/*
 * Turns Return in the toolbar search field into a "search" action.
 */
#include "TreskNative/SearchDelegate.h"

#include "Platform/Text.h"
#include "TreskNative/ActionBridge.h"

namespace calvora {

SearchDelegate& SearchDelegate::shared()
{
    static auto* delegate = new SearchDelegate;
    return *delegate;
}

bool SearchDelegate::control(platform::SearchField& field, const std::string& command)
{
    // Other commands return false so the field handles them itself.
    if (command != "insertNewline:")
        return false;
    auto text = platform::text::trimmingSpacesAndTabs(field.stringValue);
    if (!text.empty())
        ActionBridge::emit("search", text);
    // Return is consumed even when only spaces and tabs were typed.
    return true;
}

} // namespace calvora
