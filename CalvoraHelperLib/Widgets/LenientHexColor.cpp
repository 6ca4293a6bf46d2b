#include "CalvoraHelperLib/Widgets/LenientHexColor.h"

#include "Platform/Text.h"

#include <string>

namespace calvora {

platform::Color colorFromLenientHex(std::string_view text)
{
    text = platform::text::trimmingWhitespaceAndNewlines(text);
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    std::string digits(text);
    auto count = platform::text::graphemeCount(digits);
    if (count == 3) {
        // Three single-byte characters only can become hex digits; anything
        // else fails below whichever way it is doubled.
        std::string doubled;
        for (char c : digits)
            doubled.append(2, c);
        digits = doubled;
        count = 6;
    }
    if (count != 6)
        return platform::Color::systemGray();
    auto value = platform::parseUnsignedHex32(digits);
    if (!value)
        return platform::Color::systemGray();
    return platform::Color::fromRGB24(*value);
}

} // namespace calvora
