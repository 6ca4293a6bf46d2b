// The Dock tile's content: the host's date (month above, day number below)
// drawn over the calendar artwork, tilted a little as on a paper page. The
// artwork is the application's icon when its bundle carries one (the
// artwork then shows again only inside the page), else the base artwork
// with a soft shadow. Main thread only.
#pragma once

#include "Platform/Desktop/View.h"
#include "Platform/Image.h"

#include <functional>
#include <optional>
#include <string>

namespace calvora {

class CalvoraDockTileView : public platform::View {
public:
    std::string className() const override { return "CalvoraDockTileView"; }

    std::string dayText;
    std::string monthText;

    // The artwork under the date: the process's base artwork, copied on
    // first use and kept (a test sets its own, or none).
    const std::optional<platform::Image>& baseImage();
    void setBaseImage(std::optional<platform::Image> image) { baseImage_ = std::move(image); }

    // The icon of the application's bundle, asked on every draw; none when
    // the bundle carries no icon resource. A host process on this platform
    // has no bundle resources, so it is unset unless a test gives one.
    std::function<std::optional<platform::Image>()> bundleIcon;

    void draw(cairo_t* context) override;

private:
    std::optional<std::optional<platform::Image>> baseImage_;
};

} // namespace calvora
