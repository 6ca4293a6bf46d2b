#include "HelperRPC/JSON.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <locale.h>
#include <nlohmann/json.hpp>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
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

// Builds values from a reader's events, without an intermediate tree. The
// depth limit keeps the reader's recursion and the recursive destruction of
// deeply nested values bounded. Elements of the array under the top-level
// key `streamedKey` go to `onElement` as they complete instead of into the
// result, except the first `skipElements` of them, which an earlier reading
// of the same text has handed over already.
class ValueBuilder {
public:
    ValueBuilder(std::string_view streamedKey, const std::function<void(AnyCodable&&)>* onElement,
                 std::size_t skipElements)
        : streamedKey_(streamedKey), onElement_(onElement), skipElements_(skipElements)
    {
        stack_.reserve(8);
    }

    std::optional<AnyCodable> result;
    std::string error;
    std::size_t elementsHandedOver() const { return streamed_; }

    bool fail(const char* why)
    {
        if (error.empty())
            error = why;
        return false;
    }

    bool openObject() { return open(Container{AnyCodable::Dict{}, {}, false}); }
    bool key(std::string key)
    {
        stack_.back().pendingKey = std::move(key);
        return true;
    }
    bool openArray()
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
        else if (top.streamed) {
            if (streamed_++ >= skipElements_)
                (*onElement_)(std::move(value));
        } else
            std::get<AnyCodable::List>(top.members).push_back(std::move(value));
        return true;
    }

private:
    struct Container {
        std::variant<AnyCodable::Dict, AnyCodable::List> members;
        std::string pendingKey;
        bool streamed;
    };

    bool open(Container container)
    {
        if (stack_.size() >= static_cast<std::size_t>(kMaxJSONDepth))
            return fail("nesting too deep");
        stack_.push_back(std::move(container));
        return true;
    }

    std::vector<Container> stack_;
    std::string_view streamedKey_;
    bool streamedOnce_ = false;
    const std::function<void(AnyCodable&&)>* onElement_ = nullptr;
    std::size_t skipElements_ = 0;
    std::size_t streamed_ = 0;
};

// The reference reader: its lexer defines which texts the channel accepts and
// how numbers read. It decides every text the fast reader refuses.
class ReferenceReader final : public nlohmann::json_sax<json> {
public:
    explicit ReferenceReader(ValueBuilder& builder) : builder_(builder) {}

    bool null() override { return builder_.put(AnyCodable()); }
    bool boolean(bool value) override { return builder_.put(AnyCodable(value)); }
    bool number_integer(std::int64_t value) override { return builder_.put(AnyCodable(value)); }
    bool number_unsigned(std::uint64_t value) override
    {
        if (value <= static_cast<std::uint64_t>(INT64_MAX))
            return builder_.put(AnyCodable(static_cast<std::int64_t>(value)));
        return builder_.put(AnyCodable(static_cast<double>(value)));
    }
    bool number_float(double value, const std::string& token) override
    {
        // An integer literal comes here only when it lies outside the 64-bit
        // range; its nearest double may still be ±2^63, so it stays a Double.
        if (token.find_first_of(".eE") == std::string::npos)
            return builder_.put(AnyCodable(value));
        return builder_.put(fromNumber(value));
    }
    bool string(std::string& value) override { return builder_.put(AnyCodable(std::move(value))); }
    bool binary(json::binary_t&) override { return builder_.fail("binary values are not JSON"); }
    bool start_object(std::size_t) override { return builder_.openObject(); }
    bool key(std::string& key) override { return builder_.key(std::move(key)); }
    bool end_object() override { return builder_.close(); }
    bool start_array(std::size_t) override { return builder_.openArray(); }
    bool end_array() override { return builder_.close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return builder_.fail("not valid JSON");
    }

private:
    ValueBuilder& builder_;
};

// The fast reader. It accepts only what the reference reader accepts, with
// the same values: numbers are read from their text by the reference
// reader's rules; strings are checked for valid UTF-8 once read, which also
// refuses an escaped lone low surrogate (this reader would let it through as
// an invalid sequence). What it refuses beyond that (a leading byte-order
// mark, numbers with exponents its scanner deems too large) the reference
// reader decides again.
class FastReader {
public:
    explicit FastReader(ValueBuilder& builder) : builder_(builder) {}

    bool Null() { return builder_.put(AnyCodable()); }
    bool Bool(bool value) { return builder_.put(AnyCodable(value)); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        std::string_view token(text, length);
        std::int64_t whole = 0;
        bool integer = token.find_first_of(".eE") == std::string_view::npos;
        if (integer && std::from_chars(token.data(), token.data() + token.size(), whole).ec == std::errc())
            return builder_.put(AnyCodable(whole));
        // The reader has checked the number's grammar.
        double number = ::strtod_l(std::string(token).c_str(), nullptr, cLocale());
        if (!std::isfinite(number))
            return false;
        return builder_.put(integer ? AnyCodable(number) : fromNumber(number));
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        if (!isValidUTF8(text, length))
            return false;
        return builder_.put(AnyCodable(std::string(text, length)));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (!isValidUTF8(text, length))
            return false;
        return builder_.key(std::string(text, length));
    }
    bool StartObject() { return builder_.openObject(); }
    bool EndObject(rapidjson::SizeType) { return builder_.close(); }
    bool StartArray() { return builder_.openArray(); }
    bool EndArray(rapidjson::SizeType) { return builder_.close(); }
    // Numbers all arrive through RawNumber.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(std::int64_t) { return false; }
    bool Uint64(std::uint64_t) { return false; }
    bool Double(double) { return false; }

private:
    static bool isValidUTF8(const char* text, std::size_t length)
    {
        unsigned char bits = 0;
        for (std::size_t i = 0; i < length; ++i)
            bits |= static_cast<unsigned char>(text[i]);
        if (bits < 0x80)
            return true; // ASCII
        rapidjson::MemoryStream stream(text, length);
        for (unsigned codepoint; stream.Tell() < length;)
            if (!rapidjson::UTF8<>::Decode(stream, &codepoint))
                return false;
        return true;
    }

    static locale_t cLocale()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
        return c;
    }

    ValueBuilder& builder_;
};

bool readFast(ValueBuilder& builder, std::string_view text)
{
    // Lengths beyond 32 bits do not fit the fast reader's string sizes.
    if (text.size() > std::numeric_limits<rapidjson::SizeType>::max())
        return false;
    // Strings are unescaped in place, in a copy of the text that ends in a
    // NUL. The reader takes any NUL for the end of the text, so one it
    // stopped at before the end is a NUL in the text: refused.
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
    std::string copy(text);
    rapidjson::InsituStringStream stream(copy.data());
    FastReader handler(builder);
    rapidjson::Reader reader;
    return !reader.Parse<kFlags>(stream, handler).IsError() && stream.Tell() == text.size() && builder.result;
}

std::optional<AnyCodable> readWithReference(ValueBuilder& builder, std::string_view text, std::string* error)
{
    ReferenceReader handler(builder);
    // A NUL byte is never part of a JSON text (inside a string it would be
    // an unescaped control character), but the library's lexer takes one
    // for the end of its input and would ignore whatever follows it.
    bool parsed = text.find('\0') == std::string_view::npos && json::sax_parse(text.begin(), text.end(), &handler);
    if (!parsed || !builder.result) {
        if (error)
            *error = builder.error.empty() ? "not valid JSON" : builder.error;
        return std::nullopt;
    }
    return std::move(builder.result);
}

std::optional<AnyCodable> parse(std::string_view text, std::string* error, std::string_view streamedKey = {},
                                const std::function<void(AnyCodable&&)>* onElement = nullptr)
{
    ValueBuilder fast(streamedKey, onElement, 0);
    if (readFast(fast, text))
        return std::move(fast.result);
    // Elements the fast reader handed over are not handed over again.
    ValueBuilder reference(streamedKey, onElement, fast.elementsHandedOver());
    return readWithReference(reference, text, error);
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

// The library's compact text of one scalar: its escaping of strings (with
// invalid UTF-8 replaced) and its shortest form of doubles.
void appendScalar(const json& scalar, std::string& out)
{
    out += scalar.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A string in quotes. Printable ASCII other than the quote and the backslash
// needs no escaping and is written as it is (most keys and texts, at a
// fraction of the library's cost per call); anything else is left to the
// library.
void appendString(const std::string& text, std::string& out)
{
    bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c != '"' && c != '\\' && static_cast<unsigned char>(c) < 0x80;
    });
    if (!plain)
        return appendScalar(json(text), out);
    out += '"';
    out += text;
    out += '"';
}

// The compact text of the library's tree of `value`, written without
// building that tree: only the brackets, commas and colons are written
// here, in the same order (keys sorted alike).
void appendCompact(const AnyCodable& value, std::string& out)
{
    struct Visitor {
        std::string& out;
        void operator()(AnyCodable::Null) const { out += "null"; }
        void operator()(bool b) const { out += b ? "true" : "false"; }
        void operator()(std::int64_t i) const
        {
            char digits[24];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, i).ptr);
        }
        // JSON has no NaN or infinity; they are written as null.
        void operator()(double d) const { std::isfinite(d) ? appendScalar(json(d), out) : (*this)(AnyCodable::Null{}); }
        void operator()(const std::string& s) const { appendString(s, out); }
        void operator()(const AnyCodable::List& list) const
        {
            out += '[';
            for (const auto& element : list) {
                if (&element != &list.front())
                    out += ',';
                appendCompact(element, out);
            }
            out += ']';
        }
        void operator()(const AnyCodable::Dict& dict) const
        {
            out += '{';
            for (const auto& [key, member] : dict) {
                if (&key != &dict.begin()->first)
                    out += ',';
                appendString(key, out);
                out += ':';
                appendCompact(member, out);
            }
            out += '}';
        }
    };
    std::visit(Visitor{out}, value.value());
}

} // namespace

std::optional<AnyCodable> parseJSON(std::string_view text, std::string* error)
{
    return parse(text, error);
}

std::optional<AnyCodable> referenceParseJSON(std::string_view text, std::string* error)
{
    ValueBuilder builder({}, nullptr, 0);
    return readWithReference(builder, text, error);
}

std::optional<AnyCodable> parseJSONStreaming(std::string_view text, std::string_view streamedKey,
                                             const std::function<void(AnyCodable&&)>& onElement,
                                             std::string* error)
{
    return parse(text, error, streamedKey, &onElement);
}

std::string toJSONText(const AnyCodable& value)
{
    std::string out;
    appendCompact(value, out);
    return out;
}

std::string toPrettyJSONText(const AnyCodable& value)
{
    return toJSON(value).dump(2, ' ', false, json::error_handler_t::replace);
}

} // namespace rpc
