#include "HelperRPC/JSON.h"

#include <cmath>
#include <functional>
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

// Builds values straight from the parser's events, without an intermediate
// tree. Elements of the array under the top-level key `streamedKey` go to
// `onElement` as they complete instead of into the result.
class ValueBuilder final : public nlohmann::json_sax<json> {
public:
    ValueBuilder(std::string_view streamedKey, const std::function<void(AnyCodable&&)>* onElement)
        : streamedKey_(streamedKey), onElement_(onElement)
    {
    }

    std::optional<AnyCodable> result;
    std::string error;

    bool null() override { return add(AnyCodable()); }
    bool boolean(bool value) override { return add(AnyCodable(value)); }
    bool number_integer(number_integer_t value) override { return add(AnyCodable(std::int64_t{value})); }
    bool number_unsigned(number_unsigned_t value) override
    {
        if (value <= static_cast<std::uint64_t>(INT64_MAX))
            return add(AnyCodable(static_cast<std::int64_t>(value)));
        return add(fromNumber(static_cast<double>(value)));
    }
    bool number_float(number_float_t value, const string_t&) override { return add(fromNumber(value)); }
    bool string(string_t& value) override { return add(AnyCodable(std::move(value))); }
    bool binary(binary_t&) override { return false; } // not part of JSON text

    bool start_object(std::size_t) override
    {
        frames_.push_back(Frame{true, false, {}, {}, {}});
        return true;
    }
    bool key(string_t& value) override
    {
        frames_.back().key = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }

    bool start_array(std::size_t) override
    {
        // Only an array that is directly the value of the streamed top-level key.
        bool streamed = onElement_ && frames_.size() == 1 && frames_.back().isObject &&
                        frames_.back().key == streamedKey_;
        frames_.push_back(Frame{false, streamed, {}, {}, {}});
        return true;
    }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override
    {
        error = ex.what();
        return false;
    }

private:
    struct Frame {
        bool isObject;
        bool streamed;
        AnyCodable::List list;
        AnyCodable::Dict dict;
        std::string key;
    };

    bool add(AnyCodable value)
    {
        if (frames_.empty()) {
            result = std::move(value);
        } else if (Frame& frame = frames_.back(); frame.isObject) {
            // A repeated key keeps its last value.
            frame.dict.insert_or_assign(std::move(frame.key), std::move(value));
        } else if (frame.streamed) {
            (*onElement_)(std::move(value));
        } else {
            frame.list.push_back(std::move(value));
        }
        return true;
    }

    bool close()
    {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        return frame.isObject ? add(AnyCodable(std::move(frame.dict)))
                              : add(AnyCodable(std::move(frame.list)));
    }

    std::string_view streamedKey_;
    const std::function<void(AnyCodable&&)>* onElement_;
    std::vector<Frame> frames_;
};

std::optional<AnyCodable> parse(std::string_view text, std::string_view streamedKey,
                                const std::function<void(AnyCodable&&)>* onElement, std::string* error)
{
    if (!nestingWithinLimit(text)) {
        if (error)
            *error = "nesting too deep";
        return std::nullopt;
    }
    ValueBuilder builder(streamedKey, onElement);
    bool parsed = json::sax_parse(text.begin(), text.end(), &builder);
    if (!parsed || !builder.result) {
        if (error)
            *error = "not valid JSON";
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
    return parse(text, {}, nullptr, error);
}

std::optional<AnyCodable> parseJSONStreaming(std::string_view text, std::string_view streamedKey,
                                             const std::function<void(AnyCodable&&)>& onElement,
                                             std::string* error)
{
    return parse(text, streamedKey, &onElement, error);
}

std::string toJSONText(const AnyCodable& value)
{
    return toJSON(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace rpc
