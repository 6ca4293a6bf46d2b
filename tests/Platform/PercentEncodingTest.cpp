/*
 * Tests percent-encoding against character sets. Each character the set allows is kept, and every
 * other byte becomes % plus two uppercase hex digits. The sets cover ASCII letters and digits,
 * letters, marks and digits of any script, unreserved URL characters, all characters allowed in a
 * URL, and a file-name set built with adding. Well-formed UTF-8 is judged one code point at a
 * time, while ill-formed bytes are encoded one by one.
 */
#include "Platform/PercentEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

const AllowedCharacters kASCIIAlphanumerics = AllowedCharacters::asciiAlphanumerics();
const AllowedCharacters kAlphanumerics = AllowedCharacters::alphanumerics();
const AllowedCharacters kUnreserved = AllowedCharacters::unreserved();
const AllowedCharacters kURLCharacters = AllowedCharacters::urlCharacters();
// ASCII letters and digits plus dot, underscore and hyphen, so a tilde is encoded.
const AllowedCharacters kFileName = AllowedCharacters::asciiAlphanumerics().adding("._-");

struct Case {
    std::string text;
    const AllowedCharacters* set;
    const char* setName;
    std::string encoded;
};

TEST(PercentEncoding, KeepsOnlyTheAllowedCharacters)
{
    // The reserved URL delimiters: kept by the url set and encoded by the others.
    const std::string reserved = ":/?#[]@!$&'()*+,;=";
    const std::string reservedEncoded = "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D";
    // A percent sign is not read as the start of an escape: the url set keeps it, and the
    // unreserved set encodes it as %25.
    for (const auto& c : std::vector<Case>{
             {"", &kAlphanumerics, "alphanumerics", ""},
             {"", &kURLCharacters, "url", ""},
             {"aZ09", &kASCIIAlphanumerics, "ascii alphanumerics", "aZ09"},
             {"-._~", &kASCIIAlphanumerics, "ascii alphanumerics", "%2D%2E%5F%7E"},
             {"-._~", &kAlphanumerics, "alphanumerics", "%2D%2E%5F%7E"},
             {"-._~", &kUnreserved, "unreserved", "-._~"},
             {"-._~", &kFileName, "file name", "-._%7E"},
             {reserved, &kUnreserved, "unreserved", reservedEncoded},
             {reserved, &kAlphanumerics, "alphanumerics", reservedEncoded},
             {reserved, &kURLCharacters, "url", reserved},
             {"100%", &kUnreserved, "unreserved", "100%25"},
             {"100%", &kURLCharacters, "url", "100%"},
             {std::string(" \t\n\x7F\0\"<>\\^`{|}", 14), &kURLCharacters, "url",
              "%20%09%0A%7F%00%22%3C%3E%5C%5E%60%7B%7C%7D"},
             // Beyond ASCII: letters, marks and digits of every script stay
             // only when the set says so; anything else is its UTF-8 bytes.
             {"Zo\u00EB", &kASCIIAlphanumerics, "ascii alphanumerics", "Zo%C3%AB"},
             {"Zo\u00EB", &kURLCharacters, "url", "Zo%C3%AB"},
             {"Zo\u00EB", &kAlphanumerics, "alphanumerics", "Zo\u00EB"},
             {"Zoe\u0301 \u5C71\u7530 \u0663\u00BD", &kAlphanumerics, "alphanumerics",
              "Zoe\u0301%20\u5C71\u7530%20\u0663\u00BD"},
             {"\u00A0\u2014\u20AC\U0001F389", &kAlphanumerics, "alphanumerics",
              "%C2%A0%E2%80%94%E2%82%AC%F0%9F%8E%89"},
             {"\U0001F389", &kUnreserved, "unreserved", "%F0%9F%8E%89"},
             // Ill-formed UTF-8 (stray, truncated, overlong, surrogate, beyond
             // U+10FFFF) is encoded byte by byte; what follows is read afresh.
             {"a\xFF" "b", &kAlphanumerics, "alphanumerics", "a%FFb"},
             {"\xC3" "b\xC3", &kAlphanumerics, "alphanumerics", "%C3b%C3"},
             {"\xC0\xAF", &kAlphanumerics, "alphanumerics", "%C0%AF"},
             {"\xED\xA0\x80", &kAlphanumerics, "alphanumerics", "%ED%A0%80"},
             {"\xF4\x90\x80\x80", &kAlphanumerics, "alphanumerics", "%F4%90%80%80"},
             {"Zo\u00EB\xFF", &kAlphanumerics, "alphanumerics", "Zo\u00EB%FF"},
             {"\xFF\xC3\xAB", &kFileName, "file name", "%FF%C3%AB"},
         })
        EXPECT_EQ(percentEncoded(c.text, *c.set), c.encoded) << c.setName << ": " << c.text;
}

TEST(PercentEncoding, AddingIgnoresBytesBeyondASCII)
{
    // adding works on bytes: only the ASCII a is added and the two non-ASCII bytes are dropped, so
    // the accented letter is still encoded.
    AllowedCharacters set = AllowedCharacters().adding("\xC3\xAB" "a");
    EXPECT_TRUE(set.allows(U'a'));
    EXPECT_FALSE(set.allows(0xC3));
    EXPECT_FALSE(set.allows(0xEB));
    EXPECT_EQ(percentEncoded("a\u00EB", set), "a%C3%AB");
}

} // namespace
} // namespace platform
