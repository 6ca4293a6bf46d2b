// One JSON value of the helper's command channel: null, Bool, Int (64-bit),
// Double, String, list or dictionary, nesting to any depth. A plain value
// type; safe to copy between threads.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rpc {

class AnyCodable {
public:
    struct Null {
        bool operator==(const Null&) const = default;
    };
    using List = std::vector<AnyCodable>;
    using Dict = std::map<std::string, AnyCodable, std::less<>>;
    using Value = std::variant<Null, bool, std::int64_t, double, std::string, List, Dict>;

    AnyCodable() = default;
    AnyCodable(Null) {}
    AnyCodable(std::nullopt_t) {}
    AnyCodable(bool value) : value_(value) {}
    AnyCodable(int value) : value_(std::int64_t{value}) {}
    AnyCodable(std::int64_t value) : value_(value) {}
    AnyCodable(double value) : value_(value) {}
    AnyCodable(std::string value) : value_(std::move(value)) {}
    AnyCodable(const char* value) : value_(std::string(value)) {}
    AnyCodable(std::string_view value) : value_(std::string(value)) {}
    AnyCodable(List value) : value_(std::move(value)) {}
    AnyCodable(Dict value) : value_(std::move(value)) {}
    // An absent optional is held, and written, as null.
    template <typename T>
    AnyCodable(const std::optional<T>& value)
    {
        if (value)
            *this = AnyCodable(*value);
    }

    const Value& value() const { return value_; }

    bool isNull() const { return std::holds_alternative<Null>(value_); }
    // Each view answers only when the held value is of exactly that kind.
    std::optional<bool> boolValue() const { return get<bool>(); }
    std::optional<std::int64_t> intValue() const { return get<std::int64_t>(); }
    std::optional<double> doubleValue() const { return get<double>(); }
    const std::string* stringValue() const { return std::get_if<std::string>(&value_); }
    const List* listValue() const { return std::get_if<List>(&value_); }
    List* listValue() { return std::get_if<List>(&value_); }
    const Dict* dictValue() const { return std::get_if<Dict>(&value_); }
    Dict* dictValue() { return std::get_if<Dict>(&value_); }

    bool operator==(const AnyCodable&) const = default;

private:
    template <typename T>
    std::optional<T> get() const
    {
        if (auto* held = std::get_if<T>(&value_))
            return *held;
        return std::nullopt;
    }

    Value value_;
};

using JSONDict = AnyCodable::Dict;
using JSONList = AnyCodable::List;

} // namespace rpc
