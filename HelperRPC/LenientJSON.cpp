/*
 * Reads members of a JSON object by key and answers a value only when the member exists and its
 * AnyCodable typed accessor gives one; otherwise it answers a null pointer or an empty optional.
 * Every reader starts from `member`. The list readers also check each element, so one element of
 * another kind makes the whole member missing. `millisecondsInstant` turns a number of
 * milliseconds into seconds.
 */
#include "HelperRPC/LenientJSON.h"

#include <cmath>

namespace rpc::lenient {

const AnyCodable* member(const JSONDict& object, std::string_view key)
{
    auto found = object.find(key);
    // The pointer points into `object`, so it is valid only while that map lives and is not
    // changed.
    return found == object.end() ? nullptr : &found->second;
}

const std::string* string(const JSONDict& object, std::string_view key)
{
    auto* value = member(object, key);
    return value ? value->stringValue() : nullptr;
}

std::optional<std::int64_t> integer(const JSONDict& object, std::string_view key)
{
    auto* value = member(object, key);
    return value ? value->intValue() : std::nullopt;
}

std::optional<bool> boolean(const JSONDict& object, std::string_view key)
{
    auto* value = member(object, key);
    return value ? value->boolValue() : std::nullopt;
}

std::optional<std::vector<std::string>> stringList(const JSONDict& object, std::string_view key)
{
    auto* value = member(object, key);
    auto* elements = value ? value->listValue() : nullptr;
    if (!elements)
        return std::nullopt;
    // One element that is not a string discards the whole list: ["a", 1] gives nullopt, not ["a"].
    // An empty list gives an empty vector.
    std::vector<std::string> out;
    out.reserve(elements->size());
    for (const auto& element : *elements) {
        auto* text = element.stringValue();
        if (!text)
            return std::nullopt;
        out.push_back(*text);
    }
    return out;
}

const JSONList* objectList(const JSONDict& object, std::string_view key)
{
    auto* value = member(object, key);
    auto* elements = value ? value->listValue() : nullptr;
    if (!elements)
        return nullptr;
    // An empty list passes this check and is returned as it is.
    for (const auto& element : *elements)
        if (!element.dictValue())
            return nullptr;
    return elements;
}

std::optional<double> millisecondsInstant(const AnyCodable& value)
{
    // The fractional form is tried first and the whole form is used only when it gives nothing.
    // For example, 1500 becomes 1.5 seconds; a NaN or infinite value gives nullopt.
    std::optional<double> milliseconds = value.doubleValue();
    if (!milliseconds)
        if (auto whole = value.intValue())
            milliseconds = static_cast<double>(*whole);
    if (!milliseconds || !std::isfinite(*milliseconds))
        return std::nullopt;
    return *milliseconds / 1000.0;
}

} // namespace rpc::lenient
