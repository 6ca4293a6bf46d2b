/*
 * Tests the rpc JSON layer: which AnyCodable kind parseJSON picks for each number, what it
 * refuses, the nesting limit, the typed accessors, the writer's sorted one-line output, and the
 * encode and decode rules of RPCRequest, RPCResponse and RPCEvent. kindOf reads the variant index
 * inside AnyCodable straight into Kind, so these tests depend on the variant listing its
 * alternatives in the same order as Kind. Parameterised suites print each case by its text through
 * PrintTo.
 */
#include "HelperRPC/JSON.h"
#include "HelperRPC/RPCRecords.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using rpc::AnyCodable;

enum class Kind { Null, Bool, Int, Double, String, List, Dict };

Kind kindOf(const AnyCodable& value)
{
    // static_cast does no checking; an index past Dict becomes an unnamed Kind that matches no
    // case.
    return static_cast<Kind>(value.value().index());
}

struct ReadCase {
    const char* text;
    Kind kind;
};

// A PrintTo in the case's own namespace lets gtest name a failing parameter by its text instead of
// by its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.text; }

class JSONReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JSONReading, KeepsTheFirstReadingThatFits)
{
    auto value = rpc::parseJSON(GetParam().text);
    ASSERT_TRUE(value) << GetParam().text;
    EXPECT_EQ(kindOf(*value), GetParam().kind) << GetParam().text;
}

// A number reads as Int when its value is whole and fits int64, even when written as 1.0, 3e0 or
// -0.0; otherwise it reads as Double. So 9223372036854775807 is an Int, one more is a Double, and
// 9.3e18 is past the limit and becomes a Double.
INSTANTIATE_TEST_SUITE_P(Kinds, JSONReading,
    ::testing::Values(ReadCase{"null", Kind::Null}, ReadCase{"true", Kind::Bool},
        ReadCase{"false", Kind::Bool}, ReadCase{"1", Kind::Int}, ReadCase{"1.0", Kind::Int},
        ReadCase{"3e0", Kind::Int}, ReadCase{"-0.0", Kind::Int}, ReadCase{"1.5", Kind::Double},
        ReadCase{"1e300", Kind::Double}, ReadCase{"9223372036854775807", Kind::Int},
        ReadCase{"-9223372036854775808", Kind::Int}, ReadCase{"9223372036854775808", Kind::Double},
        ReadCase{"-9223372036854775809", Kind::Double}, ReadCase{"-9223372036854775808.0", Kind::Int},
        ReadCase{"9.3e18", Kind::Double}, ReadCase{"123456789012345678901234567890", Kind::Double},
        ReadCase{"\"1\"", Kind::String}, ReadCase{"[]", Kind::List}, ReadCase{"{}", Kind::Dict}));

TEST(JSONReading, WholeNumbersReadAsTheSameInt)
{
    for (const char* text : {"3", "3.0", "3e0", "30e-1"})
        EXPECT_EQ(rpc::parseJSON(text)->intValue(), 3) << text;
    // The int64 minimum still reads as Int, not Double.
    EXPECT_EQ(rpc::parseJSON("-9223372036854775808")->intValue(), INT64_MIN);
}

TEST(JSONReading, RejectsWhatNoValueHolds)
{
    // Numbers beyond double range are refused rather than read as infinity, as are text after a
    // complete value and invalid UTF-8 inside a string.
    for (const char* text : {"1e400", "-1e400", "[1e999]", "", "tru", "{\"a\":}", "[1,]", "\"\xff\"",
             "{\"a\":1}x", "NaN", "'a'"})
        EXPECT_FALSE(rpc::parseJSON(text)) << text;
}

TEST(JSONReading, RefusesNestingBeyondTheLimitButNotBracketsInStrings)
{
    // Exactly kMaxJSONDepth levels are accepted and one more is refused; brackets inside a string
    // do not count toward depth, and a million unclosed brackets are refused.
    std::string deep(rpc::kMaxJSONDepth + 1, '[');
    deep += std::string(rpc::kMaxJSONDepth + 1, ']');
    EXPECT_FALSE(rpc::parseJSON(deep));
    std::string limit(rpc::kMaxJSONDepth, '[');
    limit += std::string(rpc::kMaxJSONDepth, ']');
    EXPECT_TRUE(rpc::parseJSON(limit));
    EXPECT_TRUE(rpc::parseJSON("\"" + std::string(100000, '[') + "\""));
    EXPECT_FALSE(rpc::parseJSON(std::string(1'000'000, '[')));
}

TEST(JSONReading, NestedValuesRoundTrip)
{
    const char* text = R"([1,"a",null,{"x":[true]}])";
    auto value = rpc::parseJSON(text);
    ASSERT_TRUE(value);
    const auto& list = *value->listValue();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].intValue(), 1);
    EXPECT_EQ(*list[1].stringValue(), "a");
    EXPECT_TRUE(list[2].isNull());
    EXPECT_EQ(list[3].dictValue()->at("x").listValue()->at(0).boolValue(), true);
    // The text comes back byte for byte because it has no whitespace and no object with keys to
    // reorder.
    EXPECT_EQ(rpc::toJSONText(*value), text);
}

TEST(AnyCodableViews, AnswerOnlyForTheirOwnKind)
{
    AnyCodable one(1), yes(true), half(0.5), text("1");
    EXPECT_EQ(one.intValue(), 1);
    // Views do not convert between kinds: an Int answers neither as Bool nor as Double, and the
    // Double 0.5 has no Int view.
    EXPECT_FALSE(one.boolValue());
    EXPECT_FALSE(one.doubleValue());
    EXPECT_EQ(yes.boolValue(), true);
    EXPECT_FALSE(yes.intValue());
    EXPECT_FALSE(half.intValue());
    EXPECT_EQ(half.doubleValue(), 0.5);
    EXPECT_FALSE(text.intValue());
    EXPECT_EQ(*text.stringValue(), "1");
    EXPECT_FALSE(text.dictValue());
}

TEST(JSONWriting, SortsKeysAtEveryLevelOnOneLine)
{
    auto value = rpc::parseJSON(R"({ "b": {"z": 1, "a": [ {"y":2,"x":1} ]}, "a": "\n" })");
    // Keys are sorted inside nested objects and lists too, and the escaped newline in the string
    // stays escaped.
    EXPECT_EQ(rpc::toJSONText(*value), R"({"a":"\n","b":{"a":[{"x":1,"y":2}],"z":1}})");
}

TEST(JSONWriting, AbsentOptionalsAndNonFiniteDoublesBecomeNull)
{
    // An empty optional and a NaN both write as null, while a present optional writes its value.
    rpc::JSONDict params{{"error", AnyCodable(std::optional<std::string>())},
        {"nan", AnyCodable(std::nan(""))}, {"ok", AnyCodable(std::optional<bool>(true))}};
    EXPECT_EQ(rpc::toJSONText(params), R"({"error":null,"nan":null,"ok":true})");
}

TEST(JSONWriting, DoublesReadBackAsTheSameValue)
{
    // Each double is written with enough digits to read back exactly; 1.0/3.0 needs 16 significant
    // digits.
    for (double d : {0.1, 1.5, 1e300, -2.5e-300, 9.3e18, 1.0 / 3.0}) {
        auto back = rpc::parseJSON(rpc::toJSONText(AnyCodable(d)));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->doubleValue().value_or(NAN), d);
    }
}

TEST(JSONWriting, InvalidUTF8IsReplacedNotFatal)
{
    // A lone 0xFF byte is replaced by a three-byte sequence instead of making the write fail.
    EXPECT_EQ(rpc::toJSONText(AnyCodable(std::string("a\xff"))), "\"a\xEF\xBF\xBD\"");
}

TEST(JSONWriting, CompactTextIsTheJSONLibrarysOwnDumpOfTheWholeValue)
{
    using Dict = rpc::JSONDict;
    using List = rpc::JSONList;
    // Only bytes below 0x20 are escaped, so 0x7F and / pass through; keys with invalid UTF-8 are
    // replaced like values, whole doubles keep a .0, and large or tiny doubles use exponents.
    const std::pair<AnyCodable, const char*> cases[] = {
        {List{}, "[]"},
        {Dict{}, "{}"},
        {Dict{{"b", List{1, -2, true, false, AnyCodable()}}, {"a", Dict{}}}, R"({"a":{},"b":[1,-2,true,false,null]})"},
        {List{List{List{}}, Dict{{"x", List{Dict{}}}}}, R"([[[]],{"x":[{}]}])"},
        {AnyCodable(std::string("t\t c\x01 d\x7f q\" b\\ s/ \xC3\xA9")), "\"t\\t c\\u0001 d\x7f q\\\" b\\\\ s/ \xC3\xA9\""},
        {Dict{{"\n", 1}, {std::string("k\xff"), 2}}, "{\"\\n\":1,\"k\xEF\xBF\xBD\":2}"},
        {List{1e300, -0.0, 0.1, 1e21, 5e-324, 100.0, 1.0 / 3.0}, "[1e+300,-0.0,0.1,1e+21,5e-324,100.0,0.3333333333333333]"},
        {List{INFINITY, std::nan(""), std::int64_t{INT64_MIN}}, "[null,null,-9223372036854775808]"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(rpc::toJSONText(value), expected);
        // The indented text goes through the library's own tree.
        EXPECT_EQ(rpc::toJSONText(value), nlohmann::json::parse(rpc::toPrettyJSONText(value)).dump()) << expected;
    }
}

// ---- records

struct RequestCase {
    const char* line;
    bool decodes;
    // The id expected when the line decodes; ignored otherwise.
    std::optional<std::int64_t> id;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.line; }

class RequestDecoding : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestDecoding, FollowsTheRecordRules)
{
    const auto& c = GetParam();
    std::optional<rpc::RPCRequest> request;
    if (auto json = rpc::parseJSON(c.line))
        request = rpc::RPCRequest::decode(*json);
    ASSERT_EQ(request.has_value(), c.decodes) << c.line;
    if (request) {
        EXPECT_EQ(request->id, c.id) << c.line;
    }
}

// An id may be absent, null or any whole number that fits int64, including 3.0; strings,
// fractions, booleans and numbers out of range are refused. method must be a string, the top level
// must be an object, and extra fields are ignored. Params that overflow fail in parseJSON, which
// leaves request empty.
INSTANTIATE_TEST_SUITE_P(Lines, RequestDecoding,
    ::testing::Values(RequestCase{R"({"id":7,"method":"m"})", true, 7},
        RequestCase{R"({"method":"m"})", true, std::nullopt},
        RequestCase{R"({"id":null,"method":"m"})", true, std::nullopt},
        RequestCase{R"({"id":0,"method":"m"})", true, 0},
        RequestCase{R"({"id":3.0,"method":"m"})", true, 3},
        RequestCase{R"({"id":-5,"method":"m","extra":[1]})", true, -5},
        RequestCase{R"({"id":"7","method":"m"})", false, {}},
        RequestCase{R"({"id":1.5,"method":"m"})", false, {}},
        RequestCase{R"({"id":true,"method":"m"})", false, {}},
        RequestCase{R"({"id":1e19,"method":"m"})", false, {}},
        RequestCase{R"({"id":-9223372036854775809,"method":"m"})", false, {}},
        RequestCase{R"({"id":1,"method":5})", false, {}},
        RequestCase{R"({"id":1,"method":null})", false, {}},
        RequestCase{R"({"id":1})", false, {}}, RequestCase{R"([{"method":"m"}])", false, {}},
        RequestCase{R"("method")", false, {}},
        RequestCase{R"({"id":1,"method":"m","params":1e400})", false, {}}));

TEST(RequestDecoding, ParamsMayBeAnyValueAndNullIsAbsent)
{
    auto five = rpc::RPCRequest::decode(*rpc::parseJSON(R"({"method":"m","params":5})"));
    EXPECT_EQ(five->params->intValue(), 5);
    auto none = rpc::RPCRequest::decode(*rpc::parseJSON(R"({"method":"m","params":null})"));
    // A null params decodes as absent, not as an AnyCodable holding null.
    EXPECT_FALSE(none->params);
}

TEST(RecordEncoding, WritesOptionalFieldsOnlyWhenPresent)
{
    // Absent result and error are left out entirely rather than written as null.
    EXPECT_EQ(rpc::toJSONText(rpc::RPCResponse{7, std::nullopt, std::nullopt}.encode()), R"({"id":7})");
    EXPECT_EQ(rpc::toJSONText(rpc::RPCResponse{7, AnyCodable("ok"), std::nullopt}.encode()),
        R"({"id":7,"result":"ok"})");
    // Keys are written sorted, so error comes before id.
    EXPECT_EQ(rpc::toJSONText(rpc::RPCResponse{7, std::nullopt, "Unknown method: x"}.encode()),
        R"({"error":"Unknown method: x","id":7})");
    EXPECT_EQ(rpc::toJSONText(rpc::RPCEvent{"app.quit", std::nullopt}.encode()), R"({"method":"app.quit"})");
    EXPECT_EQ(rpc::toJSONText(rpc::RPCRequest{std::nullopt, "notify.clearAll", std::nullopt}.encode()),
        R"({"method":"notify.clearAll"})");
}

TEST(RecordEncoding, ResponseAndEventDecodeBackToTheSameRecord)
{
    rpc::RPCResponse response{8, AnyCodable(rpc::JSONDict{{"ok", true}, {"error", ""}}), std::nullopt};
    auto back = rpc::RPCResponse::decode(*rpc::parseJSON(rpc::toJSONText(response.encode())));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, 8);
    EXPECT_EQ(back->result, response.result);
    EXPECT_FALSE(back->error);
    rpc::RPCEvent event{"focusFilter.changed", AnyCodable(rpc::JSONDict{{"active", false}})};
    auto eventBack = rpc::RPCEvent::decode(*rpc::parseJSON(rpc::toJSONText(event.encode())));
    ASSERT_TRUE(eventBack);
    EXPECT_EQ(eventBack->method, event.method);
    EXPECT_EQ(eventBack->params, event.params);
    // A response without an id, or with a non-string error, does not decode.
    EXPECT_FALSE(rpc::RPCResponse::decode(*rpc::parseJSON(R"({"result":"ok"})")));
    EXPECT_FALSE(rpc::RPCResponse::decode(*rpc::parseJSON(R"({"id":1,"error":3})")));
}

} // namespace
