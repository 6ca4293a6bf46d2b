// Lenient reading of host objects: a member counts only when it has exactly
// the asked JSON kind, otherwise the caller uses the field's default. No
// conversions between kinds, nothing throws, nothing is copied except the
// string lists. Pure functions; any thread.
#pragma once

#include "HelperRPC/AnyCodable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rpc::lenient {

const AnyCodable* member(const JSONDict& object, std::string_view key);
const std::string* string(const JSONDict& object, std::string_view key);
std::optional<std::int64_t> integer(const JSONDict& object, std::string_view key);
std::optional<bool> boolean(const JSONDict& object, std::string_view key);
// A list whose every element is a string; one other element makes it missing.
std::optional<std::vector<std::string>> stringList(const JSONDict& object, std::string_view key);
// A list whose every element is an object; one other element makes it missing.
const JSONList* objectList(const JSONDict& object, std::string_view key);

// A number read as milliseconds since 1970, fractional form first, then
// whole; answers seconds. Numbers that give no finite instant are missing.
std::optional<double> millisecondsInstant(const AnyCodable& value);

} // namespace rpc::lenient
