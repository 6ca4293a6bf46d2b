// The host's accounts file "accounts.json" as the Focus-filter extension
// reads it: a JSON array of accounts, each with its calendars, in the order
// the entity pickers offer them. Read afresh on every call, never written
// here. Any thread.
#pragma once

#include "app-intents-extension/Sources/CalvoraAppIntents/AppIntentsLogger.h"
#include "app-intents-extension/Sources/CalvoraAppIntents/ExtensionLocations.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvora::AccountsFile {

inline constexpr std::string_view kFileName = "accounts.json";
// Larger files are not read (they count as unreadable).
inline constexpr std::size_t kMaxFileSize = 8 << 20;
inline constexpr std::string_view kUnreadableMessage = "accounts.json unreadable; offering nothing to filter";

struct Calendar {
    std::string id;
    std::string name;
    std::string color;
    bool operator==(const Calendar&) const = default;
};

struct Account {
    std::string id;
    std::string name;
    std::string email;
    std::string color;
    std::vector<Calendar> calendars;
    bool operator==(const Account&) const = default;
};

// The accounts of a file's text, or none unless it is a JSON array whose
// every element is an object (then `why`, when given, says what it is).
// An account or calendar without a text "id" is left out; other members of
// another kind take their defaults ("name": the id; "email", "color": empty;
// a calendar's "color": its account's; "calendars" that are not all
// objects: none).
std::optional<std::vector<Account>> parse(std::string_view text, std::string* why = nullptr);

// What one read of the file gave. A file that is there but cannot be used
// (cut short, not JSON, not an array of objects, a folder, a FIFO, a
// symbolic link, too large, not readable) has no accounts and says why in
// `unreadable`; a file that is not there at all (or has no location) is no
// accounts and no reason: a host that has not written it has none.
struct Reading {
    std::vector<Account> accounts;
    std::optional<std::string> unreadable;

    Reading(std::vector<Account> read = {}) : accounts(std::move(read)) {}
    static Reading failed(std::string why)
    {
        Reading reading;
        reading.unreadable = std::move(why);
        return reading;
    }
};

// Reads the file at `locations.file(kFileName)`. Whenever it offers no
// accounts because the file is missing or cannot be used, it logs
// kUnreadableMessage.
Reading read(const ExtensionLocations& locations = {}, AppIntentsLogger& logger = AppIntentsLogger::shared());

// The accounts of `read()`: an empty list whenever the file is missing or
// cannot be used.
std::vector<Account> load(const ExtensionLocations& locations = {},
                          AppIntentsLogger& logger = AppIntentsLogger::shared());

// How the queries get the accounts: `read()` unless a test says otherwise.
using Loader = std::function<Reading()>;

} // namespace calvora::AccountsFile
