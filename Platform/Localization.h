// The program's string table for the current locale. A localizable text is
// looked up by its English text, which is also the fallback when the table
// has no entry. Programs install their table at start-up; without one every
// text is its English self. Any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {

std::string localized(std::string_view key);

// For a key that holds the number's place as "%lld" (as in
// "Active: %lld accounts active (others silenced)"): the looked-up text with
// the first "%lld" replaced by the number in decimal.
std::string localizedFormat(std::string_view key, std::int64_t number);

// Replaces the table; an empty table leaves every text in English.
void setStringTable(std::map<std::string, std::string, std::less<>> table);

} // namespace platform
