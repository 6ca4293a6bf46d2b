/*
 * Implements the text helpers on top of ICU. UTF-8 input is either walked byte by byte with ICU's
 * U8 macros (trimming, validation, cleaning) or converted to an icu::UnicodeString for grapheme
 * breaking and case mapping, then converted back. The cleaning functions share appendCleaned,
 * which copies well-formed text, writes U+FFFD for ill-formed sequences and hands characters
 * chosen by a predicate to a caller-supplied replacement.
 */
#include "Platform/Text.h"

#include "Platform/ICUSupport.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace platform::text {

namespace {

using icusupport::fromUTF8;
using icusupport::toUTF8;

// Strips characters that `trimmed` accepts from the front, then from the back down to where the
// front scan stopped, so the two scans never cross. An ill-formed sequence (c < 0) ends a scan,
// which keeps it and everything inside it. The result is a view into `text`.
template <typename Trimmed>
std::string_view trimming(std::string_view text, Trimmed trimmed)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !trimmed(c))
            break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // U8_PREV steps back over one character ending before `previous`, never reading before
        // `start`.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !trimmed(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// Printable ASCII from 0x20 to 0x7e; controls and DEL are excluded so that they reach the
// `replaced` check.
bool isPlainASCII(unsigned char byte)
{
    return byte >= 0x20 && byte < 0x7f;
}

// Appends `text` to `out` as well-formed UTF-8, each ill-formed sequence as
// U+FFFD. A character that `replaced` takes goes through `replace(out, c,
// rest)` instead, where `rest` is the text from that character on; it
// answers how many bytes of `rest` it used up (at least the character's).
template <typename Replaced, typename Replace>
void appendCleaned(std::string& out, std::string_view text, Replaced replaced, Replace replace)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int64_t>(text.size());
    out.reserve(out.size() + text.size());
    int64_t index = 0;
    while (index < length) {
        int64_t start = index;
        // Bulk-copies the run of printable ASCII; any other byte, an ASCII control included, is
        // decoded below.
        while (index < length && isPlainASCII(bytes[index]))
            ++index;
        out.append(text.data() + start, static_cast<std::size_t>(index - start));
        if (index == length)
            break;
        start = index;
        UChar32 c;
        U8_NEXT(bytes, index, length, c);
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else if (replaced(static_cast<char32_t>(c)))
            index = start + static_cast<int64_t>(replace(out, static_cast<char32_t>(c), text.substr(start)));
        else
            out.append(text.data() + start, static_cast<std::size_t>(index - start));
    }
}

} // namespace

std::size_t graphemeCount(std::string_view text)
{
    // ASCII: every byte is one character except a CR LF pair, which is one.
    bool ascii = true;
    // Counts CR LF pairs while scanning for a non-ASCII byte: "a\r\nb" is 4 bytes with one pair,
    // giving 3.
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < text.size() && ascii; ++i) {
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
        pairs += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    }
    if (ascii)
        return text.size() - pairs;

    auto unicode = fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    // One iterator per thread, created on the first call that needs it; when ICU cannot create it,
    // the count falls back to code points.
    thread_local std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (!breaks)
        return static_cast<std::size_t>(unicode.countChar32());
    // setText restarts the iterator at the beginning; each next() returns the end of one more
    // cluster until DONE.
    breaks->setText(unicode);
    std::size_t count = 0;
    for (auto boundary = breaks->next(); boundary != icu::BreakIterator::DONE; boundary = breaks->next())
        ++count;
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count)
{
    // Past this check the text has more than `count` clusters, so the loop below never receives
    // DONE.
    if (graphemeCount(text) <= count)
        return std::string(text);
    auto unicode = fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without an iterator, keeps the first `count` UTF-16 units.
    if (!breaks)
        return toUTF8(unicode.tempSubString(0, static_cast<int32_t>(count)));
    breaks->setText(unicode);
    int32_t end = 0;
    // After `count` calls, `end` is the UTF-16 offset where the count-th cluster ends.
    for (std::size_t taken = 0; taken < count; ++taken)
        end = breaks->next();
    return toUTF8(unicode.tempSubString(0, end));
}

std::string uppercased(std::string_view text)
{
    return toUTF8(fromUTF8(text).toUpper(icu::Locale::getRoot()));
}

std::string lowercased(std::string_view text)
{
    return toUTF8(fromUTF8(text).toLower(icu::Locale::getRoot()));
}

std::string capitalized(std::string_view text)
{
    // No break iterator given: ICU title-cases at word boundaries.
    return toUTF8(fromUTF8(text).toTitle(nullptr, icu::Locale::getRoot()));
}

std::string_view trimmingWhitespaceAndNewlines(std::string_view text)
{
    return trimming(text, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; });
}

std::string_view trimmingSpacesAndTabs(std::string_view text)
{
    // U_SPACE_SEPARATOR is category Zs (space, no-break space and the like); LF, CR and the line
    // and paragraph separators are in other categories, so they stay.
    return trimming(text, [](UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; });
}

bool isWellFormedUTF8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int64_t>(text.size());
    for (int64_t index = 0; index < length;) {
        UChar32 c;
        // U8_NEXT yields a negative code point for any ill-formed sequence and advances past it.
        U8_NEXT(bytes, index, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

bool isLineBreakingControl(char32_t c)
{
    // C0 below 0x20, DEL and the C1 range 0x80 to 0x9f, plus U+2028 and U+2029.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

std::string replacingInvalidUTF8(std::string_view text)
{
    std::string out;
    // A predicate that never takes a character, so only ill-formed sequences change.
    appendCleaned(out, text, [](char32_t) { return false; }, [](std::string&, char32_t, std::string_view) { return 0; });
    return out;
}

std::string oneLineText(std::string_view text)
{
    std::string out;
    appendCleaned(out, text, isLineBreakingControl, [](std::string& into, char32_t c, std::string_view) {
        into += ' ';
        // Consumes just the character's own bytes (U8_LENGTH), so CR LF becomes two spaces here.
        return static_cast<std::size_t>(U8_LENGTH(c));
    });
    return out;
}

void appendOneLineLogText(std::string& out, std::string_view text)
{
    appendCleaned(out, text, isLineBreakingControl, [](std::string& into, char32_t c, std::string_view rest) {
        // `rest` starts at the character, so rest[1] is the byte after a CR; the pair is consumed
        // whole as one space.
        if (c == '\n' || (c == '\r' && rest.size() > 1 && rest[1] == '\n')) {
            into += ' ';
            return std::size_t{c == '\r' ? 2u : 1u};
        }
        static constexpr char kHex[] = "0123456789abcdef";
        auto size = static_cast<std::size_t>(U8_LENGTH(c));
        // Escapes each of the character's bytes taken from `rest`, high nibble then low: DEL
        // (0x7f) gives "\x7f".
        for (std::size_t i = 0; i < size; ++i) {
            auto byte = static_cast<unsigned char>(rest[i]);
            into += "\\x";
            into += kHex[byte >> 4];
            into += kHex[byte & 0xf];
        }
        return size;
    });
}

std::string oneLineLogText(std::string_view text)
{
    std::string out;
    appendOneLineLogText(out, text);
    return out;
}

} // namespace platform::text
