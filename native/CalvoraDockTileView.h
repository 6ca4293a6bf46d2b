// The Dock tile's content: the host's date (month above, day number below)
// over the calendar artwork. Main thread only.
#pragma once

#include "Platform/Desktop/View.h"
#include <string>

namespace calvora {

class CalvoraDockTileView : public platform::View {
public:
    std::string className() const override { return "CalvoraDockTileView"; }

    std::string dayText;
    std::string monthText;
};

} // namespace calvora
