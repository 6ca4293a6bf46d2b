#include "HelperRPC/JSON.h"

#include <gtest/gtest.h>

namespace {

using rpc::AnyCodable;

struct Streamed {
    std::optional<AnyCodable> document;
    std::vector<std::string> elements; // each as JSON text
};

Streamed stream(const std::string& text)
{
    Streamed out;
    out.document = rpc::parseJSONStreaming(text, "events",
                                           [&](AnyCodable&& element) { out.elements.push_back(rpc::toJSONText(element)); });
    return out;
}

TEST(JSONStreaming, HandsOverTheTopLevelArrayElementsInOrderAndKeepsTheRest)
{
    auto s = stream(R"({"before": 1, "events": [{"b": 2, "a": [1]}, null, 3], "after": {"events": [9]}})");
    ASSERT_TRUE(s.document);
    EXPECT_EQ(s.elements, (std::vector<std::string>{R"({"a":[1],"b":2})", "null", "3"}));
    // The streamed member reads as an empty array; a nested key of the same name is kept.
    EXPECT_EQ(rpc::toJSONText(*s.document), R"({"after":{"events":[9]},"before":1,"events":[]})");
}

TEST(JSONStreaming, StreamsNothingElse)
{
    for (const char* text : {R"({"events": {"x": [1]}})", R"([{"events": [1]}])", R"({"other": [1, 2]})",
                             R"({"events": 5})"}) {
        auto s = stream(text);
        ASSERT_TRUE(s.document) << text;
        EXPECT_TRUE(s.elements.empty()) << text;
        EXPECT_EQ(*s.document, *rpc::parseJSON(text)) << text;
    }
}

TEST(JSONStreaming, FailsLikeParseJSONAfterHandingOverWhatCameBefore)
{
    auto s = stream(R"({"events": [1, 2, )");
    EXPECT_FALSE(s.document);
    EXPECT_EQ(s.elements, (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(stream("").document);
    // Text after the document, behind a NUL byte too, fails it; each element
    // is handed over once, by whichever reader read it first.
    s = stream(std::string(R"({"events": [1, 2]})") + '\0' + R"({"events": [3]})");
    EXPECT_FALSE(s.document);
    EXPECT_EQ(s.elements, (std::vector<std::string>{"1", "2"}));
}

TEST(JSONStreaming, RefusesASecondArrayUnderTheStreamedKey)
{
    // parseJSON keeps the last duplicate; the first array's elements are gone
    // already, so the text is refused rather than read as both arrays.
    EXPECT_FALSE(stream(R"({"events": [1], "events": [2]})").document);
    EXPECT_FALSE(stream(R"({"events": [1], "events": []})").document);
    // A duplicate that is no array replaces the streamed one as parseJSON would.
    auto s = stream(R"({"events": [1], "events": 5})");
    ASSERT_TRUE(s.document);
    EXPECT_EQ(rpc::toJSONText(*s.document), R"({"events":5})");
}

} // namespace
