// One value of a property list, as the program's identity holds them
// (Info-style keys and signing entitlements): Bool, integer, real, text,
// array or dictionary. A plain value type; safe to copy between threads.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class PropertyValue {
public:
    using Array = std::vector<PropertyValue>;
    using Dictionary = std::map<std::string, PropertyValue, std::less<>>;
    using Value = std::variant<bool, std::int64_t, double, std::string, Array, Dictionary>;

    PropertyValue() = default;
    PropertyValue(bool value) : value_(value) {}
    PropertyValue(int value) : value_(std::int64_t{value}) {}
    PropertyValue(std::int64_t value) : value_(value) {}
    PropertyValue(double value) : value_(value) {}
    PropertyValue(std::string value) : value_(std::move(value)) {}
    PropertyValue(const char* value) : value_(std::string(value)) {}
    PropertyValue(Array value) : value_(std::move(value)) {}
    PropertyValue(Dictionary value) : value_(std::move(value)) {}

    const Value& value() const { return value_; }

    // Each view answers only when the held value is of exactly that kind.
    const bool* boolValue() const { return std::get_if<bool>(&value_); }
    const std::int64_t* intValue() const { return std::get_if<std::int64_t>(&value_); }
    const std::string* stringValue() const { return std::get_if<std::string>(&value_); }
    const Array* arrayValue() const { return std::get_if<Array>(&value_); }
    const Dictionary* dictionaryValue() const { return std::get_if<Dictionary>(&value_); }

    // The array's texts when every element is a text; nothing otherwise.
    std::optional<std::vector<std::string>> stringArray() const
    {
        auto* array = arrayValue();
        if (!array)
            return std::nullopt;
        std::vector<std::string> texts;
        for (const auto& element : *array) {
            auto* text = element.stringValue();
            if (!text)
                return std::nullopt;
            texts.push_back(*text);
        }
        return texts;
    }

    bool operator==(const PropertyValue&) const = default;

private:
    Value value_ = false;
};

} // namespace platform
