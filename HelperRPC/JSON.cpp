#include "HelperRPC/JSON.h"

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

namespace rpc {

namespace {

using nlohmann::json;

AnyCodable fromNumber(double number)
{
    // Whole numbers inside the signed 64-bit range read as Int.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (std::trunc(number) == number && number >= -kTwo63 && number < kTwo63)
        return AnyCodable(static_cast<std::int64_t>(number));
    return AnyCodable(number);
}

// Builds values straight from the parser's events, without an intermediate
// tree. The parser itself never recurses; the depth limit keeps the
// recursive destruction of deeply nested values bounded. Elements of the
// array under the top-level key `streamedKey` go to `onElement` as they
// complete instead of into the result.
class ValueBuilder final : public nlohmann::json_sax<json> {
public:
    ValueBuilder() = default;
    ValueBuilder(std::string_view streamedKey, const std::function<void(AnyCodable&&)>& onElement)
        : streamedKey_(streamedKey), onElement_(&onElement)
    {
    }

    std::optional<AnyCodable> result;
    std::string error;

    bool null() override { return put(AnyCodable()); }
    bool boolean(bool value) override { return put(AnyCodable(value)); }
    bool number_integer(std::int64_t value) override { return put(AnyCodable(value)); }
    bool number_unsigned(std::uint64_t value) override
    {
        if (value <= static_cast<std::uint64_t>(INT64_MAX))
            return put(AnyCodable(static_cast<std::int64_t>(value)));
        return put(AnyCodable(static_cast<double>(value)));
    }
    bool number_float(double value, const std::string& token) override
    {
        // An integer literal comes here only when it lies outside the 64-bit
        // range; its nearest double may still be ±2^63, so it stays a Double.
        if (token.find_first_of(".eE") == std::string::npos)
            return put(AnyCodable(value));
        return put(fromNumber(value));
    }
    bool string(std::string& value) override { return put(AnyCodable(std::move(value))); }
    bool binary(json::binary_t&) override { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) override { return open(Container{AnyCodable::Dict{}, {}, false}); }
    bool key(std::string& key) override
    {
        stack_.back().pendingKey = std::move(key);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override
    {
        // Only the array that is directly the value of the streamed top-level key.
        bool streamed = onElement_ && stack_.size() == 1 &&
                        std::holds_alternative<AnyCodable::Dict>(stack_.back().members) &&
                        stack_.back().pendingKey == streamedKey_;
        // Elements already handed over cannot be taken back, so a second
        // array under the key (which would replace the first) is refused.
        if (streamed && streamedOnce_)
            return fail("the streamed member appears twice");
        streamedOnce_ = streamedOnce_ || streamed;
        return open(Container{AnyCodable::List{}, {}, streamed});
    }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return fail("not valid JSON");
    }

private:
    struct Container {
        std::variant<AnyCodable::Dict, AnyCodable::List> members;
        std::string pendingKey;
        bool streamed;
    };

    bool fail(const char* why)
    {
        if (error.empty())
            error = why;
        return false;
    }

    bool open(Container container)
    {
        if (stack_.size() >= static_cast<std::size_t>(kMaxJSONDepth))
            return fail("nesting too deep");
        stack_.push_back(std::move(container));
        return true;
    }

    bool close()
    {
        Container done = std::move(stack_.back());
        stack_.pop_back();
        return std::visit([this](auto& members) { return put(AnyCodable(std::move(members))); },
                          done.members);
    }

    bool put(AnyCodable value)
    {
        if (stack_.empty()) {
            result = std::move(value);
            return true;
        }
        Container& top = stack_.back();
        if (auto* dict = std::get_if<AnyCodable::Dict>(&top.members))
            dict->insert_or_assign(std::move(top.pendingKey), std::move(value)); // last duplicate wins
        else if (top.streamed)
            (*onElement_)(std::move(value));
        else
            std::get<AnyCodable::List>(top.members).push_back(std::move(value));
        return true;
    }

    std::vector<Container> stack_;
    std::string_view streamedKey_;
    bool streamedOnce_ = false;
    const std::function<void(AnyCodable&&)>* onElement_ = nullptr;
};

std::optional<AnyCodable> parseWith(ValueBuilder& builder, std::string_view text, std::string* error)
{
    bool parsed = json::sax_parse(text.begin(), text.end(), &builder);
    if (!parsed || !builder.result) {
        if (error)
            *error = builder.error.empty() ? "not valid JSON" : builder.error;
        return std::nullopt;
    }
    return std::move(builder.result);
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
    ValueBuilder builder;
    return parseWith(builder, text, error);
}

std::optional<AnyCodable> parseJSONStreaming(std::string_view text, std::string_view streamedKey,
                                             const std::function<void(AnyCodable&&)>& onElement,
                                             std::string* error)
{
    ValueBuilder builder(streamedKey, onElement);
    return parseWith(builder, text, error);
}

std::string toJSONText(const AnyCodable& value)
{
    return toJSON(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string toPrettyJSONText(const AnyCodable& value)
{
    return toJSON(value).dump(2, ' ', false, json::error_handler_t::replace);
}

} // namespace rpc
