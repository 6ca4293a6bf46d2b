// How the system's pickers show one entity: a title, an optional subtitle and
// an optional image given as PNG data. A plain value; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DisplayRepresentation {
    std::string title;
    std::optional<std::string> subtitle;
    // PNG bytes; none shows the entity without an image.
    std::optional<std::vector<std::uint8_t>> image;
    // A template image is tinted by the system; a colour dot is not.
    bool imageIsTemplate = false;

    bool operator==(const DisplayRepresentation&) const = default;
};

} // namespace platform
