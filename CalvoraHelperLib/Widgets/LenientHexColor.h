// The widget snapshot's colour texts as colours: a tolerant reader shared by
// the widgets, the tray and the sidebar. Its rule differs from the strict
// account-colour reader (HelperUI/HexColor.h) on purpose. Any thread.
#pragma once

#include "Platform/Color.h"

#include <string_view>

namespace calvora {

// Lenient rule: trimmed of white space and line breaks, one leading "#"
// dropped, three characters doubled ("f0a" is "ff00aa"), then exactly six
// read as one unsigned base-16 number; anything else is the system grey.
platform::Color colorFromLenientHex(std::string_view text);

} // namespace calvora
