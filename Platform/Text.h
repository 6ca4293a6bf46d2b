// Unicode text operations on UTF-8 strings: counting user-perceived
// characters, case mapping and trimming. Invalid UTF-8 never fails: it counts
// and maps as U+FFFD, and trimming keeps such bytes as they are. Any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// User-perceived characters (extended grapheme clusters): "e" followed by a
// combining accent counts 1, as does a flag emoji.
std::size_t graphemeCount(std::string_view text);

// The first `count` user-perceived characters (the whole text when it has
// no more); invalid UTF-8 in the part kept comes back as U+FFFD.
std::string graphemePrefix(std::string_view text, std::size_t count);

// Locale-independent case mapping ("straße" upper-cases to "STRASSE").
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);
// Each word's first letter upper case and the rest lower case ("IN 5 MINS"
// gives "In 5 Mins").
std::string capitalized(std::string_view text);

// Without white space and line breaks at both ends (Unicode White_Space,
// which includes line feed, carriage return, U+0085 and U+2028).
std::string_view trimmingWhitespaceAndNewlines(std::string_view text);
// Without spaces (Unicode space separators) and tabs at both ends; line
// breaks stay.
std::string_view trimmingSpacesAndTabs(std::string_view text);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD; a
// well-formed text comes back unchanged.
std::string replacingInvalidUTF8(std::string_view text);
// Whether the text is well-formed UTF-8 (no stray, overlong or truncated
// sequences, no surrogates, nothing beyond U+10FFFF).
bool isWellFormedUTF8(std::string_view text);

// Texts for a consumer that shows one line (a panel's label or tooltip, a
// log line in a terminal or the journal) must not make it break the line or
// obey an escape sequence: they carry no control character (C0, DEL, C1), no
// line separator (U+2028) and no paragraph separator (U+2029), and no
// ill-formed UTF-8 (it comes out as U+FFFD).
bool isLineBreakingControl(char32_t c);
// Each such character as one space.
std::string oneLineText(std::string_view text);
// The log's rule: each CR-LF pair, then each remaining LF, as one space;
// every other such character as the escapes of its UTF-8 bytes, "\x1b" for
// ESC, "\x0d" for a lone CR, "\xc2\x85" for U+0085, as the journal's tools
// show them. Appended to `out`.
void appendOneLineLogText(std::string& out, std::string_view text);
std::string oneLineLogText(std::string_view text);

} // namespace platform::text
