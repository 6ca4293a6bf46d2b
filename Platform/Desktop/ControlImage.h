// An image on a control, toolbar item or segment as the stand-in records it:
// a named system symbol with its accessibility description and symbol
// configuration, or an image the code draws, described by what it draws.
// Plain value; any thread.
#pragma once

#include <set>
#include <string>

namespace platform {

struct ControlImage {
    std::string symbolName;                  // empty for a drawn image
    std::string accessibilityDescription;
    double pointSize = 0;                    // symbol configuration; 0 = default
    std::string weight;                      // "medium", "semibold", ...
    std::string paletteColor;                // hierarchical colour, "systemOrange"
    std::string drawing;                     // a drawn image: "dot #a855f7 filled", ...
    double width = 0, height = 0;            // a drawn image's size in points
    bool isTemplate = true;
    bool operator==(const ControlImage&) const = default;
};

// The system's symbols: every name exists unless a test marks it missing
// (as an older system lacks a newer symbol).
namespace SystemSymbols {
bool exists(const std::string& name);
void setMissing(std::set<std::string> names);
} // namespace SystemSymbols

// The named symbol with its description; none when the system lacks it.
inline bool makeSymbolImage(const std::string& name, const std::string& description, ControlImage& image)
{
    if (!SystemSymbols::exists(name))
        return false;
    image = ControlImage{};
    image.symbolName = name;
    image.accessibilityDescription = description;
    return true;
}

} // namespace platform
