/*
 * Reads a whole text as an unsigned 32-bit hexadecimal number, rejecting empty text, stray
 * characters and values too large for 32 bits.
 */
#include "Platform/Color.h"

namespace platform {

std::optional<std::uint32_t> parseUnsignedHex32(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the 64-bit sum stays below 16 × UINT32_MAX + 16;
        // "100000000" fails at its ninth digit.
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace platform
