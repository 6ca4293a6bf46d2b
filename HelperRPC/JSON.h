// JSON text to and from AnyCodable, with the channel's reading rules: whole
// numbers within 64 bits read as Int (3.0 too), other finite numbers as
// Double; a number no double holds, malformed text, invalid UTF-8, an
// escaped lone surrogate or nesting deeper than kMaxDepth fail; a leading
// byte-order mark is skipped; a text must be exactly one JSON value with only
// whitespace around it, so anything after the value fails, a NUL byte
// anywhere too; of duplicate keys the last wins. Writing sorts object keys and puts
// everything on one line. Pure functions; any thread.
#pragma once

#include "HelperRPC/AnyCodable.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rpc {

inline constexpr int kMaxJSONDepth = 512;

// Parses one JSON text. On failure answers nothing and, when `error` is
// given, stores a short description there.
std::optional<AnyCodable> parseJSON(std::string_view text, std::string* error = nullptr);

// The careful reader behind parseJSON: it defines the rules above and
// decides every text that parseJSON's fast reader refuses, so for any text
// both answer the same. For tests that hold the two readers side by side.
std::optional<AnyCodable> referenceParseJSON(std::string_view text, std::string* error = nullptr);

// Reads like parseJSON, for documents too large to hold twice: each element
// of the array that is the value of the top-level key `streamedKey` is handed
// to `onElement` as soon as it is read, in order, and not kept, so that
// member reads back as an empty array. Elements already handed over stay
// handed over when the text turns out malformed further on. A text with two
// arrays under that key fails, as the elements of the first (which the
// second would replace) are already handed over.
std::optional<AnyCodable> parseJSONStreaming(std::string_view text, std::string_view streamedKey,
                                             const std::function<void(AnyCodable&&)>& onElement,
                                             std::string* error = nullptr);

// Compact JSON with sorted keys; invalid UTF-8 in strings becomes U+FFFD.
std::string toJSONText(const AnyCodable& value);
// The same with every member and element on its own line, indented by two
// spaces a level (for files people read).
std::string toPrettyJSONText(const AnyCodable& value);

} // namespace rpc
