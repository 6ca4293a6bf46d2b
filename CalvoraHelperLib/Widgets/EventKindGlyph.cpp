/*
 * Maps an event's kind code, completion flag and title to a symbol name and a localized label.
 * kindGlyph switches on the code and hands both working-location codes to workingLocationGlyph,
 * which sorts the title into home, office or elsewhere.
 */
#include "CalvoraHelperLib/Widgets/EventKindGlyph.h"

#include "Platform/Localization.h"
#include "Platform/Text.h"

namespace calvora {

using platform::localization::localized;

EventKindGlyph workingLocationGlyph(std::string_view title)
{
    // Matching uses the trimmed, lowercased title, so " HOME\t" counts as home, while the generic
    // label below keeps the title exactly as given.
    auto key = platform::text::lowercased(platform::text::trimmingSpacesAndTabs(title));
    if (key == "home")
        return {"house", localized("Working from home")};
    if (key == "office" || key.ends_with("(office)"))
        return {"building.2", localized("Working from the office")};
    return {"mappin.and.ellipse", platform::localization::localizedFormat("Working from %@", {std::string(title)})};
}

std::optional<EventKindGlyph> kindGlyph(std::optional<std::int64_t> kind, std::optional<bool> completed,
                                        std::string_view title)
{
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case EventKindCode::focusTime:
        return EventKindGlyph{"headphones", localized("Focus time")};
    case EventKindCode::task:
        // An absent completion flag counts as not completed.
        if (completed.value_or(false))
            return EventKindGlyph{"checkmark.circle", localized("Completed task")};
        return EventKindGlyph{"circle", localized("Task")};
    case EventKindCode::workingLocation:
    case EventKindCode::workingLocationOneOff:
        return workingLocationGlyph(title);
    case EventKindCode::birthday:
        return EventKindGlyph{"birthday.cake", localized("Birthday")};
    // A code outside the table, such as 8, gives no badge.
    default:
        return std::nullopt;
    }
}

} // namespace calvora
