// parseJSON reads most texts with a fast reader and hands the rest to the
// reference reader. These cases are where the two readers' own rules differ:
// each must come out as the reference reader says, and with the same value.
#include "HelperRPC/JSON.h"

#include <gtest/gtest.h>

namespace {

using rpc::AnyCodable;

constexpr const char* kRefused = nullptr;

struct ReaderCase {
    std::string text;
    const char* expected; // the value written back as JSON, or kRefused
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

std::string repeated(std::string_view part, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

class JSONReaders : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(JSONReaders, AgreeOnEveryText)
{
    const auto& c = GetParam();
    std::string error, referenceError;
    auto value = rpc::parseJSON(c.text, &error);
    auto reference = rpc::referenceParseJSON(c.text, &referenceError);
    if (c.expected == kRefused) {
        EXPECT_FALSE(value) << rpc::toJSONText(*value);
        EXPECT_EQ(error, "not valid JSON");
    } else {
        ASSERT_TRUE(value) << error;
        EXPECT_EQ(rpc::toJSONText(*value), c.expected);
        // Same kinds too (an Int and a Double may write alike).
        EXPECT_EQ(value, reference);
    }
    EXPECT_EQ(value.has_value(), reference.has_value());
    EXPECT_EQ(error, referenceError);
}

std::string withNul(std::string_view before, std::string_view after)
{
    return std::string(before) + '\0' + std::string(after);
}

// A text is exactly one JSON value: a NUL byte is never part of one (both
// readers would otherwise take it for the end of the text and drop what
// follows), and neither is anything after the value.
INSTANTIATE_TEST_SUITE_P(ByteOrderMarkNulAndTrailingText, JSONReaders, ::testing::Values(
    ReaderCase{"\xEF\xBB\xBF{\"a\":1}", R"({"a":1})"},
    ReaderCase{"{\"a\":1}\xEF\xBB\xBF", kRefused},
    ReaderCase{withNul(R"({"id":3,"method":"c"})", R"({"id":4,"method":"d"})"), kRefused},
    ReaderCase{withNul(R"({"id":1,"method":"x"})", "junk"), kRefused},
    ReaderCase{withNul("{}", ""), kRefused},
    ReaderCase{withNul("{} ", " "), kRefused},
    ReaderCase{withNul("1", " 2"), kRefused},
    ReaderCase{withNul("", "{}"), kRefused},
    ReaderCase{withNul("\xEF\xBB\xBF{}", ""), kRefused},
    ReaderCase{withNul("[1,", "]"), kRefused},
    ReaderCase{withNul("\"a", "b\""), kRefused},
    ReaderCase{R"({"id":1,"method":"x"} junk)", kRefused},
    ReaderCase{R"({"id":1,"method":"x"}{"id":2,"method":"y"})", kRefused},
    ReaderCase{" \t{} \r", "{}"},
    ReaderCase{"\"a\\u0000b\"", "\"a\\u0000b\""}));

INSTANTIATE_TEST_SUITE_P(Surrogates, JSONReaders, ::testing::Values(
    ReaderCase{R"("\uD83D\uDE00")", "\"\xF0\x9F\x98\x80\""},
    ReaderCase{R"("\uDC00")", kRefused},
    ReaderCase{R"("x\uDFFFy")", kRefused},
    ReaderCase{R"({"\uDC00":1})", kRefused},
    ReaderCase{R"("\uD800")", kRefused},
    ReaderCase{R"("\uD800x")", kRefused},
    ReaderCase{R"("\uD800\u0041")", kRefused},
    ReaderCase{R"("\uDE00\uD83D")", kRefused}));

INSTANTIATE_TEST_SUITE_P(Utf8, JSONReaders, ::testing::Values(
    ReaderCase{"\"Zo\xC3\xAB \xE2\x82\xAC \xF4\x8F\xBF\xBF\"", "\"Zo\xC3\xAB \xE2\x82\xAC \xF4\x8F\xBF\xBF\""},
    ReaderCase{"\"\xC0\x80\"", kRefused},         // overlong
    ReaderCase{"\"\xE0\x80\xAF\"", kRefused},     // overlong
    ReaderCase{"\"\xF0\x80\x80\xAF\"", kRefused}, // overlong
    ReaderCase{"\"\xED\xA0\x80\"", kRefused},     // an encoded surrogate
    ReaderCase{"\"\xF4\x90\x80\x80\"", kRefused}, // beyond U+10FFFF
    ReaderCase{"\"\xF5\x80\x80\x80\"", kRefused},
    ReaderCase{"\"\xE2\x82\"", kRefused},         // cut short
    ReaderCase{"\"\x80\"", kRefused},             // a lone continuation byte
    ReaderCase{"{\"\xFF\":1}", kRefused},
    ReaderCase{"[\xC3\xAB]", kRefused},           // outside a string
    ReaderCase{"\"a\x01\"", kRefused},            // control characters need escapes
    ReaderCase{"\"\x7F\"", "\"\x7F\""}));

INSTANTIATE_TEST_SUITE_P(Numbers, JSONReaders, ::testing::Values(
    ReaderCase{"-0", "0"},
    ReaderCase{"1E2", "100"},
    ReaderCase{"1e+2", "100"},
    ReaderCase{"-9223372036854775808", "-9223372036854775808"},
    ReaderCase{"-9223372036854775809", "-9.223372036854776e+18"},
    ReaderCase{"18446744073709551615", "1.8446744073709552e+19"},
    ReaderCase{"0.1", "0.1"},
    ReaderCase{"0e400", "0"},                 // large exponents of tiny or zero mantissas
    ReaderCase{"-0.0e99999999999", "0"},
    ReaderCase{"0.001e310", "1e+307"},
    ReaderCase{"1e-400", "0"},                // underflow reads as zero
    ReaderCase{"4.9e-324", "5e-324"},
    ReaderCase{"1e308", "1e+308"},
    ReaderCase{"1e309", kRefused},
    ReaderCase{"10e308", kRefused},
    ReaderCase{"0.1e310", kRefused},
    ReaderCase{"17976931348623157" + std::string(292, '0'), "1.7976931348623157e+308"},
    ReaderCase{"2" + std::string(308, '0'), kRefused},
    ReaderCase{"[1" + std::string(400, '0') + "]", kRefused},
    ReaderCase{"01", kRefused},
    ReaderCase{"-", kRefused},
    ReaderCase{"1.", kRefused},
    ReaderCase{".5", kRefused},
    ReaderCase{"+1", kRefused},
    ReaderCase{"1e", kRefused},
    ReaderCase{"1e+", kRefused},
    ReaderCase{"Infinity", kRefused},
    ReaderCase{"-Infinity", kRefused},
    ReaderCase{"NaN", kRefused}));

INSTANTIATE_TEST_SUITE_P(Structure, JSONReaders, ::testing::Values(
    ReaderCase{" \t\r\n[ 1 , {} ] \n", "[1,{}]"},
    ReaderCase{"\f1", kRefused},
    ReaderCase{"1 2", kRefused},
    ReaderCase{"{}}", kRefused},
    ReaderCase{"{\"a\":1,\"b\":2,\"a\":3}", R"({"a":3,"b":2})"},
    ReaderCase{R"("\/\b\f\n\r\t\"\\")", R"("/\b\f\n\r\t\"\\")"},
    ReaderCase{R"("\x")", kRefused},
    ReaderCase{R"("\u12")", kRefused},
    ReaderCase{R"("\U0041")", kRefused},
    ReaderCase{"nulls", kRefused},
    ReaderCase{"TRUE", kRefused},
    ReaderCase{"[1,]", kRefused},
    ReaderCase{"{\"a\" 1}", kRefused},
    ReaderCase{"{1:2}", kRefused},
    ReaderCase{"", kRefused},
    ReaderCase{"   ", kRefused}));

TEST(JSONReaders, NestingBeyondTheLimitIsRefusedByBothWithTheSameReason)
{
    for (int depth : {rpc::kMaxJSONDepth + 1, 100'000}) {
        std::string text = repeated("{\"a\":[", depth / 2) + "1" + repeated("]}", depth / 2);
        if (depth % 2)
            text = "[" + text + "]";
        std::string error, referenceError;
        EXPECT_FALSE(rpc::parseJSON(text, &error));
        EXPECT_FALSE(rpc::referenceParseJSON(text, &referenceError));
        EXPECT_EQ(error, "nesting too deep");
        EXPECT_EQ(referenceError, "nesting too deep");
    }
}

TEST(JSONReaders, AStreamedElementIsHandedOverOnceWhenTheReferenceReaderTakesOver)
{
    // The fast reader hands over 1 and 2, then refuses the exponent it
    // deems too large; the reference reader reads the rest.
    std::vector<std::string> elements;
    auto collect = [&](AnyCodable&& element) { elements.push_back(rpc::toJSONText(element)); };
    auto document = rpc::parseJSONStreaming(R"({"events": [1, {"b": 2}, 0e400, "x"], "n": 1})", "events", collect);
    ASSERT_TRUE(document);
    EXPECT_EQ(rpc::toJSONText(*document), R"({"events":[],"n":1})");
    EXPECT_EQ(elements, (std::vector<std::string>{"1", R"({"b":2})", "0", "\"x\""}));

    elements.clear();
    EXPECT_FALSE(rpc::parseJSONStreaming(R"({"events": [1, "\uDC00", 2]})", "events", collect));
    EXPECT_EQ(elements, (std::vector<std::string>{"1"}));
}

} // namespace
