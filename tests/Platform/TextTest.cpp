#include "Platform/Text.h"

#include "Platform/DateEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(Text, GraphemeCountCountsWhatAReaderSees)
{
    struct Case {
        std::string text;
        size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"e\u0301", 1},                           // e and a combining accent
        {"\U0001F1E9\U0001F1EA", 1},              // a flag: two regional indicators
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1}, // a family joined by ZWJ
        {"\r\n", 1},
        {"日本", 2},
        {"\xff\xfe", 2}, // invalid bytes count as replacement characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
}

TEST(Text, CaseMappingIgnoresTheUsersLanguage)
{
    platform::ScopedDateEnvironment turkish("tr_TR", "Europe/Istanbul");
    EXPECT_EQ(uppercased("istanbul"), "ISTANBUL");
    EXPECT_EQ(uppercased("straße"), "STRASSE");
    EXPECT_EQ(uppercased("sonntag, 1."), "SONNTAG, 1.");
    EXPECT_EQ(lowercased("HOME"), "home");
    EXPECT_EQ(lowercased("(Office)"), "(office)");
    EXPECT_EQ(uppercased(""), "");
}

TEST(Text, TrimmingTakesOnlyWhatItNames)
{
    struct Case {
        std::string text;
        std::string all;          // white space and line breaks
        std::string spacesAndTabs; // line breaks stay
    } cases[] = {
        {"  Home \t", "Home", "Home"},
        {"\n Home \r\n", "Home", "\n Home \r\n"},
        {"\u00A0Office\u2003", "Office", "Office"}, // no-break and em spaces
        {"\u2028x\u0085", "x", "\u2028x\u0085"},
        {"a b", "a b", "a b"},
        {" \t\n ", "", "\n"},
        {"", "", ""},
        {" \xff ", "\xff", "\xff"}, // invalid bytes are kept, not replaced
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimmingWhitespaceAndNewlines(c.text), c.all) << c.text;
        EXPECT_EQ(trimmingSpacesAndTabs(c.text), c.spacesAndTabs) << c.text;
    }
}

TEST(Text, WellFormedUTF8)
{
    for (std::string text : {"", "plain", "Zo\u00EB \u5C71 \U0001F389", "\xF4\x8F\xBF\xBF"})
        EXPECT_TRUE(isWellFormedUTF8(text)) << text;
    // Stray, truncated, overlong, surrogate and beyond U+10FFFF.
    for (std::string text : {"\xFF", "a\xC3", "\xE2\x82", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(isWellFormedUTF8(text)) << text;
}

TEST(Text, OneLineTextsCarryNoControlCharacterLineOrParagraphSeparator)
{
    struct Case {
        std::string text;
        std::string plain; // oneLineText: each such character a space
        std::string log;   // oneLineLogText: line breaks a space, the rest escaped
    } cases[] = {
        {"", "", ""},
        {"plain text", "plain text", "plain text"},
        {"one\r\ntwo\nthree", "one  two three", "one two three"},
        {"a\rW|RPC|forged", "a W|RPC|forged", "a\\x0dW|RPC|forged"},
        {"\r\r\n\n\r", "     ", "\\x0d  \\x0d"},
        {std::string("x\x1b[2J\x1b]0;t\x07y\0z", 14), "x [2J ]0;t y z", "x\\x1b[2J\\x1b]0;t\\x07y\\x00z"},
        {"tab\there\x7f", "tab here ", "tab\\x09here\\x7f"},
        {"para\u2028line\u2029x\u0085nel\u009bcsi", "para line x nel csi",
         "para\\xe2\\x80\\xa8line\\xe2\\x80\\xa9x\\xc2\\x85nel\\xc2\\x9bcsi"},
        // Not controls: no-break space, zero-width space, U+00A0 after C1's end, emoji.
        {"Zo\u00eb\u00a0\u200b\u2026 \U0001F389", "Zo\u00eb\u00a0\u200b\u2026 \U0001F389",
         "Zo\u00eb\u00a0\u200b\u2026 \U0001F389"},
        // Ill-formed UTF-8, overlong forms of a line feed and of U+0085 among it.
        {"caf\xc3", "caf\uFFFD", "caf\uFFFD"},
        {"a\xc0\x8a" "b\xe0\x81\x85" "c", "a\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFDc", "a\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFDc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(oneLineText(c.text), c.plain) << c.log;
        EXPECT_EQ(oneLineLogText(c.text), c.log) << c.log;
        std::string appended = "I|RPC|";
        appendOneLineLogText(appended, c.text);
        EXPECT_EQ(appended, "I|RPC|" + c.log);
        EXPECT_TRUE(isWellFormedUTF8(c.plain) && isWellFormedUTF8(c.log)) << c.log;
    }
    EXPECT_EQ(replacingInvalidUTF8(std::string("a\0\x1b\xff\u2028", 7)), std::string("a\0\x1b\uFFFD\u2028", 9));
}
