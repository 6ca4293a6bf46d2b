#include "app-intents-extension/Sources/CalvoraAppIntents/AccountsFile.h"

#include "HelperRPC/JSON.h"
#include "HelperRPC/LenientJSON.h"
#include "Platform/FileAccess.h"

namespace calvora::AccountsFile {

namespace {

std::string stringOr(const rpc::JSONDict& object, std::string_view key, std::string fallback)
{
    const std::string* value = rpc::lenient::string(object, key);
    return value ? *value : std::move(fallback);
}

std::vector<Calendar> calendarsOf(const rpc::JSONDict& account, const std::string& accountColor)
{
    std::vector<Calendar> calendars;
    const rpc::JSONList* list = rpc::lenient::objectList(account, "calendars");
    if (!list)
        return calendars;
    for (const auto& element : *list) {
        const auto& object = *element.dictValue();
        const std::string* id = rpc::lenient::string(object, "id");
        if (!id)
            continue;
        calendars.push_back(Calendar{*id, stringOr(object, "name", *id), stringOr(object, "color", accountColor)});
    }
    return calendars;
}

} // namespace

std::optional<std::vector<Account>> parse(std::string_view text)
{
    auto json = rpc::parseJSON(text);
    const rpc::JSONList* list = json ? json->listValue() : nullptr;
    if (!list)
        return std::nullopt;
    for (const auto& element : *list)
        if (!element.dictValue())
            return std::nullopt;

    std::vector<Account> accounts;
    for (const auto& element : *list) {
        const auto& object = *element.dictValue();
        const std::string* id = rpc::lenient::string(object, "id");
        if (!id)
            continue;
        Account account{*id, stringOr(object, "name", *id), stringOr(object, "email", ""),
                        stringOr(object, "color", ""), {}};
        account.calendars = calendarsOf(object, account.color);
        accounts.push_back(std::move(account));
    }
    return accounts;
}

std::vector<Account> load(const ExtensionLocations& locations, AppIntentsLogger& logger)
{
    std::optional<std::vector<Account>> accounts;
    if (auto path = locations.file(kFileName))
        // The last component is never followed: a link could lead the read
        // out of the group's container.
        if (auto text = platform::readRegularFile(*path, kMaxFileSize, platform::FinalSymlink::Refuse))
            accounts = parse(*text);
    if (!accounts) {
        logger.info(kUnreadableMessage);
        return {};
    }
    return std::move(*accounts);
}

} // namespace calvora::AccountsFile
