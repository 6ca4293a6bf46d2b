// The badge of an event of a special kind (focus time, task, working
// location, birthday): a symbol name and a localized accessibility label.
// Shared by the widget snapshot, the tray records and the event views.
// Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvora {

// The host's event-kind codes; every other value is an ordinary event.
namespace EventKindCode {
inline constexpr std::int64_t focusTime = 7;
inline constexpr std::int64_t task = 9;
inline constexpr std::int64_t workingLocation = 10;
inline constexpr std::int64_t workingLocationOneOff = 11;
inline constexpr std::int64_t birthday = 13;
} // namespace EventKindCode

struct EventKindGlyph {
    std::string symbol;
    std::string label;

    bool operator==(const EventKindGlyph&) const = default;
};

// "house" for the title Home, "building.2" for Office or a title ending in
// "(office)" (case ignored, spaces and tabs around it ignored), else
// "mappin.and.ellipse" labelled "Working from " and the title as given.
EventKindGlyph workingLocationGlyph(std::string_view title);

// The kind-glyph table: none without a kind code or for an ordinary code.
// `completed` matters for tasks only; `title` for working locations only.
std::optional<EventKindGlyph> kindGlyph(std::optional<std::int64_t> kind, std::optional<bool> completed,
                                        std::string_view title);

} // namespace calvora
