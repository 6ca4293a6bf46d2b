// The toolbar's display texts, all from the host: a table from label key to
// text (a missing key is the empty text), templates with {name}-style
// placeholders, and the labels document that replaces the table. Plain
// value; main thread where the manager keeps it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace calvora {

namespace ToolbarLabelKey {
inline constexpr const char* search = "toolbar.search";
inline constexpr const char* signInRequired = "toolbar.signInRequired";
inline constexpr const char* accountUnknown = "toolbar.account.unknown";
inline constexpr const char* accountNoUnread = "toolbar.account.noUnread";
inline constexpr const char* accountOneUnread = "toolbar.account.oneUnread";
inline constexpr const char* accountUnread = "toolbar.account.unread";
inline constexpr const char* accountSignInRequired = "toolbar.account.signInRequired";
} // namespace ToolbarLabelKey

struct ToolbarLabels {
    std::map<std::string, std::string, std::less<>> values;

    // The text for the key, "" when there is none.
    const std::string& operator[](std::string_view key) const;
    // The text with each {name} of an argument replaced by its value, in one
    // left-to-right pass: inserted values are never read again for
    // placeholders, and placeholders without an argument stay.
    std::string format(std::string_view key, const std::map<std::string, std::string, std::less<>>& arguments) const;

    // The table of a labels document: {"labels": {key: text, ...}} with every
    // value a string; none for anything else (the old table then stays).
    static std::optional<ToolbarLabels> fromDocument(std::string_view json);
};

} // namespace calvora
