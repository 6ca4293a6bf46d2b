// The artwork under the Dock tile's date: "icon.svg" beside the library (or
// "build/icon.svg" up to six folders above it) with the SVG's own date texts
// taken out, read once per process. Main thread for `image()`; the pure
// helpers on any thread.
#pragma once

#include "Platform/Image.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace calvora::DockTileBaseArtwork {

// The side of the square image the artwork is drawn into, in points.
inline constexpr double kArtworkSize = 512;

// The artwork file for a library in `libraryFolder`, if one exists.
std::optional<std::filesystem::path> artworkFile(const std::filesystem::path& libraryFolder);

// The document without its date texts: every text element whose opening
// tag begins `<text id="cal-month-text-back"`, `<text id="cal-month-text"`
// or `<text id="cal-date-number"`, through the nearest following `</text>`.
// Everything else stays byte for byte. One pass, linear in the text.
std::string strippingDateTexts(std::string_view svg);

// The artwork in `file`: its text (at most 8 MiB) without the date texts,
// drawn at kArtworkSize points a side. None when the file cannot be read
// or its text is not an image.
std::optional<platform::Image> imageFromFile(const std::filesystem::path& file);

// The folder of the loaded file that defines the library's exports; none
// when the library is not loaded from a file (tests).
std::optional<std::filesystem::path> libraryFolder();

// Where the artwork came from, once `image()` has looked.
const std::optional<std::filesystem::path>& source();
// Computed on first use and kept.
const std::optional<platform::Image>& image();

} // namespace calvora::DockTileBaseArtwork
