/*
 * Builds the program's identity from a JSON file and then the environment, and answers lookups on
 * its Info keys and entitlements. load picks the file, turns its JSON object into property values
 * through propertyValue and applies the four known members; prefixed environment variables then
 * replace single fields. shared builds one identity on first use, from the executable found
 * through /proc/self/exe.
 */
#include "Platform/ProgramIdentity.h"

#include "Platform/FileAccess.h"
#include "Platform/NoDestructor.h"

#include <nlohmann/json.hpp>
#include <system_error>

namespace platform {

namespace {

constexpr std::size_t kMaxIdentityFileSize = 1 << 20;
// The entitlement that APP_GROUPS fills, as an array of texts.
constexpr const char* kAppGroupsEntitlement = "com.apple.security.application-groups";
// Property lists of an identity are shallow; deeper values are left out, so
// a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// JSON null has no property-list form: a member or element holding one
// (at any depth), or nested more than kMaxDepth levels, is left out as a whole.
std::optional<PropertyValue> propertyValue(const nlohmann::json& json, int depth = 0)
{
    // The root is depth 0, so anything 65 levels below it is refused.
    if (depth > kMaxDepth)
        return std::nullopt;
    switch (json.type()) {
    case nlohmann::json::value_t::boolean:
        return PropertyValue(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return PropertyValue(json.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        // Non-negative JSON integers arrive here; those above INT64_MAX, such as 2^63, do not fit
        // the signed integer and become a double.
        if (json.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return PropertyValue(json.get<double>());
        return PropertyValue(static_cast<std::int64_t>(json.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float:
        return PropertyValue(json.get<double>());
    case nlohmann::json::value_t::string:
        return PropertyValue(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        PropertyValue::Array array;
        for (const auto& element : json) {
            auto value = propertyValue(element, depth + 1);
            // One refused element (null or too deep) refuses the whole array, so [1, null]
            // vanishes from the dictionary holding it.
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
        }
        return PropertyValue(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        PropertyValue::Dictionary dictionary;
        // An object drops only the refused member: {"a": 1, "b": null} becomes {a: 1}.
        for (const auto& [key, element] : json.items())
            if (auto value = propertyValue(element, depth + 1))
                dictionary.emplace(key, std::move(*value));
        return PropertyValue(std::move(dictionary));
    }
    default:
        return std::nullopt;
    }
}

// Empty text gives no parts, so an empty APP_GROUPS yields an empty list; otherwise empty parts
// are kept: "a,,b" gives a, "", b.
std::vector<std::string> splitOnCommas(const std::string& text)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

const PropertyValue* lookup(const PropertyValue::Dictionary& dictionary, std::string_view key)
{
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

} // namespace

const PropertyValue* ProgramIdentity::infoValue(std::string_view key) const
{
    return lookup(info, key);
}

std::optional<std::string> ProgramIdentity::infoString(std::string_view key) const
{
    auto* value = infoValue(key);
    if (!value || !value->stringValue())
        return std::nullopt;
    return *value->stringValue();
}

const PropertyValue* ProgramIdentity::entitlement(std::string_view key) const
{
    return lookup(entitlements, key);
}

void ProgramIdentity::applyFileText(std::string_view text)
{
    // Without exceptions, malformed text parses to a discarded value, which is not an object, so
    // it changes nothing.
    auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object())
        return;
    auto root = propertyValue(json);
    if (!root || !root->dictionaryValue())
        return;
    const auto& members = *root->dictionaryValue();
    // A member replaces its field only when it is of the expected kind; info and entitlements are
    // replaced whole, not merged.
    if (auto* value = lookup(members, "bundleIdentifier"); value && value->stringValue())
        bundleIdentifier = *value->stringValue();
    if (auto* value = lookup(members, "bundlePath"); value && value->stringValue())
        bundlePath = *value->stringValue();
    if (auto* value = lookup(members, "info"); value && value->dictionaryValue())
        info = *value->dictionaryValue();
    if (auto* value = lookup(members, "entitlements"); value && value->dictionaryValue())
        entitlements = *value->dictionaryValue();
}

ProgramIdentity ProgramIdentity::load(const Environment& environment,
                                      const std::optional<std::filesystem::path>& executable,
                                      const ProgramNames& names)
{
    ProgramIdentity identity;
    std::optional<std::filesystem::path> file;
    // A non-empty IDENTITY_FILE wins over the file beside the executable: /opt/bin/tool gives
    // /opt/bin/tool.identity.json.
    if (auto named = environment.value(names.variable("IDENTITY_FILE")); named && !named->empty())
        file = *named;
    else if (executable && executable->has_filename())
        file = executable->parent_path() / (executable->filename().string() + ".identity.json");
    if (file)
        if (auto text = readRegularFile(*file, kMaxIdentityFileSize))
            identity.applyFileText(*text);

    // Applied after the file, so the environment wins; the bundle fields skip empty values, while
    // APP_GROUPS and APP_GROUP_IDENTIFIER apply whenever set, even when empty.
    if (auto id = environment.value(names.variable("BUNDLE_IDENTIFIER")); id && !id->empty())
        identity.bundleIdentifier = *id;
    if (auto path = environment.value(names.variable("BUNDLE_PATH")); path && !path->empty())
        identity.bundlePath = *path;
    if (auto groups = environment.value(names.variable("APP_GROUPS"))) {
        PropertyValue::Array list;
        for (auto& group : splitOnCommas(*groups))
            list.emplace_back(std::move(group));
        identity.entitlements[kAppGroupsEntitlement] = PropertyValue(std::move(list));
    }
    if (auto group = environment.value(names.variable("APP_GROUP_IDENTIFIER")))
        identity.info["AppGroupIdentifier"] = PropertyValue(*group);
    return identity;
}

ProgramIdentity ProgramIdentity::fromEnvironment()
{
    std::error_code error;
    // When the link cannot be read the executable is unknown, and only a named identity file is
    // tried.
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return load(Environment::process(),
                error ? std::nullopt : std::optional<std::filesystem::path>(executable));
}

ProgramIdentity& ProgramIdentity::shared()
{
    // Built on the first call, under the language's once-only initialisation of function statics,
    // and never destroyed.
    static NoDestructor<ProgramIdentity> identity(fromEnvironment());
    return *identity;
}

} // namespace platform
