/*
 * Builds sets of allowed characters and percent-encodes UTF-8 text against one. ASCII characters
 * are kept as a 128-bit mask in two words, plus an optional flag for Unicode letters, marks and
 * numbers. Each code point in the set is copied; every byte of any other is written as "%" and two
 * uppercase hex digits.
 */
#include "Platform/PercentEncoding.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace platform {

AllowedCharacters AllowedCharacters::asciiAlphanumerics()
{
    return AllowedCharacters().adding("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
}

AllowedCharacters AllowedCharacters::alphanumerics()
{
    AllowedCharacters set = asciiAlphanumerics();
    set.unicodeAlphanumerics_ = true;
    return set;
}

AllowedCharacters AllowedCharacters::unreserved() { return asciiAlphanumerics().adding("-._~"); }

// '%' is allowed, so escapes already in the text are kept as they are.
AllowedCharacters AllowedCharacters::urlCharacters() { return unreserved().adding(":/?#[]@!$&'()*+,;=%"); }

AllowedCharacters AllowedCharacters::adding(std::string_view asciiCharacters) const
{
    AllowedCharacters set = *this;
    for (char c : asciiCharacters) {
        auto byte = static_cast<unsigned char>(c);
        // Bytes of 128 and above are skipped; non-ASCII characters are allowed only through the
        // Unicode flag.
        if (byte < 128)
            set.ascii_[byte / 64] |= std::uint64_t{1} << (byte % 64);
    }
    return set;
}

bool AllowedCharacters::allows(char32_t character) const
{
    if (character < 128)
        return (ascii_[character / 64] >> (character % 64) & 1) != 0;
    if (!unicodeAlphanumerics_ || character > 0x10FFFF)
        return false;
    return (U_GET_GC_MASK(static_cast<UChar32>(character)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

std::string percentEncoded(std::string_view text, const AllowedCharacters& allowed)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    std::string out;
    out.reserve(text.size());
    for (std::int64_t i = 0; i < length;) {
        std::int64_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // A negative `c` is ill-formed UTF-8, and its bytes are escaped one by one. With
        // `unreserved`, "é" (C3 A9) becomes "%C3%A9".
        if (c >= 0 && allowed.allows(static_cast<char32_t>(c))) {
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            continue;
        }
        for (std::int64_t k = start; k < i; ++k) {
            out.push_back('%');
            out.push_back(kHex[bytes[k] >> 4]);
            out.push_back(kHex[bytes[k] & 15]);
        }
    }
    return out;
}

} // namespace platform
