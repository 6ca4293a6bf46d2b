/*
 * Reads and decodes the host's accounts file for the extension. parse checks the whole document's
 * shape first and then builds the accounts, using calendarsOf for each account's calendars. read
 * turns file and parse failures into a Reading with a reason and logs when it offers nothing. load
 * keeps only the accounts.
 */
#include "app-intents-extension/Sources/CalvoraAppIntents/AccountsFile.h"

#include "HelperRPC/JSON.h"
#include "HelperRPC/LenientJSON.h"
#include "Platform/FileAccess.h"

namespace calvora::AccountsFile {

namespace {

// The fallback is used when the key is missing or its value is not a string.
std::string stringOr(const rpc::JSONDict& object, std::string_view key, std::string fallback)
{
    const std::string* value = rpc::lenient::string(object, key);
    return value ? *value : std::move(fallback);
}

std::vector<Calendar> calendarsOf(const rpc::JSONDict& account, const std::string& accountColor)
{
    std::vector<Calendar> calendars;
    const rpc::JSONList* list = rpc::lenient::objectList(account, "calendars");
    // An account without a usable "calendars" list simply has no calendars.
    if (!list)
        return calendars;
    for (const auto& element : *list) {
        const auto& object = *element.dictValue();
        const std::string* id = rpc::lenient::string(object, "id");
        if (!id)
            continue;
        // A calendar without a name is named by its id, and one without a colour takes the
        // account's colour.
        calendars.push_back(Calendar{*id, stringOr(object, "name", *id), stringOr(object, "color", accountColor)});
    }
    return calendars;
}

} // namespace

std::optional<std::vector<Account>> parse(std::string_view text, std::string* why)
{
    std::string error;
    auto json = rpc::parseJSON(text, &error);
    auto fail = [why](std::string reason) -> std::optional<std::vector<Account>> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    if (!json)
        return fail("not JSON: " + error);
    const rpc::JSONList* list = json->listValue();
    if (!list)
        return fail("not an array of accounts");
    // Every element is checked before any account is built, so one non-object element rejects the
    // whole file. An object without an id, by contrast, is only skipped below.
    for (const auto& element : *list)
        if (!element.dictValue())
            return fail("not an array of accounts");

    std::vector<Account> accounts;
    for (const auto& element : *list) {
        const auto& object = *element.dictValue();
        const std::string* id = rpc::lenient::string(object, "id");
        if (!id)
            continue;
        Account account{*id, stringOr(object, "name", *id), stringOr(object, "email", ""),
                        stringOr(object, "color", ""), {}};
        // The account's colour is passed after its own fallback to "", so a calendar without a
        // colour in an account without a colour also gets "".
        account.calendars = calendarsOf(object, account.color);
        accounts.push_back(std::move(account));
    }
    return accounts;
}

Reading read(const ExtensionLocations& locations, AppIntentsLogger& logger)
{
    Reading reading;
    // When the file has no location, the result is the same as a missing file: no reason, only the
    // log line.
    if (auto path = locations.file(kFileName)) {
        platform::FileReadError error;
        // The last component is never followed: a link could lead the read
        // out of the group's container.
        if (auto text = platform::readRegularFile(*path, kMaxFileSize, platform::FinalSymlink::Refuse, &error)) {
            std::string why;
            if (auto accounts = parse(*text, &why))
                return Reading(std::move(*accounts));
            reading = Reading::failed(std::move(why));
        } else if (error.kind != platform::FileReadError::Kind::Missing) {
            reading = Reading::failed(error.description());
        }
    }
    // This line is reached on every path except a successful parse, including a missing file.
    logger.info(kUnreadableMessage);
    return reading;
}

std::vector<Account> load(const ExtensionLocations& locations, AppIntentsLogger& logger)
{
    return read(locations, logger).accounts;
}

} // namespace calvora::AccountsFile
