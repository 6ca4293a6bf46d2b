// Temporary: localizable texts of the tray until the shared lookup lands.
#pragma once

#include <string>
#include <string_view>

namespace calvora {

inline std::string localizedText(std::string_view english) { return std::string(english); }

} // namespace calvora
