#include "HelperRPC/JSON.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace rpc {

namespace {

using nlohmann::json;

// The parser copes with any depth, but turning the tree into values recurses,
// so deep nesting is refused before parsing.
bool nestingWithinLimit(std::string_view text)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJSONDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

AnyCodable fromNumber(double number)
{
    // Whole numbers inside the signed 64-bit range read as Int.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (std::trunc(number) == number && number >= -kTwo63 && number < kTwo63)
        return AnyCodable(static_cast<std::int64_t>(number));
    return AnyCodable(number);
}

AnyCodable fromJSON(const json& node)
{
    switch (node.type()) {
    case json::value_t::null:
        return AnyCodable();
    case json::value_t::boolean:
        return AnyCodable(node.get<bool>());
    case json::value_t::number_integer:
        return AnyCodable(node.get<std::int64_t>());
    case json::value_t::number_unsigned: {
        auto value = node.get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(INT64_MAX))
            return AnyCodable(static_cast<std::int64_t>(value));
        return AnyCodable(static_cast<double>(value));
    }
    case json::value_t::number_float:
        return fromNumber(node.get<double>());
    case json::value_t::string:
        return AnyCodable(node.get_ref<const std::string&>());
    case json::value_t::array: {
        AnyCodable::List list;
        list.reserve(node.size());
        for (const auto& element : node)
            list.push_back(fromJSON(element));
        return AnyCodable(std::move(list));
    }
    case json::value_t::object: {
        AnyCodable::Dict dict;
        for (const auto& [key, member] : node.items())
            dict.emplace(key, fromJSON(member));
        return AnyCodable(std::move(dict));
    }
    default:
        return AnyCodable();
    }
}

json toJSON(const AnyCodable& value)
{
    struct Visitor {
        json operator()(AnyCodable::Null) const { return nullptr; }
        json operator()(bool b) const { return b; }
        json operator()(std::int64_t i) const { return i; }
        // JSON has no NaN or infinity; they are written as null.
        json operator()(double d) const { return std::isfinite(d) ? json(d) : json(nullptr); }
        json operator()(const std::string& s) const { return s; }
        json operator()(const AnyCodable::List& list) const
        {
            json array = json::array();
            for (const auto& element : list)
                array.push_back(toJSON(element));
            return array;
        }
        json operator()(const AnyCodable::Dict& dict) const
        {
            json object = json::object();
            for (const auto& [key, member] : dict)
                object[key] = toJSON(member);
            return object;
        }
    };
    return std::visit(Visitor{}, value.value());
}

} // namespace

std::optional<AnyCodable> parseJSON(std::string_view text, std::string* error)
{
    if (!nestingWithinLimit(text)) {
        if (error)
            *error = "nesting too deep";
        return std::nullopt;
    }
    json parsed = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        if (error)
            *error = "not valid JSON";
        return std::nullopt;
    }
    return fromJSON(parsed);
}

std::string toJSONText(const AnyCodable& value)
{
    return toJSON(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace rpc
