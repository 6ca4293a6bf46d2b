// Percent-encoding for links and file names: every character outside an
// allowed set is written as its UTF-8 bytes, each "%XX" in upper-case hex.
// The one encoder for query values, day links and stored item names.
// Plain values and functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The characters an encoding leaves as they are: a set of ASCII characters,
// optionally with the letters, marks and digits of every script (Unicode
// general categories L, M and N) beyond ASCII.
class AllowedCharacters {
public:
    // A-Z a-z 0-9.
    static AllowedCharacters asciiAlphanumerics();
    // A-Z a-z 0-9 and letters, marks and digits of every other script.
    static AllowedCharacters alphanumerics();
    // RFC 3986 unreserved: A-Z a-z 0-9 - . _ ~ (what a query item keeps).
    static AllowedCharacters unreserved();
    // Every character a URL may hold as written: unreserved, reserved
    // (: / ? # [ ] @ ! $ & ' ( ) * + , ; =) and "%".
    static AllowedCharacters urlCharacters();

    // This set and the given ASCII characters (other bytes are ignored).
    AllowedCharacters adding(std::string_view asciiCharacters) const;

    bool allows(char32_t character) const;

private:
    std::uint64_t ascii_[2] = {0, 0};
    bool unicodeAlphanumerics_ = false;
};

// `text` with each character `allowed` refuses written as "%XX" per UTF-8
// byte. Bytes that are not well-formed UTF-8 are never allowed and are
// encoded one by one, so every byte string has an encoding and an
// ASCII-only set encodes byte by byte.
std::string percentEncoded(std::string_view text, const AllowedCharacters& allowed);

} // namespace platform
