/*
 * Runs one command of the Focus-filter extension and returns its exit status together with the
 * texts for standard output and standard error. runAppIntentsCommand splits the arguments into a
 * verb, operands and three valued flags, and checks that they fit the verb. It then answers
 * describe, suggested, entities, display or perform, writing each success as one line of JSON. The
 * account and calendar queries share one loader, so the accounts file is read at most once per
 * command. Status 2 marks usage errors, and status 1 a refused or failed save.
 */
#include "app-intents-extension/Sources/CalvoraAppIntents/AppIntentsCommand.h"

#include "HelperRPC/JSON.h"
#include "HelperRPC/LenientJSON.h"
#include "Platform/Base64.h"
#include "Platform/DateFormatter.h"

#include <map>
#include <variant>

namespace calvora {

namespace {

constexpr const char* kUsage =
    "usage: CalvoraAppIntents describe\n"
    "       CalvoraAppIntents entities accounts|calendars [--ids JSON]\n"
    "       CalvoraAppIntents suggested\n"
    "       CalvoraAppIntents display|perform --params JSON [--now ISO8601]\n";

// The message and the usage text go to standard error, with status 2.
AppIntentsCommandResult usageError(const std::string& message)
{
    return {2, "", message + "\n" + kUsage};
}

// Success is the value as JSON text plus a newline on standard output, with status 0.
AppIntentsCommandResult success(const rpc::AnyCodable& value)
{
    return {0, rpc::toJSONText(value) + "\n", ""};
}

rpc::AnyCodable representationJSON(const platform::DisplayRepresentation& representation)
{
    rpc::JSONDict object{{"title", representation.title}, {"subtitle", representation.subtitle}};
    // The "image" key is always present: base64 of the image bytes, or JSON null when there is no
    // image.
    if (representation.image)
        object["image"] = platform::base64Encoded(*representation.image);
    else
        object["image"] = rpc::AnyCodable();
    return object;
}

// Each entity is listed with its id, name, detail, colour and representation, beside its type's
// display name. Entity must provide these members and kTypeDisplayName.
template <typename Entity>
rpc::AnyCodable entitiesJSON(const std::vector<Entity>& entities)
{
    rpc::JSONList list;
    for (const auto& entity : entities) {
        rpc::JSONDict object;
        object["id"] = entity.id;
        object["name"] = entity.name;
        object["detail"] = entity.detail;
        object["colorHex"] = entity.colorHex;
        object["displayRepresentation"] = representationJSON(entity.displayRepresentation());
        list.emplace_back(std::move(object));
    }
    rpc::JSONDict result;
    result["typeDisplayRepresentation"] = std::string(Entity::kTypeDisplayName);
    result["entities"] = std::move(list);
    return result;
}

// The chosen entities are reduced to their ids, and the representation is given without an image.
rpc::AnyCodable filterJSON(const CalvoraFocusFilter& filter)
{
    rpc::JSONList accounts, calendars;
    for (const auto& account : filter.accounts)
        accounts.emplace_back(account.id);
    for (const auto& calendar : filter.calendars)
        calendars.emplace_back(calendar.id);
    auto representation = filter.displayRepresentation();
    return rpc::JSONDict{{"accounts", std::move(accounts)},
                         {"calendars", std::move(calendars)},
                         {"preventAccess", filter.preventAccess},
                         {"displayRepresentation",
                          rpc::JSONDict{{"title", representation.title}, {"subtitle", representation.subtitle}}}};
}

rpc::AnyCodable describeJSON()
{
    rpc::JSONList parameters;
    // Parameters are listed in kParameters order; "default" is written only for a parameter that
    // has one.
    for (const auto& parameter : CalvoraFocusFilter::kParameters) {
        rpc::JSONDict object;
        object["name"] = std::string(parameter.name);
        object["type"] = std::string(parameter.type);
        object["title"] = std::string(parameter.title);
        object["description"] = std::string(parameter.description);
        if (parameter.defaultValue)
            object["default"] = *parameter.defaultValue;
        parameters.emplace_back(std::move(object));
    }
    rpc::JSONDict result;
    result["title"] = std::string(CalvoraFocusFilter::kTitle);
    result["description"] = std::string(CalvoraFocusFilter::kDescription);
    result["parameters"] = std::move(parameters);
    return result;
}

// A list of texts under `key`, none when it is absent; an error text when
// it is there with another kind.
std::optional<std::string> readIds(const rpc::JSONDict& object, std::string_view key,
                                   std::vector<std::string>& ids)
{
    // For example, {"accounts": "a"} gives an error text, while a params object without "accounts"
    // leaves ids empty and gives no error.
    if (!rpc::lenient::member(object, key))
        return std::nullopt;
    auto list = rpc::lenient::stringList(object, key);
    if (!list)
        return "--params: \"" + std::string(key) + "\" must be an array of texts";
    ids = std::move(*list);
    return std::nullopt;
}

struct FilterChoice {
    std::vector<std::string> accounts, calendars;
    bool preventAccess = false;
};

// The choice of --params, or an error text.
std::variant<FilterChoice, std::string> readParams(const std::string& text)
{
    std::string error;
    auto json = rpc::parseJSON(text, &error);
    if (!json)
        return "--params is not JSON: " + error;
    if (!json->dictValue())
        return std::string("--params must be a JSON object");
    const auto& object = *json->dictValue();
    FilterChoice choice;
    if (auto failure = readIds(object, "accounts", choice.accounts))
        return *failure;
    if (auto failure = readIds(object, "calendars", choice.calendars))
        return *failure;
    if (rpc::lenient::member(object, "preventAccess")) {
        auto flag = rpc::lenient::boolean(object, "preventAccess");
        if (!flag)
            return std::string("--params: \"preventAccess\" must be true or false");
        choice.preventAccess = *flag;
    }
    return choice;
}

} // namespace

AppIntentsCommandResult runAppIntentsCommand(const std::vector<std::string>& arguments,
                                             const AppIntentsCommandServices& services)
{
    if (arguments.empty())
        return usageError("No verb given");
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "help"))
        return {0, kUsage, ""};
    const std::string& verb = arguments[0];
    std::vector<std::string> operands;
    std::map<std::string, std::string, std::less<>> flags;
    // A repeated flag keeps its last value. The value is always the next argument, even when that
    // argument starts with "--": "--ids --params" sets --ids to "--params". "-x" counts as an
    // operand.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--ids" || argument == "--params" || argument == "--now") {
            if (i + 1 == arguments.size())
                return usageError(argument + " needs a value");
            flags[argument] = arguments[++i];
        } else if (argument.starts_with("--")) {
            return usageError("Unknown option " + argument);
        } else {
            operands.push_back(argument);
        }
    }

    std::optional<platform::ManualClock> pinnedClock;
    // --now is checked for any verb, so a bad date fails even for describe, but only perform uses
    // it.
    if (auto now = flags.find("--now"); now != flags.end()) {
        auto instant = platform::iso8601::parse(now->second);
        if (!instant)
            return usageError("--now is not an ISO 8601 date and time: " + now->second);
        pinnedClock.emplace(*instant);
    }
    // One command reads the accounts file once: the accounts and the
    // calendars it resolves come from the same file, even when the host
    // replaces it meanwhile.
    const AccountsFile::Loader read = services.load ? services.load : AccountsFile::Loader([] {
        return AccountsFile::read();
    });
    std::optional<AccountsFile::Reading> reading;
    // The first call stores the reading, and every later call returns a copy of it. The lambda
    // refers to locals, so it is only valid during this call, like the queries that hold it.
    const AccountsFile::Loader load = [&read, &reading] {
        if (!reading)
            reading = read();
        return *reading;
    };
    const CalvoraAccountQuery accountQuery(load);
    const CalvoraCalendarQuery calendarQuery(load);

    const bool takesParams = verb == "display" || verb == "perform";
    const bool takesIds = verb == "entities";
    // The flags are checked before the operands and the verb, so "foo --params x" reports
    // "--params does not go with foo" rather than an unknown verb.
    for (const auto& [flag, value] : flags)
        if ((flag == "--params" && !takesParams) || (flag == "--ids" && !takesIds))
            return usageError(flag + " does not go with " + verb);
    // entities takes exactly one operand; every other verb takes none, so "help x" reports
    // "Unexpected x".
    const size_t expectedOperands = takesIds ? 1 : 0;
    if (operands.size() < expectedOperands)
        return usageError("entities needs accounts or calendars");
    if (operands.size() > expectedOperands)
        return usageError("Unexpected " + operands[expectedOperands]); // the first one too many

    if (verb == "describe")
        return success(describeJSON());
    if (verb == "suggested") {
        rpc::JSONList filters;
        for (const auto& filter : CalvoraFocusFilter::suggestedFocusFilters(accountQuery, calendarQuery))
            filters.push_back(filterJSON(filter));
        return success(filters);
    }
    if (verb == "entities") {
        const std::string& kind = operands[0];
        if (kind != "accounts" && kind != "calendars")
            return usageError("entities needs accounts or calendars, not " + kind);
        std::optional<std::vector<std::string>> ids;
        if (auto given = flags.find("--ids"); given != flags.end()) {
            auto json = rpc::parseJSON(given->second);
            // Wrapping the parsed value in an object lets stringList check that it is an array of
            // texts. Text that is not JSON and JSON of the wrong kind give the same usage error.
            ids = json ? rpc::lenient::stringList(rpc::JSONDict{{"ids", *json}}, "ids") : std::nullopt;
            if (!ids)
                return usageError("--ids must be a JSON array of texts");
        }
        if (kind == "accounts")
            return success(entitiesJSON(ids ? accountQuery.entities(*ids) : accountQuery.allEntities()));
        return success(entitiesJSON(ids ? calendarQuery.entities(*ids) : calendarQuery.allEntities()));
    }
    // Every verb other than display and perform that reaches this line is unknown.
    if (!takesParams)
        return usageError("Unknown verb " + verb);

    auto given = flags.find("--params");
    if (given == flags.end())
        return usageError(verb + " needs --params");
    auto choice = readParams(given->second);
    if (auto* error = std::get_if<std::string>(&choice))
        return usageError(*error);
    auto& chosen = std::get<FilterChoice>(choice);
    // Each resolve gives the entities found by id and, when the file exists but cannot be used,
    // the reason.
    auto accounts = accountQuery.resolve(chosen.accounts);
    auto calendars = calendarQuery.resolve(chosen.calendars);
    // An id the file no longer lists is dropped; but an accounts file that
    // is there and cannot be read checks nothing, and saving then would
    // switch the user's chosen accounts and calendars off.
    std::optional<std::string> unreadable;
    // A reason counts only for a kind with chosen ids, and the accounts reason comes first.
    // display still answers with whatever ids resolved; only perform is refused, with status 1.
    if (!chosen.accounts.empty())
        unreadable = accounts.unreadable;
    if (!unreadable && !chosen.calendars.empty())
        unreadable = calendars.unreadable;
    if (verb == "perform" && unreadable) {
        AppIntentsLogger& logger = services.perform.logger ? *services.perform.logger : AppIntentsLogger::shared();
        logger.error("accounts.json cannot be read (" + *unreadable +
                     "); the chosen accounts and calendars cannot be checked, focus-filter.json left as it was");
        return {1, "", "The Focus filter was not saved: accounts.json cannot be read (" + *unreadable + ").\n"};
    }
    const CalvoraFocusFilter filter(std::move(accounts.entities), std::move(calendars.entities),
                                    chosen.preventAccess);
    if (verb == "display") {
        auto representation = filter.displayRepresentation();
        return success(rpc::JSONDict{{"title", representation.title}, {"subtitle", representation.subtitle}});
    }
    // The pinned clock replaces the caller's clock for this save only.
    FocusFilterServices performServices = services.perform;
    if (pinnedClock)
        performServices.clock = &*pinnedClock;
    // A failed save gives status 1 and its description. A successful save prints an empty JSON
    // object.
    if (auto failure = filter.perform(performServices))
        return {1, "", failure->localizedDescription() + "\n"};
    return success(rpc::JSONDict{});
}

} // namespace calvora
