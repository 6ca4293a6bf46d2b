/*
 * Parses and builds absolute URLs, each stored as its full text plus the offsets of its scheme and
 * host. parse checks every character with isURLText, takes the scheme up to the first colon and,
 * when "//" follows, finds the authority, strips user information and a numeric port, and records
 * the host's offsets into text_. components splits any reference into owned strings, taking off
 * the fragment, query, scheme and authority in that order. make and withScheme put together new
 * text and pass it through parse, so every URL they return has passed the same checks.
 */
#include "Platform/URL.h"

#include "Platform/PercentEncoding.h"

#include <algorithm>
#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace platform {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only characters RFC 3986 allows anywhere (reserved, unreserved, "%") and,
// beyond ASCII, well-formed UTF-8 of letters, marks, numbers, punctuation
// and symbols: never a control, format character (bidirectional overrides,
// zero-width characters), space, line or paragraph separator, private-use or
// unassigned code point.
bool isURLText(std::string_view text)
{
    // Built once, on the first call, and shared by all later calls.
    static const AllowedCharacters kASCII = AllowedCharacters::urlCharacters();
    constexpr auto kVisible = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    for (std::int64_t i = 0; i < length;) {
        UChar32 c = 0;
        // U8_NEXT moves i past one code point and sets c below zero for an ill-formed sequence, so
        // truncated or overlong UTF-8 fails the test below.
        U8_NEXT(bytes, i, length, c);
        // ASCII is checked against the allowed set, anything else by general category: "ë" (a
        // letter) passes, a zero-width space (a format character) does not.
        if (c < 0 || (c < 128 ? !kASCII.allows(static_cast<char32_t>(c)) : (U_GET_GC_MASK(c) & kVisible) == 0))
            return false;
    }
    return true;
}

// The authority (user information, host, port) stays ASCII: a host of
// another script is written in its ASCII form.
bool isASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
}

bool isValidScheme(std::string_view scheme)
{
    // An empty scheme, as in ":x", or one starting with a digit is rejected.
    if (scheme.empty() || !isAlpha(scheme.front()))
        return false;
    for (char c : scheme)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

} // namespace

std::optional<URL> URL::parse(std::string_view text)
{
    if (!isURLText(text))
        return std::nullopt;
    // Relative references fail here: in "a/b:c" the text before the colon contains '/', which
    // isValidScheme rejects.
    auto colon = text.find(':');
    if (colon == std::string_view::npos || !isValidScheme(text.substr(0, colon)))
        return std::nullopt;

    URL url;
    url.text_ = std::string(text);
    url.schemeLength_ = colon;
    // Without "//", the host is the empty range just after the colon, so host() returns "".
    url.hostStart_ = colon + 1;
    if (text.substr(colon + 1, 2) == "//") {
        std::size_t start = colon + 3;
        std::size_t end = text.find_first_of("/?#", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view authority = text.substr(start, end - start);
        if (!isASCII(authority))
            return std::nullopt;
        // The last '@' ends the user information; start moves with it so that hostStart_ stays an
        // offset into the whole text.
        if (auto at = authority.rfind('@'); at != std::string_view::npos) {
            start += at + 1;
            authority.remove_prefix(at + 1);
        }
        // Drop a ":port" (digits only) unless it sits inside an IPv6 literal.
        auto portColon = authority.rfind(':');
        auto bracket = authority.rfind(']');
        // For "[::1]:8080" the colon at 5 lies past the bracket at 4, so the port is dropped and
        // the host is "[::1]"; in "[::1]" alone the last colon sits inside the brackets. An empty
        // port ("h:") counts as digits and is dropped.
        if (portColon != std::string_view::npos && (bracket == std::string_view::npos || portColon > bracket)) {
            bool digits = true;
            for (char c : authority.substr(portColon + 1))
                digits = digits && isDigit(c);
            if (!digits)
                return std::nullopt;
            authority = authority.substr(0, portColon);
        }
        // text_ holds the same bytes as text, so these offsets index it directly.
        url.hostStart_ = start;
        url.hostLength_ = authority.size();
    }
    return url;
}

std::optional<URL::Components> URL::components(std::string_view text)
{
    if (!isURLText(text))
        return std::nullopt;
    Components parts;
    // The fragment comes off first, so a '?' inside it is not taken as a query.
    if (auto hash = text.find('#'); hash != std::string_view::npos) {
        parts.fragment = std::string(text.substr(hash + 1));
        text = text.substr(0, hash);
    }
    if (auto question = text.find('?'); question != std::string_view::npos) {
        parts.query = std::string(text.substr(question + 1));
        text = text.substr(0, question);
    }
    // find('/') returns npos when there is no slash, so "a:b" counts as having a scheme; a colon
    // after the first slash belongs to the path.
    if (auto colon = text.find(':'); colon != std::string_view::npos && colon < text.find('/')) {
        if (!isValidScheme(text.substr(0, colon)))
            return std::nullopt; // a first segment with a colon is no relative path either
        parts.scheme = std::string(text.substr(0, colon));
        text.remove_prefix(colon + 1);
    }
    if (text.substr(0, 2) == "//") {
        text.remove_prefix(2);
        // The query and fragment are already gone, so the authority runs to the first '/' or to
        // the end.
        auto end = std::min(text.find('/'), text.size());
        std::string_view authority = text.substr(0, end);
        if (!isASCII(authority))
            return std::nullopt;
        text.remove_prefix(end);
        if (auto at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        auto portColon = authority.rfind(':');
        auto bracket = authority.rfind(']');
        if (portColon != std::string_view::npos && (bracket == std::string_view::npos || portColon > bracket)) {
            for (char c : authority.substr(portColon + 1))
                if (!isDigit(c))
                    return std::nullopt;
            authority = authority.substr(0, portColon);
        }
        parts.host = std::string(authority);
    }
    parts.path = std::string(text);
    return parts;
}

std::optional<URL> URL::make(std::string_view scheme, std::string_view host, std::string_view path,
                             const QueryItems& query)
{
    // Only the query items are encoded; host and path go in as given and parse then rejects them
    // if they hold characters that are not URL text. An empty query adds no '?'.
    std::string text = std::string(scheme) + "://" + std::string(host) + std::string(path);
    for (std::size_t i = 0; i < query.size(); ++i) {
        text += i == 0 ? '?' : '&';
        text += percentEncoded(query[i].first, AllowedCharacters::unreserved());
        text += '=';
        text += percentEncoded(query[i].second, AllowedCharacters::unreserved());
    }
    return parse(text);
}

std::optional<URL> URL::withScheme(std::string_view scheme) const
{
    if (!isValidScheme(scheme))
        return std::nullopt;
    // The kept suffix begins at the old colon, so the result is the new scheme, ":" and the old
    // rest; parse recomputes all offsets.
    return parse(std::string(scheme) + text_.substr(schemeLength_));
}

} // namespace platform
