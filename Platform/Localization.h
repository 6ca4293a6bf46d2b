// Localizable texts: the English text is the key and the fallback. A table
// for a locale maps keys to translations; none ship yet, so every lookup
// gives the key back unless a test or a later release installs a table.
// Keys carry placeholders: "%lld" for a 64-bit integer and "%@" for a text
// (positional "%1$lld", "%2$@" in translations; "%%" for a percent sign).
// Any thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

using LocalizedArgument = std::variant<std::int64_t, std::string>;

namespace localization {

// Installs the table for a locale identifier ("de_DE", or a language "de");
// an empty table removes it.
void setTable(const std::string& locale, std::map<std::string, std::string, std::less<>> table);
void removeAllTables();

// The translation of `key` for the current locale (exact identifier first,
// then its language), else the key itself.
std::string localized(std::string_view key);
// The translation (or the key) with its placeholders filled in order. A
// placeholder without an argument becomes empty; an integer given for "%@"
// or a text for "%lld" is written as it is. Never fails.
std::string localizedFormat(std::string_view key, std::initializer_list<LocalizedArgument> arguments);

// The placeholder filling on its own, for texts that are not looked up.
std::string fillPlaceholders(std::string_view format, std::initializer_list<LocalizedArgument> arguments);

} // namespace localization
} // namespace platform
