/*
 * Finds the Dock tile's SVG artwork relative to the library's own file on disk, removes its date
 * text elements and renders it. artwork() does this lookup a single time per process:
 * libraryFolder() locates the loaded library through dladdr, artworkFile() picks the file, and
 * imageFromFile() reads it, strips the dates and renders it. The result, found or not, lives in a
 * heap object that is never freed. source() and image() both read that object, so whichever is
 * called first triggers the load.
 */
#include "native/DockTileBaseArtwork.h"

#include "Platform/FileAccess.h"
#include "native/NativeExports.h"

#include <array>
#include <dlfcn.h>
#include <system_error>

namespace calvora::DockTileBaseArtwork {

namespace {

// 8 << 20 is 8,388,608 bytes, the 8 MiB cap on the file read.
constexpr std::size_t kMaxArtworkFileSize = 8u << 20;

bool isFile(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

struct Artwork {
    std::optional<std::filesystem::path> source;
    std::optional<platform::Image> image;
};

const Artwork& artwork()
{
    // The language runs this initialiser once, even with concurrent callers; the heap object is
    // never deleted, so nothing is destroyed at exit.
    static const auto* loaded = [] {
        auto* result = new Artwork;
        auto folder = libraryFolder();
        if (!folder)
            return result;
        result->source = artworkFile(*folder);
        if (result->source)
            result->image = imageFromFile(*result->source);
        return result;
    }();
    return *loaded;
}

} // namespace

std::optional<std::filesystem::path> artworkFile(const std::filesystem::path& libraryFolder)
{
    auto beside = libraryFolder / "icon.svg";
    if (isFile(beside))
        return beside;
    auto folder = libraryFolder;
    // Example: for /a/b/lib it tries /a/b/build, /a/build, then /build; at the root the parent
    // equals the folder and the loop stops.
    for (int up = 0; up < 6; ++up) {
        auto parent = folder.parent_path();
        if (parent == folder)
            break;
        folder = parent;
        auto candidate = folder / "build" / "icon.svg";
        if (isFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<platform::Image> imageFromFile(const std::filesystem::path& file)
{
    auto text = platform::readRegularFile(file, kMaxArtworkFileSize);
    if (!text)
        return std::nullopt;
    return platform::imageFromSVG(strippingDateTexts(*text), {kArtworkSize, kArtworkSize}, 1);
}

std::string strippingDateTexts(std::string_view svg)
{
    static constexpr std::string_view kOpening = "<text id=\"cal-";
    static constexpr std::array<std::string_view, 3> kIds = {"month-text-back\"", "month-text\"", "date-number\""};
    static constexpr std::string_view kClosing = "</text>";
    std::string out;
    out.reserve(svg.size());
    std::size_t copied = 0;
    std::size_t at = 0;
    // Example: a<text id="cal-date-number">5</text>b becomes ab; a cal- id that matches none of
    // the three skips past the opening and keeps searching.
    while ((at = svg.find(kOpening, at)) != std::string_view::npos) {
        auto rest = svg.substr(at + kOpening.size());
        std::size_t idLength = 0;
        for (auto id : kIds)
            if (rest.starts_with(id)) {
                idLength = id.size();
                break;
            }
        if (idLength == 0) {
            at += kOpening.size();
            continue;
        }
        auto close = svg.find(kClosing, at + kOpening.size() + idLength);
        if (close == std::string_view::npos)
            break; // no closing tag further on: nothing later can match either
        out.append(svg.substr(copied, at - copied));
        copied = at = close + kClosing.size();
    }
    out.append(svg.substr(copied));
    return out;
}

std::optional<std::filesystem::path> libraryFolder()
{
    // The file that defines the export is the library (the host loads it
    // privately, so the export is found by its address, not by its name).
    Dl_info info{};
    // dladdr returns 0 when the address lies in no loaded object; an empty file name is treated
    // the same.
    if (::dladdr(reinterpret_cast<void*>(&dock_tile_update_date), &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return std::nullopt;
    std::error_code error;
    auto file = std::filesystem::absolute(info.dli_fname, error);
    if (error)
        return std::nullopt;
    return file.parent_path();
}

const std::optional<std::filesystem::path>& source() { return artwork().source; }
const std::optional<platform::Image>& image() { return artwork().image; }

} // namespace calvora::DockTileBaseArtwork
